// The console engine's turn: on and off, who moves when, the result after its own move, undo,
// and the limits st and sd set.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "book/book.h"
#include "fake_clock.h"
#include "frontend/loop_limits.h"
#include "script_host.h"
#include "search/driver.h"
#include "search_fixture.h"

namespace {

const char *const kHeader = "ply      nodes  score  pv\n";

// Returns what the console printed for input after its start-up lines.
std::string console(const std::string &input) { return after_startup(run_conversation(input)); }

class EngineTurn : public ::testing::Test {
    NoBookScope no_book_;
};

TEST_F(EngineTurn, OnPlaysTheSideToMoveAndKeepsPlayingItUntilOff) {
    EXPECT_EQ(console("sd 1\non\ne7e5\noff\nd7d5\n"),
              std::string(kHeader) + "  1         21     48  d2d4\nComputer's move: d2d4\n" + kHeader +
                  "  1         30    102  d4e5\nComputer's move: d4e5\n");
}

TEST_F(EngineTurn, AMateByTheEngineIsAnnouncedAtOnce) {
    EXPECT_EQ(console("f2f3\ne7e5\ng2g4\nsd 2\non\ne2e4\n"), std::string(kHeader) +
                                                                 "  1         31     97  d7d5\n"
                                                                 "  2        226   9999  d8h4\n"
                                                                 "Computer's move: d8h4\n"
                                                                 "0-1 {Black mates}\n"
                                                                 "Illegal move.\n");
}

const char *const kBoardAfterFoolsMateTakenBack =
    "\n"
    "8  r n b q k b n r\n"
    "7  p p p p . p p p\n"
    "6  . . . . . . . .\n"
    "5  . . . . p . . .\n"
    "4  . . . . . . P .\n"
    "3  . . . . . P . .\n"
    "2  P P P P P . . P\n"
    "1  R N B Q K B N R\n"
    "\n"
    "   a b c d e f g h\n"
    "\n";

TEST_F(EngineTurn, NoLegalMovesStopsTheEngine) {
    // WHITE is mated; on makes the engine WHITE, it finds no move and goes idle, so after undo
    // (BLACK to move again) it does not play.
    EXPECT_EQ(console("f2f3\ne7e5\ng2g4\nd8h4\non\nundo\nd\n"), std::string("0-1 {Black mates}\n") + kHeader +
                                                                    "  1          1  -10000 \n(no legal moves)\n" +
                                                                    kBoardAfterFoolsMateTakenBack);
}

TEST_F(EngineTurn, DepthZeroLeavesNoMoveAndTheRootListUsable) {
    EXPECT_EQ(console("sd 0\non\ne2e4\ne7e5\n"), std::string(kHeader) + "(no legal moves)\n");
}

TEST_F(EngineTurn, UndoAfterTheEnginesReplyTakesBackOnlyThatMoveAndLeavesItIdle) {
    std::string out = console("sd 1\ne2e4\non\nundo\ne7e5\nd\n");
    EXPECT_EQ(out, std::string(kHeader) +
                       "  1         23      0  d7d5\n"
                       "Computer's move: d7d5\n"
                       "\n"
                       "8  r n b q k b n r\n"
                       "7  p p p p . p p p\n"
                       "6  . . . . . . . .\n"
                       "5  . . . . p . . .\n"
                       "4  . . . . P . . .\n"
                       "3  . . . . . . . .\n"
                       "2  P P P P . P P P\n"
                       "1  R N B Q K B N R\n"
                       "\n"
                       "   a b c d e f g h\n"
                       "\n");
}

TEST_F(EngineTurn, StAndSdSetTheLimits) {
    struct Case {
        const char *input;
        std::int32_t time_limit_ms;
        std::int32_t depth_limit;
    } cases[] = {
        {"", UNLIMITED_TIME_MS, 4},  // the start-up limits
        {"st 5\n", 5000, 32},
        {"sd 6\n", UNLIMITED_TIME_MS, 6},
        {"st 5\nsd 6\n", UNLIMITED_TIME_MS, 6},
        {"sd 6\nst 5\n", 5000, 32},
        {"st    7\n", 7000, 32},
        {"st 2147483\n", 2147483000, 32},
        {"st 2147484\n", INT32_MAX, 32},  // the budget is clamped, not wrapped
        {"st 99999999999999999999\n", INT32_MAX, 32},
        {"st -5\n", 0, 32},  // no time at all: move at once
        {"st -99999999999999\n", 0, 32},
        {"sd 99999999999\n", UNLIMITED_TIME_MS, INT32_MAX},
        {"sd -3\n", UNLIMITED_TIME_MS, -3},
        {"st 5\nst\n", 5000, 32},  // a missing number keeps the old values, multiplying nothing again
        {"sd 6\nsd\n", UNLIMITED_TIME_MS, 6},
        {"sd 6\nst x\n", UNLIMITED_TIME_MS, 6},
        {"st 5\nsd -\n", 5000, 32},
    };
    for (const Case &c : cases) {
        run_conversation(c.input);
        EXPECT_EQ(loop_limits.time_ms, c.time_limit_ms) << c.input;
        EXPECT_EQ(loop_limits.depth, c.depth_limit) << c.input;
    }
}

TEST_F(EngineTurn, ANegativeDepthOrNoTimeStillBehaves) {
    EXPECT_EQ(console("sd -3\non\n"), std::string(kHeader) + "(no legal moves)\n");
    // With no time the engine still moves: a search stopped at once plays the first legal root move.
    FakeClockScope clock(1000, 0);
    std::string out = console("st 0\non\n");
    EXPECT_NE(out.find("Computer's move: "), std::string::npos) << out;
    EXPECT_EQ(out.find("(no legal moves)"), std::string::npos) << out;
}

}  // namespace
