// The strength levels are ordered: in whole games from a few openings, each side with its own
// level and a fixed number of nodes at full strength, the weakest level loses to full strength and
// to a middle level. The games are the same every run: a clock that stands still leaves the node
// and depth limits to end every search.
#include <string>

#include "fake_clock.h"
#include "pocketknight/engine.h"
#include "search_fixture.h"

namespace {

// Balanced openings, from either side.
const char *const kOpenings[] = {
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",  // 1.e4 e5 2.Nf3 Nc6
    "rnbqkb1r/ppp1pppp/5n2/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R w KQkq - 2 3",  // 1.d4 d5 2.Nf3 Nf6
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",     // 1.e4 c5
    "rnbqkb1r/pppppp1p/5np1/8/2P5/2N5/PP1PPPPP/R1BQKBNR w KQkq - 0 3",   // 1.c4 Nf6 2.Nc3 g6
};
// Full strength searches this many nodes a move.
constexpr std::uint32_t kFullStrengthNodes = 20000;
// A game still going after this many plies counts as a draw.
constexpr int kPlyLimit = 200;

class LevelsOrder : public SearchTest {
protected:
    // Plays a game from fen, white at white_elo and black at black_elo (ENGINE_FULL_STRENGTH: full
    // strength); returns white's points in half points: 2 for a win, 1 for a draw, 0 for a loss.
    int play(const char *fen, std::int32_t white_elo, std::int32_t black_elo) {
        EXPECT_EQ(engine_set_fen(fen), nullptr) << fen;
        for (int ply = 0; ply < kPlyLimit; ++ply) {
            std::int32_t elo = engine_side_to_move() == ENGINE_WHITE ? white_elo : black_elo;
            EngineSearch search = ENGINE_SEARCH_DEFAULTS;
            search.elo = elo;
            if (elo == ENGINE_FULL_STRENGTH) search.nodes = kFullStrengthNodes;
            EngineMove m;
            int result = engine_play_turn(&search, nullptr, &m);
            if (result == ENGINE_WHITE_MATES) return 2;
            if (result == ENGINE_BLACK_MATES) return 0;
            if (result != ENGINE_GOES_ON) {
                EXPECT_GT(result, ENGINE_GOES_ON) << fen << " ply " << ply;
                return 1;
            }
        }
        return 1;
    }

    // Returns the stronger side's points, in half points, over the openings from both sides.
    int match(std::int32_t stronger, std::int32_t weaker) {
        int points = 0;
        for (const char *fen : kOpenings) points += play(fen, stronger, weaker) + 2 - play(fen, weaker, stronger);
        return points;
    }
};

TEST_F(LevelsOrder, TheWeakestLevelLosesToFullStrengthAndToAMiddleLevel) {
    FakeClockScope clock(1000, 0);
    const int games = 2 * static_cast<int>(std::size(kOpenings));
    // Seven of the eight games at least, in half points.
    EXPECT_GE(match(ENGINE_FULL_STRENGTH, ENGINE_ELO_MIN), 2 * games - 2);
    EXPECT_GE(match(engine_level_elo(ENGINE_LEVEL_COUNT / 2), ENGINE_ELO_MIN), 2 * games - 4);
}

}  // namespace
