// A level never lets the opponent mate at once while another move avoids it, and always plays a
// mate at once: at every named level and under several seeds, in positions from games where a level
// walked into such a mate (the level and seed that did so among them). A clock that stands still
// leaves the level's own node and depth limits to end its searches.
#include <string>

#include "fake_clock.h"
#include "pocketknight/engine.h"
#include "search_fixture.h"

namespace {

// Returns 1 when the side to move has a move that mates at once.
bool can_mate_at_once() {
    EngineMove moves[ENGINE_MOVE_LIST_CAPACITY];
    int count = engine_legal_moves(moves);
    bool mate = false;
    for (int i = 0; i < count && !mate; ++i) {
        int result = engine_play(moves[i]);
        mate = result == ENGINE_WHITE_MATES || result == ENGINE_BLACK_MATES;
        engine_take_back();
    }
    return mate;
}

class LevelMates : public SearchTest {
protected:
    // Returns the move the level at elo plays under seed in the position of fen.
    static EngineMove level_move(const char *fen, std::int32_t elo, std::uint32_t seed) {
        EXPECT_EQ(engine_set_fen(fen), nullptr) << fen;
        EngineSearch search = ENGINE_SEARCH_DEFAULTS;
        search.elo = elo;
        search.seed = seed;
        return engine_search(&search, nullptr);
    }

    static std::string text(EngineMove m) { return engine_move_text(m, ENGINE_TEXT_UCI); }

    FakeClockScope clock_{1000, 0};
};

constexpr std::uint32_t kSeeds = 8;
// The last named level is full strength, which searches as deep as its clock lets it.
constexpr int kLevelsBelowFullStrength = ENGINE_LEVEL_COUNT - 1;

TEST_F(LevelMates, NoLevelLetsTheOpponentMateAtOnceWhileAnotherMoveAvoidsIt) {
    const struct {
        const char *fen;
        std::int32_t elo;  // the level that walked into the mate, under seed 0
        const char *walked_into;
    } cases[] = {
        // 12...Qxd4 13.Qxb7#, where 12...Qc6 holds.
        {"2kr3r/pp1qppbp/5np1/8/P2B4/1P3QP1/2PP1PBP/R4RK1 b - - 0 12", 1400, "d7d4"},
        // With a forced mate of its own on the board, 64...Rxa8 65.Rxa8#.
        {"Qrk2r2/2p5/2Pbp2p/1P1p1p2/2qP1Pp1/4P3/1K6/R7 b - - 7 64", 1000, "b8a8"},
        // 23...Bf5 24.Qd8#, where 23...Rxc6 takes the guard.
        {"2b1k3/5q1r/r1NQ2nb/pp1pP1p1/6p1/2P1P3/PP1N4/R1B1K1R1 b - - 0 23", 600, "c8f5"},
        // 9.Kd2 Qe3#, where 9.Qe2 holds.
        {"r3k1nr/ppp1q2p/n5p1/2b2p2/3p1p2/PN1P1PPP/1PP5/R1BQKB1R w KQkq - 0 9", 1000, "e1d2"},
    };
    for (const auto &c : cases) {
        EXPECT_NE(text(level_move(c.fen, c.elo, 0)), c.walked_into) << c.fen;
        for (int level = 0; level < kLevelsBelowFullStrength; ++level) {
            const std::int32_t elo = engine_level_elo(level);
            for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
                EngineMove m = level_move(c.fen, elo, seed);
                ASSERT_EQ(engine_play(m), ENGINE_GOES_ON) << c.fen << " level " << elo << " seed " << seed;
                EXPECT_FALSE(can_mate_at_once()) << c.fen << " level " << elo << " seed " << seed << ": " << text(m);
            }
        }
    }
}

TEST_F(LevelMates, EveryLevelPlaysAMateAtOnce) {
    const char *const fens[] = {
        "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",   // the back rank, 1.Ra8#
        "6rk/6pp/8/6N1/8/8/1q4PP/6K1 w - - 0 1",  // a quiet knight move, 1.Nf7#
    };
    for (const char *fen : fens) {
        for (int level = 0; level < kLevelsBelowFullStrength; ++level) {
            const std::int32_t elo = engine_level_elo(level);
            for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
                EngineMove m = level_move(fen, elo, seed);
                int result = engine_play(m);
                EXPECT_TRUE(result == ENGINE_WHITE_MATES || result == ENGINE_BLACK_MATES)
                    << fen << " level " << elo << " seed " << seed << ": " << text(m);
            }
        }
    }
}

TEST_F(LevelMates, WhenEveryMoveLetsAMateInALevelStillPlaysOne) {
    // Black's one move, 1...Kg8, lets 2.Qg7# in.
    const char *const fen = "7k/8/5QK1/8/8/8/8/8 b - - 0 1";
    for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
        EngineMove m = level_move(fen, ENGINE_ELO_MIN, seed);
        EXPECT_EQ(engine_play(m), ENGINE_GOES_ON) << "seed " << seed;
        EXPECT_TRUE(can_mate_at_once()) << "seed " << seed;
    }
}

}  // namespace
