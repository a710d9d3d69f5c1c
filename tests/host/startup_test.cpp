// The start-up, help and end of a conversation, through the scripted host.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console_texts.h"
#include "platform/platform.h"
#include "script_host.h"

namespace {

const char *const kBanner =
    "\n"
    "pocketknight\n"
    "Version 1.0.0\n"
    "A compact chess engine for the console and XBoard interfaces\n"
    "Free software under the MIT License\n"
    "\n"
    "\"help\" displays a list of commands.\n"
    "\n";

const char *const kBookMissing = "Opening book missing.\n";

const char *const kBoardAfterE2E4 =
    "\n"
    "8  r n b q k b n r\n"
    "7  p p p p p p p p\n"
    "6  . . . . . . . .\n"
    "5  . . . . . . . .\n"
    "4  . . . . P . . .\n"
    "3  . . . . . . . .\n"
    "2  P P P P . P P P\n"
    "1  R N B Q K B N R\n"
    "\n"
    "   a b c d e f g h\n"
    "\n";

const std::string kBookDirectory = POCKETKNIGHT_SOURCE_DIR "/data";
const std::string kNoBookDirectory = POCKETKNIGHT_BINARY_DIR "/no-such-directory";

// Points the engine's book lookup at a directory of the test's choice, with or without a book in it.
class Conversation : public ::testing::Test {
protected:
    void use_book(bool present) {
        platform_set_executable_directory(present ? kBookDirectory.c_str() : kNoBookDirectory.c_str());
    }
    void SetUp() override { use_book(false); }
    void TearDown() override { platform_set_executable_directory(nullptr); }
};

TEST_F(Conversation, HelpThenByeGivesTheWholeTranscript) {
    for (bool book : {false, true}) {
        SCOPED_TRACE(book ? "with a book" : "without a book");
        use_book(book);
        ScriptHost host("help\nbye\n");
        EXPECT_EQ(host.run(), 0);
        EXPECT_EQ(host.output(), std::string(kBanner) + (book ? "" : kBookMissing) + kHelp + kFarewell);
        EXPECT_EQ(host.reads(), 2);
    }
}

TEST_F(Conversation, EveryStartUpAndHelpLineIsOnePiece) {
    ScriptHost host("help\nbye\n");
    host.run();
    std::vector<std::string> expected;
    for (const char *block : {kBanner, kBookMissing, kHelp.c_str(), kFarewell.c_str()}) {
        for (const char *p = block; *p != '\0';) {
            const char *end = std::strchr(p, '\n') + 1;
            expected.emplace_back(p, end);
            p = end;
        }
    }
    EXPECT_EQ(host.pieces(), expected);
}

TEST_F(Conversation, NoInputAtAllEndsAfterTheStartUpOutput) {
    ScriptHost host("");
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.reads(), 1);
    EXPECT_EQ(host.output(), std::string(kBanner) + kBookMissing);
}

TEST_F(Conversation, InputEndingWithoutByeEndsSilently) {
    ScriptHost host("e2e4\nhelp\n");
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.reads(), 3);
    EXPECT_EQ(after_startup(host.output()), kHelp);
}

TEST_F(Conversation, ByeEndsTheConversationAndLaterLinesAreNotRead) {
    ScriptHost host("bye\nhelp\n");
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.reads(), 1);
    EXPECT_EQ(after_startup(host.output()), kFarewell);
}

// A second conversation talks only to the second record and starts a whole new game.
TEST_F(Conversation, ASecondConversationUsesOnlyTheSecondRecord) {
    for (bool book : {false, true}) {
        SCOPED_TRACE(book ? "with a book" : "without a book");
        use_book(book);
        ScriptHost first("e2e4\nd\n");  // ends without bye
        ASSERT_EQ(first.run(), 0);
        const std::vector<std::string> first_pieces = first.pieces();
        const int first_reads = first.reads();
        EXPECT_EQ(after_startup(first.output()), kBoardAfterE2E4);

        ScriptHost second("d\nbye\n");
        EXPECT_EQ(second.run(), 0);
        EXPECT_EQ(first.pieces(), first_pieces);
        EXPECT_EQ(first.reads(), first_reads);
        std::string board = kBoardAfterE2E4;
        board.replace(board.find("4  . . . . P"), 12, "4  . . . . .");
        board.replace(board.find("2  P P P P ."), 12, "2  P P P P P");
        EXPECT_EQ(second.output(), std::string(kBanner) + (book ? "" : kBookMissing) + board + kFarewell);
    }
}

// Returns how many file descriptors this process has open.
int open_descriptors() {
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// A host may hold many conversations that end with the end of input; each must leave nothing open behind it.
TEST_F(Conversation, ConversationsEndingWithTheInputLeaveNoFileOpen) {
    use_book(true);
    run_conversation("help\n");
    const int after_one = open_descriptors();
    for (int i = 0; i < 5; ++i) run_conversation("e2e4\n");
    EXPECT_EQ(open_descriptors(), after_one);
}

// The host's own words may hold anything, invalid pointers included. The record sits read-only at the end of
// a page followed by an inaccessible one, so a write to it or a read past word 6 would crash the test.
TEST_F(Conversation, TheHostsOwnWordsAreNeverUsedAndTheRecordNeverWritten) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void *pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char *>(pages) + page, page, PROT_NONE), 0);
    auto *record = reinterpret_cast<EngineHost *>(static_cast<char *>(pages) + page - sizeof(EngineHost));

    const std::string expected = run_conversation("help\nd\nbye\n");
    const std::uintptr_t garbage[] = {0, 1, 0xdeadbeef, ~std::uintptr_t{0}, ~std::uintptr_t{0} >> 1, 0x10};
    for (std::uintptr_t g : garbage) {
        SCOPED_TRACE(g);
        ScriptHost host("help\nd\nbye\n");
        ASSERT_EQ(mprotect(pages, page, PROT_READ | PROT_WRITE), 0);
        *record = host.record;
        record->host_word0 = g;
        record->host_word2 = g ^ 0x5a5a5a5a;
        record->host_word4 = g + 3;
        record->host_word5 = ~g;
        ASSERT_EQ(mprotect(pages, page, PROT_READ), 0);

        EXPECT_EQ(::Run(record), 0);
        EXPECT_EQ(host.output(), expected);
    }
    munmap(pages, 2 * page);
}

// The diagram comes in many pieces; a host that joins them unchanged shows the eight rank lines.
TEST_F(Conversation, TheBoardDiagramIsJoinedFromItsPieces) {
    ScriptHost before_d("e2e4\n");
    before_d.run();
    ScriptHost host("e2e4\nd\n");
    host.run();
    const std::size_t diagram_pieces = host.pieces().size() - before_d.pieces().size();
    EXPECT_GT(diagram_pieces, 11u);  // more pieces than lines: a line-per-call host would break it up
    EXPECT_EQ(after_startup(host.output()), kBoardAfterE2E4);
}

}  // namespace
