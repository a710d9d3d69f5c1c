// The fixed capacities, each at and past its limit: the game history, the move stack, the
// per-ply tables, the book's candidates and its path, and the time budget of a very deep search.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "book/book.h"
#include "book_directory.h"
#include "fake_clock.h"
#include "frontend/loop_limits.h"
#include "host/port.h"
#include "platform/platform.h"
#include "script_host.h"
#include "search/alphabeta.h"
#include "search/driver.h"

namespace {

constexpr EngineHooks kSilent = {nullptr, nullptr, nullptr, nullptr, 0};

const std::string kNoBook = POCKETKNIGHT_BINARY_DIR "/no-such-directory/";
const std::string kGameFull = "Game too long: no more moves can be recorded (limit 1023 half-moves).\n";
const std::string kFifty = "1/2-1/2 {Draw by fifty move rule}\n";

// The four knight moves that bring the start position back every fourth half-move.
const char *const kShuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};

// n half-moves of knight shuffling, one per line.
std::string shuffle_lines(int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += std::string(kShuffle[i % 4]) + "\n";
    return lines;
}

std::size_t count(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class Capacity : public ::testing::Test {
protected:
    void SetUp() override { platform_set_executable_directory(kNoBook.c_str()); }
    void TearDown() override { platform_set_executable_directory(nullptr); }
};

// Filling the game: every half-move up to the limit is played, the next is refused with the reason,
// and the game is still whole: the board, the result report and undo all work at the limit.
TEST_F(Capacity, AConsoleGameStopsAtTheHistoryLimitAndStaysWhole) {
    ASSERT_EQ(ENGINE_PLY_LIMIT, 1023);
    const std::string board_after_one = after_startup(run_conversation(shuffle_lines(1) + "d\n"));
    const std::string board_after_three = after_startup(run_conversation(shuffle_lines(3) + "d\n"));

    const std::string out = after_startup(run_conversation(shuffle_lines(ENGINE_PLY_LIMIT) + "d\n" +
                                                           "f6g8\n"  // the 1024th half-move
                                                           "on\n"    // the engine cannot move either
                                                           "undo\n"  // takes back f3g1
                                                           "f3g1\n"  // the 1023rd half-move again
                                                           "f6g8\n"  // refused again
                                                           "undo\nundo\nd\n"));
    const std::size_t at = out.find(board_after_three);
    ASSERT_NE(at, std::string::npos) << "the position after 1023 half-moves is the one after three";
    const std::string played = out.substr(0, at);
    EXPECT_EQ(count(played, "Illegal move."), 0u);
    // No false result: a full history is not mistaken for a side without moves. From the hundredth
    // half-move on each move reports the fifty-move rule; before it, the third occurrences repeat.
    EXPECT_EQ(count(played, "{Stalemate}") + count(played, "mates}"), 0u);
    EXPECT_EQ(count(played, kFifty), static_cast<std::size_t>(ENGINE_PLY_LIMIT - 99));
    EXPECT_EQ(count(played, "1/2-1/2 {Draw by repetition}\n"), 4u);
    EXPECT_EQ(out.substr(at + board_after_three.size()), kGameFull + kGameFull + kFifty + kGameFull + board_after_one);
    EXPECT_EQ(game_ply, ENGINE_PLY_LIMIT - 2);
}

// The same limit in XBoard mode: a move is refused naming it, and the engine's own turn tells the user.
TEST_F(Capacity, AnXBoardGameStopsAtTheHistoryLimit) {
    // hint at the limit has nothing to offer: the search expands no node past the history's end.
    ScriptHost host("xboard\nforce\n" + shuffle_lines(ENGINE_PLY_LIMIT) + "f6g8\nhint\ngo\nundo\nf3g1\nquit\n");
    host.run();
    std::string out = host.output();
    EXPECT_EQ(count(out, "Error"), 0u);
    EXPECT_EQ(count(out, "{Stalemate}") + count(out, "mates}"), 0u);
    std::string expected_end =
        "Illegal move (game too long): f6g8\n"
        "tellusererror Game too long: no more moves can be recorded (limit 1023 half-moves)\n" +
        kFifty;  // after go the engine is in force mode: undo and f3g1 are the interface's own
    ASSERT_GE(out.size(), expected_end.size());
    EXPECT_EQ(out.substr(out.size() - expected_end.size()), expected_end);
    EXPECT_EQ(game_ply, ENGINE_PLY_LIMIT);
}

// A tick source that samples how far the search got and ends it after a fixed number of reads.
struct DeepSearchProbe {
    static inline int max_stack_end = 0;
    static inline int max_ply = 0;
    static inline int reads = 0;
    static inline int reads_before_time_out = 0;
    static inline std::uint32_t now = 1000;

    static std::uint32_t tick() {
        for (int p = 0; p < PLY_CAPACITY; ++p)
            if (ply_first_move[p] > max_stack_end) max_stack_end = ply_first_move[p];
        if (search_ply > max_ply) max_ply = search_ply;
        if (++reads > reads_before_time_out) now += 0x40000000u;  // past any budget
        return now;
    }
    static void install(int reads_allowed) {
        max_stack_end = max_ply = reads = 0;
        for (int p = 1; p < PLY_CAPACITY; ++p) ply_first_move[p] = 0;  // no run end left from before
        reads_before_time_out = reads_allowed;
        platform_set_tick_source(&tick);
    }
};

// A host that takes the output of direct engine calls, and Zobrist keys made from a fixed seed,
// so that a search of a position goes the same way in every run.
struct QuietHost {
    ScriptHost host;
    QuietHost() {
        active_host = &host.record;
        FakeClockScope clock(1000);
        init_zobrist_keys();
    }
};

// Returns 1 when m is a legal move of the current position.
bool is_legal_here(Move m) {
    search_ply = 0;
    generate_moves();
    for (int i = 0; i < ply_first_move[1]; ++i) {
        if (move_stack[i].move != m) continue;
        if (!make_move(m)) return false;
        unmake_move();
        return true;
    }
    return false;
}

// Positions with many queens: the lines of one path need more entries than the move stack holds.
// The search drops what does not fit, never writes past the end, and still plays a legal move.
TEST_F(Capacity, ManyQueensFillTheMoveStackWithoutOverrunningIt) {
    const char *const positions[] = {"4k3/8/qqqqqqqq/8/8/QQQQQQQQ/8/4K3 w - - 0 1"};
    QuietHost quiet;
    for (const char *fen : positions) {
        SCOPED_TRACE(fen);
        ASSERT_EQ(set_position_from_fen(fen), nullptr);
        const std::string before = position_to_fen();
        search_ply = 0;
        generate_moves();
        DeepSearchProbe::install(4000);  // about a million nodes
        EngineSearch request = ENGINE_SEARCH_DEFAULTS;
        request.time_ms = 1000;
        find_best_move(request, kSilent);
        platform_set_tick_source(nullptr);
        EXPECT_EQ(DeepSearchProbe::max_stack_end, MOVE_STACK_CAPACITY) << "the stack was filled to its end";
        EXPECT_EQ(search_ply, 0);
        EXPECT_EQ(game_ply, 0);
        EXPECT_EQ(position_to_fen(), before);
        EXPECT_TRUE(is_legal_here(pv_table[0][0])) << format_move(pv_table[0][0]);
        for (int p = 0; p < PLY_CAPACITY; ++p) {
            EXPECT_LE(ply_first_move[p], MOVE_STACK_CAPACITY);
            EXPECT_GE(pv_length[p], 0);
            EXPECT_LE(pv_length[p], PLY_CAPACITY);
        }
    }
}

// A generator whose run starts near the end of the stack stops at the end.
TEST_F(Capacity, AGeneratorAtTheEndOfTheStackDropsWhatDoesNotFit) {
    QuietHost quiet;
    ASSERT_EQ(set_position_from_fen("QQQQQQQK/QQQQQQQQ/8/8/8/8/qqqqqqqq/kqqqqqqq w - - 0 1"), nullptr);
    for (int start : {MOVE_STACK_CAPACITY - 10, MOVE_STACK_CAPACITY - 1, MOVE_STACK_CAPACITY}) {
        SCOPED_TRACE(start);
        search_ply = 5;
        ply_first_move[5] = start;
        generate_moves();
        EXPECT_EQ(ply_first_move[6], MOVE_STACK_CAPACITY);
        generate_captures();
        EXPECT_EQ(ply_first_move[6], MOVE_STACK_CAPACITY);
    }
    search_ply = 0;
    ply_first_move[0] = 0;
}

// A very deep search under a time limit: sd past any depth the tables hold, then the clock runs out.
// Captures and checks carry the lines deep; the search keeps inside the per-ply tables and plays a legal move.
TEST_F(Capacity, AVeryDeepSearchEndsOnItsBudgetInsideThePlyTables) {
    struct Case {
        const char *limit;
        const char *fen;
    };
    const Case cases[] = {
        {"sd 2147483647", "rqqqqqqk/pppppppp/8/8/8/8/PPPPPPPP/RQQQQQQK w - - 0 1"},
        {"sd 99999999999", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"st 1", "rqqqqqqk/pppppppp/8/8/8/8/PPPPPPPP/RQQQQQQK w - - 0 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        run_conversation(std::string(c.limit) + "\n");
        ASSERT_GE(loop_limits.depth, 32);
        QuietHost quiet;
        ASSERT_EQ(set_position_from_fen(c.fen), nullptr);
        search_ply = 0;
        generate_moves();
        DeepSearchProbe::install(std::string(c.fen).find("qqq") != std::string::npos ? 4000 : 1000);
        find_best_move(loop_limits, kSilent);
        platform_set_tick_source(nullptr);
        EXPECT_TRUE(search_aborted) << "the budget ended the search";
        EXPECT_EQ(search_ply, 0);
        EXPECT_TRUE(is_legal_here(pv_table[0][0]));
        for (int p = 0; p < PLY_CAPACITY; ++p) {
            EXPECT_GE(pv_length[p], 0);
            EXPECT_LE(pv_length[p], PLY_CAPACITY);
        }
        if (std::string(c.fen).find("qqq") != std::string::npos) {
            EXPECT_GE(DeepSearchProbe::max_ply, 24) << "the lines reach deep into the per-ply tables";
        }
    }
}

// A game of 24 half-moves after which White has 68 legal moves, more than the book's 50 candidates.
const char *const kWideGame =
    "e2e4 g7g6 d1h5 c7c5 d2d4 b8c6 f1c4 d7d5 b2b4 d8b6 b1c3 c6a5 c1f4 b6f6 a2a3 f6f5 g1f3 f5h3 e1e2 h3g3 "
    "h5f5 e7e6 f5f6 g3h3 ";

class BookFile : public Capacity {
protected:
    // One temporary directory per test, removed after it: ctest runs the tests of this file side by side.
    BookDirectory scratch;
    std::filesystem::path directory = std::filesystem::path(scratch.path()) / "book";
    std::string directory_text;
    void write_book(const std::string &text, const std::filesystem::path &where) {
        std::filesystem::create_directories(where);
        std::ofstream(where / "book.txt") << text;
    }
    void use(const std::filesystem::path &where) {
        directory_text = where.string() + "/";
        platform_set_executable_directory(directory_text.c_str());
    }
};

// Only the first 50 distinct candidates count: a move first named after them is never chosen,
// however many lines name it, and the 50th is still chosen.
TEST_F(BookFile, MovesPastTheFiftiethCandidateAreIgnored) {
    QuietHost quiet;
    reset_position();
    std::istringstream game(kWideGame);
    std::string word;
    while (game >> word) {
        search_ply = 0;
        generate_moves();
        std::int32_t i = parse_move_text(word.c_str());
        ASSERT_GE(i, 0) << word;
        ASSERT_TRUE(make_move(move_stack[i].move)) << word;
    }
    search_ply = 0;
    generate_moves();
    std::vector<std::string> legal;
    for (int i = 0; i < ply_first_move[1]; ++i) {
        if (!make_move(move_stack[i].move)) continue;
        unmake_move();
        legal.emplace_back(format_move(move_stack[i].move));
    }
    ASSERT_GT(legal.size(), static_cast<std::size_t>(BOOK_CANDIDATE_CAPACITY) + 5);

    std::string book;
    for (int k = 0; k < BOOK_CANDIDATE_CAPACITY; ++k) book += kWideGame + legal[static_cast<std::size_t>(k)] + "\n";
    for (int repeat = 0; repeat < 200; ++repeat)
        for (std::size_t k = BOOK_CANDIDATE_CAPACITY; k < legal.size(); ++k) book += kWideGame + legal[k] + "\n";
    write_book(book, directory);
    use(directory);
    book_open();
    std::set<std::string> chosen;
    for (unsigned seed = 0; seed < 3000; ++seed) {
        std::srand(seed);
        std::int32_t m = book_choose_move();
        ASSERT_NE(m, -1);
        chosen.insert(format_move(static_cast<Move>(m)));
    }
    book_close();
    std::set<std::string> first_fifty(legal.begin(), legal.begin() + BOOK_CANDIDATE_CAPACITY);
    EXPECT_EQ(chosen, first_fifty);
}

// The book path at the limit of its buffer is used; one character more and the book is missing.
TEST_F(BookFile, ABookPathThatDoesNotFitIsAMissingBook) {
    const std::string base = (std::filesystem::path(scratch.path()) / "path").string();
    // Directory text (with its final slash) + "book.txt" + NUL = PLATFORM_PATH_CAPACITY.
    const std::size_t fits = PLATFORM_PATH_CAPACITY - 1 - std::string("book.txt").size();
    ASSERT_LT(base.size() + 2, fits);
    for (std::size_t length : {fits, fits + 1, std::size_t{400}}) {
        SCOPED_TRACE(length);
        std::string dir = base + "/" + std::string(length - base.size() - 2, 'd');
        if (length <= fits + 1) write_book("a2a3\n", dir);  // a path too long for the system is never made
        use(dir);
        ASSERT_EQ(directory_text.size(), length);
        const std::string out = run_conversation("on\nbye\n");
        const bool found = length <= fits;
        EXPECT_EQ(out.find("Opening book missing.\n") == std::string::npos, found);
        EXPECT_EQ(out.find("Computer's move: a2a3\n") != std::string::npos, found);
    }
}

// Conversations that end with the input (not bye) leave no file open behind them.
TEST_F(BookFile, ConversationsEndingWithTheInputLeaveNoFileOpen) {
    write_book("e2e4\n", directory);
    use(directory);
    auto open_files = [] {
        std::size_t n = 0;
        for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
             it != std::filesystem::directory_iterator(); ++it)
            ++n;
        return n;
    };
    run_conversation("");
    const std::size_t before = open_files();
    for (int i = 0; i < 50; ++i) run_conversation(i % 2 ? "" : "e2e4\n");
    EXPECT_LE(open_files(), before);
}

}  // namespace
