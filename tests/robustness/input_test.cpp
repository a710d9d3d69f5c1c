// Bad input at the two command loops: lines longer than the host's buffer, lines without a word,
// and numbers that are missing, negative or too large for 32 bits.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "fake_clock.h"
#include "frontend/input_line.h"
#include "frontend/loop_limits.h"
#include "platform/platform.h"
#include "script_host.h"
#include "search/driver.h"

namespace {

const std::string kNoBook = POCKETKNIGHT_BINARY_DIR "/no-such-directory/";
const std::string kIllegal = "Illegal move.\n";

class Input : public ::testing::Test {
protected:
    void SetUp() override { platform_set_executable_directory(kNoBook.c_str()); }
    void TearDown() override { platform_set_executable_directory(nullptr); }

    // The console's answer to input, start-up removed.
    static std::string console(const std::string &input) { return after_startup(run_conversation(input)); }
    // The XBoard loop's answer to input, its opening empty line removed.
    static std::string xboard(const std::string &input) {
        std::string out = after_startup(run_conversation("xboard\n" + input));
        return out.substr(0, 1) == "\n" ? out.substr(1) : out;
    }
};

// The host reads at most 254 characters at a time: the rest of a longer line is a line of its own.
TEST_F(Input, ALongLineReachesTheEngineInPiecesOfTheHostsBuffer) {
    const std::string blanks(250, ' ');
    struct Case {
        const char *what;
        std::string input;
        std::string console_out;
        std::string xboard_out;
    };
    const std::string x253(253, 'x'), x254(254, 'x'), x600(600, 'x');
    const std::string xerr253 = "Error (unknown command): " + x253 + "\n";
    const std::string xerr254 = "Error (unknown command): " + x254 + "\n";
    const Case cases[] = {
        {"253 characters fit", x253 + "\n", kIllegal, xerr253},
        {"254 leave the newline", x254 + "\n", kIllegal, xerr254},
        {"600 make three pieces", x600 + "\n", kIllegal + kIllegal + kIllegal,
         xerr254 + xerr254 + "Error (unknown command): " + std::string(92, 'x') + "\n"},
        {"a word after 254 blanks", std::string(254, ' ') + "d2d4\n", "", ""},
        {"a second move after the buffer's end", "e2e4" + blanks + "e7e5\n", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(console(c.input), c.console_out);
        EXPECT_EQ(xboard("force\n" + c.input), c.xboard_out);
    }
    // The pieces are played as lines: d2d4 in the first case's kind, e7e5 after e2e4.
    const std::string played = console("e2e4\ne7e5\nd\n");
    EXPECT_EQ(console("e2e4" + blanks + "e7e5\nd\n"), played);
    EXPECT_EQ(console(std::string(254, ' ') + "d2d4\nd\n"), console("d2d4\nd\n"));
}

// The word buffer holds LINE_CAPACITY bytes; a longer word is cut there and nothing after it is written.
TEST_F(Input, AWordLongerThanTheBufferIsCutAtTheBuffer) {
    std::string line(1000, 'w');
    char word[LINE_CAPACITY + 16];
    std::memset(word, '#', sizeof word);
    ASSERT_EQ(read_first_word(line.c_str(), word), 1);
    EXPECT_EQ(std::strlen(word), static_cast<std::size_t>(LINE_CAPACITY - 1));
    for (std::size_t i = LINE_CAPACITY; i < sizeof word; ++i) EXPECT_EQ(word[i], '#') << i;
}

// A line without a word (empty, blanks only, or an empty text) does nothing in either loop,
// also before any word has been read and right after a command that would act again.
TEST_F(Input, ALineWithoutAWordDoesNothing) {
    const std::string nothing[] = {"\n", "   \n", "\t \r\n", "\v\f\n", std::string("\0help\n", 6)};
    for (const std::string &line : nothing) {
        SCOPED_TRACE(testing::PrintToString(line));
        EXPECT_EQ(console(line + "help\n" + line + "e2e4\n" + line + "undo\n" + line + "d\n"),
                  console("help\ne2e4\nundo\nd\n"));
        EXPECT_EQ(xboard(line + "new\ne2e4\n" + line + "hint\n" + line + "bogus\n" + line + "quit\n").find("Error"),
                  xboard("new\ne2e4\nhint\nbogus\nquit\n").find("Error"));
        EXPECT_EQ(xboard("force\n" + line + "e2e4\n" + line + "e7e5\n" + line), "");
    }
}

// st, sd and time: their numbers are read saturated to 32 bits (the edges are the number reader's
// own test, the XBoard loop's numbers past the range its session test), the budget of st in
// milliseconds is clamped too, negative budgets mean none, and a missing number leaves both limits
// as they were.
TEST_F(Input, SearchLimitsFromAnyNumber) {
    struct Case {
        const char *input;
        std::int32_t time_ms;
        std::int32_t depth;
    };
    const std::int32_t unlimited = UNLIMITED_TIME_MS;
    const Case cases[] = {
        // the console
        {"st 5\n", 5000, 32},
        {"st 2147483\n", 2147483000, 32},
        {"st 2147484\n", INT_MAX, 32},
        {"st -1\n", 0, 32},
        {"st -99999999999999999999\n", 0, 32},
        {"   st   7\n", 7000, 32},
        {"sd 6\n", unlimited, 6},
        {"sd 2147483648\n", unlimited, INT_MAX},
        {"sd -5\n", unlimited, -5},
        {"st 3\nst\n", 3000, 32},
        {"st 3\nst x\n", 3000, 32},
        {"sd 7\nst\n", unlimited, 7},
        {"st 3\nsd\n", 3000, 32},
        {"sd 7\nsd ?\n", unlimited, 7},
        // the XBoard loop: the format is matched from the line's first character
        {"xboard\nst 10\n", 10000, 32},
        {"xboard\nst 2147484\n", INT_MAX, 32},
        {"xboard\nst -4\n", 0, 32},
        {"xboard\nsd 5\n", unlimited, 5},
        {"xboard\ntime 600\n", 200, 32},
        {"xboard\ntime 2147483647\n", 715827882, 32},
        {"xboard\ntime -600\n", 0, 32},
        {"xboard\ntime 600\ntime\n", 200, 32},
        {"xboard\nst 3\nst\n", 3000, 32},
        {"xboard\nsd 4\n st 9\n", unlimited, 4},
        {"xboard\nsd 4\ntime x\n", unlimited, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        loop_limits.time_ms = -12345;
        loop_limits.depth = -12345;
        std::string out = console(c.input);
        EXPECT_EQ(loop_limits.time_ms, c.time_ms);
        EXPECT_EQ(loop_limits.depth, c.depth);
        EXPECT_EQ(out.find("Illegal"), std::string::npos) << out;
        EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    }
}

// A budget of 0 ms still plays a move: the search stops at its first clock poll and keeps a legal move.
TEST_F(Input, ANegativeBudgetStillGivesAMove) {
    FakeClockScope clock(1000, 1);
    EXPECT_NE(console("st -5\non\n").find("Computer's move: "), std::string::npos);
    std::string out = xboard("st -5\nnew\ne2e4\ntime -100\nd2d4\nquit\n");
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    std::size_t first = out.find("move "), second = out.find("move ", first + 1);
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
}

}  // namespace
