// Results an interface can trust in the XBoard loop: a game past the history's capacity stops with
// a reason and no result line, and repetitions are claimed only with the castling rights equal.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "board/gameend.h"
#include "board/position.h"
#include "fake_clock.h"
#include "platform/platform.h"
#include "pocketknight/engine.h"
#include "script_host.h"
#include "xboard_session.h"

namespace {

class XboardLongGame : public XboardSessionBase {
protected:
    // Runs "xboard" and then lines; returns what the loop printed after its opening blank line.
    static std::string session(const std::string &lines) {
        std::string rest = after_startup(run_conversation("xboard\n" + lines));
        return rest.substr(rest.empty() ? 0 : 1);
    }
};

// Returns the interface's knight moves back and forth for plies half-moves (a multiple of 4).
std::string knight_shuffle(int plies) {
    std::string lines;
    for (int i = 0; i < plies / 4; ++i) lines += "g1f3\ng8f6\nf3g1\nf6g8\n";
    return lines;
}

const char *const kGameTooLong = "tellusererror Game too long: no more moves can be recorded (limit 1023 half-moves)\n";

TEST_F(XboardLongGame, TheEngineMovesWhileTheHistoryCanRecordThenSaysWhyItStops) {
    static_assert(ENGINE_PLY_LIMIT == 1023);
    // 1020 half-moves of shuffling; then the engine plays White to the 1023rd half-move.
    std::string lines = "force\n" + knight_shuffle(1020) + "sd 2\ngo\ng8f6\n";
    lines += "f6g8\n";      // one half-move too many: refused with the reason
    lines += "go\n";        // the engine's turn with a full game: the reason, then force mode
    lines += "hint\n";      // no hint either
    lines += "e7e5\n";      // still refused
    lines += "undo\ngo\n";  // one record free again: the engine moves again
    std::string out = session(lines);

    std::size_t refused = out.find("Illegal move (game too long): f6g8\n");
    ASSERT_NE(refused, std::string::npos) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);

    // The engine's last two moves before the limit, each followed by what the reports printed.
    std::string before = out.substr(0, refused);
    std::size_t last = before.rfind("\nmove ");
    ASSERT_NE(last, std::string::npos);
    std::size_t previous = before.rfind("\nmove ", last - 1);
    ASSERT_NE(previous, std::string::npos);
    std::string tail = before.substr(previous + 1);
    const std::regex last_moves(
        "move [a-h][1-8][a-h][1-8]\n(?:1/2-1/2 \\{Draw by [a-z ]+\\}\n)*"
        "move ([a-h][1-8][a-h][1-8])\n(1/2-1/2 \\{Draw by fifty move rule\\}\n)?");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(tail, m, last_moves)) << tail;
    std::string last_move = m[1].str();
    std::string last_report = m[2].str();

    EXPECT_EQ(out.substr(refused), "Illegal move (game too long): f6g8\n" + std::string(kGameTooLong) +
                                       "Illegal move (game too long): e7e5\n" + "move " + last_move + "\n" +
                                       last_report);
    EXPECT_EQ(game_ply, ENGINE_PLY_LIMIT);
    // A fifty-move claim here is a true one.
    if (!last_report.empty()) {
        EXPECT_GE(halfmove_clock, 100);
    }
    // The shuffle's draw claims are true ones; nothing claims a mate or a stalemate.
    EXPECT_EQ(out.find("mates"), std::string::npos);
    EXPECT_EQ(out.find("Stalemate"), std::string::npos);
}

TEST_F(XboardLongGame, TheEnginesOwnTurnAtTheLimitSaysWhyAndClaimsNothing) {
    // 1020 half-moves, then Black's engine reply takes the game to 1022, White's move fills it.
    std::string lines = "force\n" + knight_shuffle(1020) + "sd 2\ng1f3\ngo\nf3g1\n";
    std::string out = session(lines);
    std::size_t stop = out.find(kGameTooLong);
    ASSERT_NE(stop, std::string::npos);
    EXPECT_EQ(out.substr(stop), kGameTooLong) << "nothing after the reason: force mode, no result line";
    EXPECT_EQ(game_ply, ENGINE_PLY_LIMIT);
}

// Both white king-side rights are lost on the way, so the start placement recurs with other rights.
const char *const kRightsLost = "g1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nh1g1\nh8g8\ng1h1\ng8h8\nf3g1\nf6g8\n";
const char *const kRightsKept = "g1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\n";

TEST_F(XboardLongGame, ARepetitionIsClaimedOnlyWithTheSameCastlingRights) {
    EXPECT_EQ(session(std::string("force\n") + kRightsLost), "");
    EXPECT_EQ(castle_rights, CASTLE_WHITE_QUEEN | CASTLE_BLACK_QUEEN);
    EXPECT_EQ(count_repetitions(), 2) << "the search still sees the key twice before";

    EXPECT_EQ(session(std::string("force\n") + kRightsKept), "1/2-1/2 {Draw by repetition}\n");
}

TEST_F(XboardLongGame, TheSearchCountsRepetitionsByKeyAloneAsBefore) {
    // The thinking lines of a search at the root of the rights-lost sequence. Repetitions inside the
    // tree are found by key alone; counting castling rights there would change these numbers.
    FakeClockScope clock(5000);
    std::string out = session(std::string("force\n") + kRightsLost + "sd 4\npost\ngo\n");
    EXPECT_EQ(out,
              "1 48 0 21 d2d4\n"
              "2 0 0 83 d2d4 d7d5\n"
              "3 35 0 738 d2d4 d7d5 b1c3\n"
              "4 5 0 4088 e2e4 d7d5 f1b5 c8d7 b5d3\n"
              "move e2e4\n");
}

}  // namespace
