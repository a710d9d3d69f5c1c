// Bytes above 127 in input lines and book lines. Plain char is signed on
// x86 and unsigned on ARM; the suite runs on both, and the engine must read
// such bytes the same way on each: never as blanks, digits or squares.
#include <gtest/gtest.h>

#include <string>

#include "book_directory.h"
#include "script_host.h"

namespace {

const std::string kFarewell = "Share and enjoy!\n";

class HighBytes : public ::testing::Test {
protected:
    void write_book(const std::string &text) { book_.write_book(text); }

    BookDirectory book_;  // each test's own, in the temporary directory: CTest runs them side by side
};

TEST_F(HighBytes, InAMoveWordMakeItIllegal) {
    const char *const words[] = {
        "\xff",
        "\xe9\xe9"
        "2e4",
        "e\xb2"
        "e4",
        "e2\xe5"
        "4",
        "\xa0"
        "e2e4",
        "\x80"
        "2e4",
        "e2e\xb4",
    };
    for (const char *word : words) {
        SCOPED_TRACE(testing::PrintToString(std::string(word)));
        EXPECT_EQ(after_startup(run_conversation(std::string(word) + "\nbye\n")), "Illegal move.\n" + kFarewell);
    }
}

TEST_F(HighBytes, AfterACompleteMoveAreIgnoredLikeAnyOtherTail) {
    EXPECT_EQ(run_conversation("e2e4\xff\nd\nbye\n"), run_conversation("e2e4\nd\nbye\n"));
    EXPECT_EQ(run_conversation("e7e8\xd1\nbye\n"), run_conversation("e7e8\nbye\n"));
}

TEST_F(HighBytes, AreNoNumberForTheLimits) {
    // sd with no number keeps depth 4; a high byte is no number, whatever the kind of char.
    EXPECT_EQ(run_conversation("sd \xb5\non\nbye\n"), run_conversation("sd\non\nbye\n"));
    EXPECT_EQ(run_conversation("sd \xb2\non\nbye\n"), run_conversation("sd\non\nbye\n"));
}

TEST_F(HighBytes, InXBoardModeAreEchoedInTheErrorUnchanged) {
    EXPECT_EQ(after_startup(run_conversation("xboard\n\xff\ne\xb2"
                                             "e4\nquit\n")),
              "\nError (unknown command): \xff\nError (unknown command): e\xb2"
              "e4\n");
}

TEST_F(HighBytes, InBookLinesNameNoMove) {
    // Only the last line names a move: b1a3, followed by bytes the reader never looks at.
    write_book(
        "\xff\xfe\n\xe9"
        "b1a3 e7e5\n\xe2\x80\x83g1f3\nb1\xe1"
        "3\nb1a3\xff\n");
    EXPECT_EQ(after_startup(run_conversation("on\nbye\n")), "Computer's move: b1a3\n" + kFarewell);
}

}  // namespace
