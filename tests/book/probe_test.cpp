// The book probe on small crafted books: matching the game text, weights, limits and bad files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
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
#include "host/port.h"
#include "script_host.h"

namespace {

class BookProbe : public ::testing::Test {
protected:
    void SetUp() override {
        active_host = &host_.record;
        init_zobrist_keys();
        reset_position();
        generate_moves();
    }

    void TearDown() override {
        book_close();
        active_host = nullptr;
    }

    // Writes the book and opens it as start-up does.
    void open_book(const std::string &text) {
        directory_.write_book(text);
        book_open();
    }

    // Plays blank-separated coordinate moves from the current position; returns false if one is refused.
    bool play(const std::string &moves) {
        std::istringstream words(moves);
        std::string word;
        while (words >> word) {
            std::int32_t index = parse_move_text(word.c_str());
            if (index < 0 || !make_move(move_stack[index].move)) {
                ADD_FAILURE() << "cannot play " << word;
                return false;
            }
            search_ply = 0;
            generate_moves();
        }
        return true;
    }

    // Returns the book's move as text, or "none".
    static std::string probe() {
        std::int32_t m = book_choose_move();
        return m == -1 ? "none" : format_move(static_cast<Move>(m));
    }

    // Returns the book's move after seeding the generator with seed.
    static std::string probe_with_seed(unsigned seed) {
        std::srand(seed);
        return probe();
    }

    // Returns a seed whose first rand value modulo total is r.
    static unsigned seed_drawing(int r, int total) {
        for (unsigned seed = 1;; ++seed) {
            std::srand(seed);
            if (std::rand() % total == r) return seed;
        }
    }

    ScriptHost host_;
    BookDirectory directory_;
};

struct MatchCase {
    const char *name;
    const char *book;
    const char *played;
    const char *expected;
};

// Every case has one candidate at most, so the draw does not matter.
const MatchCase match_cases[] = {
    {"first move at ply 0", "g1f3 d7d5 \n", "", "g1f3"},
    {"line of one move without a blank", "c2c4\n", "", "c2c4"},
    {"game text needs the blank after the move", "e2e4\n", "e2e4", "none"},
    {"last move may end with the line end", "e2e4 e7e5\n", "e2e4", "e7e5"},
    {"last move may end with a blank", "e2e4 e7e5 \n", "e2e4", "e7e5"},
    {"only lines that begin with the game count", "d2d4 d7d5 \ne2e4 c7c5 \n", "e2e4", "c7c5"},
    {"two blanks between moves", "e2e4  e7e5 \n", "e2e4", "none"},
    {"upper-case squares", "E2E4 E7E5 \n", "e2e4", "none"},
    {"upper-case squares of the game text", "E2E4 e7e5 \n", "e2e4", "none"},
    {"anything may follow the matched move", "e2e4 e7e5 {main line} zz\n", "e2e4", "e7e5"},
    {"line ending where the game stands", "e2e4 e7e5 g1f3 \n", "e2e4 e7e5 g1f3", "none"},
    {"deeper prefix", "e2e4 e7e5 g1f3 b8c6 \n", "e2e4 e7e5 g1f3", "b8c6"},
    {"move the position does not have", "e2e5 \n", "", "none"},
    {"Windows line end after a blank", "e2e4 e7e5 \r\n", "e2e4", "e7e5"},
    {"Windows line end right after the move", "e2e4 e7e5\r\n", "e2e4", "e7e5"},
    {"Windows line end at ply 0", "d2d4\r\n", "", "d2d4"},
    {"empty file", "", "", "none"},
    {"blank lines only", "\n\n \n", "", "none"},
    // The probe tries the legality of every candidate: these name a move make_move refuses.
    {"king move into check", "e2e4 e7e5 f2f4 d8h4 e1f2 \n", "e2e4 e7e5 f2f4 d8h4", "none"},
    {"move that ignores a check", "e2e4 e7e5 f2f4 d8h4 g1f3 \n", "e2e4 e7e5 f2f4 d8h4", "none"},
    {"pinned knight", "e2e4 e7e5 b1c3 f8b4 d2d3 g8f6 c3d5 \n", "e2e4 e7e5 b1c3 f8b4 d2d3 g8f6", "none"},
    {"castling through check", "e2e4 e7e5 g1f3 f8c5 f1c4 g8h6 d2d3 c5f2 e1g1 \n",
     "e2e4 e7e5 g1f3 f8c5 f1c4 g8h6 d2d3 c5f2", "none"},
    {"illegal line beside a legal one", "e2e4 e7e5 f2f4 d8h4 e1f2 \ne2e4 e7e5 f2f4 d8h4 g2g3 \n", "e2e4 e7e5 f2f4 d8h4",
     "g2g3"},
};

TEST_F(BookProbe, MatchesTheGameTextByteForByte) {
    for (const MatchCase &c : match_cases) {
        SCOPED_TRACE(c.name);
        reset_position();
        generate_moves();
        open_book(c.book);
        ASSERT_TRUE(play(c.played));
        for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) EXPECT_EQ(probe_with_seed(seed), c.expected);
        book_close();
    }
}

TEST_F(BookProbe, RefusedCandidatesTakeNoShareOfTheDraw) {
    // Nine lines name the illegal Kf2 before the one legal line; every draw must give g2g3.
    std::string book;
    for (int i = 0; i < 9; ++i) book += "e2e4 e7e5 f2f4 d8h4 e1f2 \n";
    book += "e2e4 e7e5 f2f4 d8h4 g2g3 \n";
    open_book(book);
    ASSERT_TRUE(play("e2e4 e7e5 f2f4 d8h4"));
    for (unsigned seed = 1; seed <= 50; ++seed) ASSERT_EQ(probe_with_seed(seed), "g2g3") << "seed " << seed;
}

TEST_F(BookProbe, WeighsMovesByTheirLinesInOrderOfFirstAppearance) {
    // e2e4 is named by two lines and comes first: draws 0 and 1 give it, draw 2 gives d2d4.
    open_book("e2e4 e7e5 \nd2d4 d7d5 \ne2e4 c7c5 \n");
    EXPECT_EQ(probe_with_seed(seed_drawing(0, 3)), "e2e4");
    EXPECT_EQ(probe_with_seed(seed_drawing(1, 3)), "e2e4");
    EXPECT_EQ(probe_with_seed(seed_drawing(2, 3)), "d2d4");
    book_close();

    // With d2d4 first, draw 0 gives d2d4 and draws 1 and 2 give e2e4.
    open_book("d2d4 d7d5 \ne2e4 e7e5 \ne2e4 c7c5 \n");
    EXPECT_EQ(probe_with_seed(seed_drawing(0, 3)), "d2d4");
    EXPECT_EQ(probe_with_seed(seed_drawing(1, 3)), "e2e4");
    EXPECT_EQ(probe_with_seed(seed_drawing(2, 3)), "e2e4");
}

TEST_F(BookProbe, DrawsOneRandomNumberPerProbe) {
    open_book("e2e4 e7e5 \nd2d4 d7d5 \ne2e4 c7c5 \n");
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        int first = std::rand() % 3, second = std::rand() % 3;
        std::srand(seed);
        EXPECT_EQ(probe(), first < 2 ? "e2e4" : "d2d4") << "seed " << seed;
        EXPECT_EQ(probe(), second < 2 ? "e2e4" : "d2d4") << "seed " << seed;
    }
}

TEST_F(BookProbe, OpeningReseedsTheGeneratorFromTheTick) {
    for (std::uint32_t tick : {777u, 778u, 123456u}) {
        std::srand(tick);
        int r = std::rand() % 3;
        FakeClockScope clock(tick);
        open_book("e2e4 e7e5 \nd2d4 d7d5 \ne2e4 c7c5 \n");
        EXPECT_EQ(probe(), r < 2 ? "e2e4" : "d2d4") << "tick " << tick;
        book_close();
    }
}

TEST_F(BookProbe, IsConsultedUpToPly25) {
    // Knights out and back: after 24 plies the start position again, White to move.
    std::string shuffle;
    for (int i = 0; i < 6; ++i) shuffle += "g1f3 g8f6 f3g1 f6g8 ";
    open_book(shuffle + "g1f3 b8c6 b1c3 \n");
    ASSERT_TRUE(play(shuffle + "g1f3"));
    ASSERT_EQ(game_ply, 25);
    EXPECT_EQ(probe_with_seed(1), "b8c6");
    ASSERT_TRUE(play("b8c6"));
    ASSERT_EQ(game_ply, 26);
    EXPECT_EQ(probe_with_seed(1), "none");
}

struct PromotionCase {
    const char *name;
    const char *book_tail;  // what the line holds after the shared moves
    const char *expected;
};

TEST_F(BookProbe, ReadsPromotionsAsFormatMoveWritesThem) {
    const std::string before = "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 e7e6 ";
    const PromotionCase cases[] = {
        {"promotion in the game text with = and lower case", "b7a8=q f8c5 \n", "f8c5"},
        {"promotion in the game text without =", "b7a8q f8c5 \n", "none"},
        {"promotion in the game text in upper case", "b7a8=Q f8c5 \n", "none"},
    };
    for (const PromotionCase &c : cases) {
        SCOPED_TRACE(c.name);
        reset_position();
        generate_moves();
        open_book(before + c.book_tail);
        ASSERT_TRUE(play(before + "b7a8=q"));
        EXPECT_EQ(probe_with_seed(1), c.expected);
        book_close();
    }

    const PromotionCase next_move_cases[] = {
        {"queen with =", "b7a8=q \n", "b7a8=q"},     {"queen without =", "b7a8q \n", "b7a8=q"},
        {"knight with =", "b7a8=n \n", "b7a8=n"},    {"knight without =", "b7a8n \n", "b7a8=n"},
        {"rook, upper case", "b7a8=R \n", "b7a8=r"}, {"bishop, line end", "b7a8b\n", "b7a8=b"},
    };
    for (const PromotionCase &c : next_move_cases) {
        SCOPED_TRACE(c.name);
        reset_position();
        generate_moves();
        open_book(before + c.book_tail);
        ASSERT_TRUE(play(before));
        EXPECT_EQ(probe_with_seed(1), c.expected);
        book_close();
    }
}

TEST_F(BookProbe, CountsTheFirstFiftyDistinctCandidatesOnly) {
    // A position with 218 legal moves, taken as the game so far (no moves played, so every line matches).
    ASSERT_EQ(set_position_from_fen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1"), nullptr);
    generate_moves();
    std::vector<std::string> legal;
    for (int i = 0; i < ply_first_move[1]; ++i) {
        Move m = move_stack[i].move;
        if (!make_move(m)) continue;
        unmake_move();
        legal.emplace_back(format_move(m));
    }
    ASSERT_GE(legal.size(), 60u);

    // Fifty distinct moves, then ten more named by many lines each, then the first move again.
    std::string book;
    for (int i = 0; i < 50; ++i) book += legal[i] + " \n";
    for (int repeat = 0; repeat < 20; ++repeat)
        for (int i = 50; i < 60; ++i) book += legal[i] + " \n";
    book += legal[0] + " \n";
    open_book(book);

    // The total is 51: draws 0 and 1 give the doubled first move, draw k (k >= 2) the k-th line's move.
    EXPECT_EQ(probe_with_seed(seed_drawing(0, 51)), legal[0]);
    EXPECT_EQ(probe_with_seed(seed_drawing(1, 51)), legal[0]);
    EXPECT_EQ(probe_with_seed(seed_drawing(2, 51)), legal[1]);
    EXPECT_EQ(probe_with_seed(seed_drawing(50, 51)), legal[49]);
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::string m = probe_with_seed(seed);
        bool among_first_fifty = false;
        for (int i = 0; i < 50; ++i) among_first_fifty = among_first_fifty || m == legal[i];
        ASSERT_TRUE(among_first_fifty) << m << " (seed " << seed << ")";
    }
}

TEST_F(BookProbe, ReadsLongLinesIn255CharacterPieces) {
    // One read takes 255 characters: what follows is matched as a line of its own.
    const std::string filler254(254, 'x'), filler255(255, 'x');
    struct {
        std::string book;
        const char *expected;
    } cases[] = {
        {filler255 + "d2d4 \n", "d2d4"},                       // the remainder starts with the move
        {filler254 + "d2d4 \n", "none"},                       // the move is cut after its first letter
        {"e2e4 " + std::string(249, 'x') + "\n", "e2e4"},      // 254 characters and the line end: one read
        {std::string(1000, 'e').append("\ng1f3 \n"), "g1f3"},  // a long run of junk, then a good line
    };
    for (const auto &c : cases) {
        open_book(c.book);
        EXPECT_EQ(probe_with_seed(1), c.expected) << c.book.substr(0, 20) << "... (" << c.book.size() << " bytes)";
        book_close();
    }
}

TEST_F(BookProbe, SurvivesBinaryGarbage) {
    std::mt19937 random(20240601);
    for (int file = 0; file < 20; ++file) {
        std::string book;
        for (int i = 0; i < 20000; ++i) book += static_cast<char>(random() & 0xff);
        book += "\ne2e4 e7e5 \n";  // one good line among the garbage
        reset_position();
        generate_moves();
        open_book(book);
        std::string first = probe_with_seed(1);
        EXPECT_TRUE(first == "e2e4" || first == "none" || parse_move_text(first.c_str()) >= 0) << first;
        ASSERT_TRUE(play("e2e4"));
        std::string reply = probe_with_seed(1);
        EXPECT_TRUE(reply == "none" || parse_move_text(reply.c_str()) >= 0) << reply;
        book_close();
    }
}

TEST_F(BookProbe, HandlesAMillionLines) {
    // 999,999 lines for 1.e4 and one for 1.d4: the counts and the total stay exact.
    std::string book;
    const std::string main_line = "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 \n";
    book.reserve(main_line.size() * 1000000);
    for (int i = 0; i < 999999; ++i) book += main_line;
    book += "d2d4 d7d5 \n";
    open_book(book);
    auto start = std::chrono::steady_clock::now();
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::srand(seed);
        int r = std::rand() % 1000000;
        std::srand(seed);
        EXPECT_EQ(probe(), r < 999999 ? "e2e4" : "d2d4");
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 5;
    RecordProperty("milliseconds_per_probe", std::to_string(ms));
    std::printf("a probe of a book of a million lines takes %.0f ms\n", ms);
    ASSERT_TRUE(play("d2d4"));
    EXPECT_EQ(probe_with_seed(1), "d7d5");
}

TEST_F(BookProbe, ClosedOrMissingBookHasNoMove) {
    open_book("e2e4 \n");
    EXPECT_EQ(probe_with_seed(1), "e2e4");
    book_close();
    EXPECT_EQ(probe_with_seed(1), "none");
    book_close();  // closing twice is harmless
    std::filesystem::remove(directory_.path() + "/book.txt");
    EXPECT_EQ(book_open(), 0);
    EXPECT_EQ(probe_with_seed(1), "none");
    std::filesystem::create_directory(directory_.path() + "/book.txt");  // a directory is no book either
    EXPECT_EQ(book_open(), 0);
    EXPECT_EQ(probe_with_seed(1), "none");
    EXPECT_EQ(host_.output(), "") << "the book reports, the console prints";
}

TEST(BookMissing, IsReportedAtStartUpAndWhenTheBenchmarkReopensTheBook) {
    BookDirectory empty;
    FakeClockScope clock(1000, 1);  // every read moves the clock on, so the benchmark's times are valid
    std::string out = run_conversation("bench\nbye\n");
    const std::string banner_end = "\"help\" displays a list of commands.\n\n";
    ASSERT_NE(out.find(banner_end + "Opening book missing.\n"), std::string::npos) << out;
    std::size_t score = out.find("Nodes per second: ");
    ASSERT_NE(score, std::string::npos) << out;
    std::size_t line_end = out.find('\n', score);
    EXPECT_EQ(out.substr(line_end + 1), "Opening book missing.\nShare and enjoy!\n");
}

TEST(BookMissing, IsReportedWhenThePathDoesNotFit) {
    std::string directory = "/" + std::string(300, 'd') + "/";
    platform_set_executable_directory(directory.c_str());
    std::string out = run_conversation("bye\n");
    platform_set_executable_directory(nullptr);
    EXPECT_NE(out.find("Opening book missing.\n"), std::string::npos) << out;
}

TEST(BookInTheGame, AnswersAtOnceAndComesBackAfterTheBenchmark) {
    BookDirectory directory;
    directory.write_book("g1f3 d7d5 \n");
    FakeClockScope clock(1000, 1);
    std::string out = run_conversation("on\nbench\non\nbye\n");
    EXPECT_EQ(out.find("Opening book missing."), std::string::npos) << out;
    // The first move comes from the book with no thinking table before it.
    std::string game = after_startup(out);
    EXPECT_EQ(game.substr(0, 22), "Computer's move: g1f3\n") << game;
    // After the benchmark the book is open again: the move follows its report directly.
    std::size_t score = out.find("Nodes per second: ");
    ASSERT_NE(score, std::string::npos) << out;
    EXPECT_EQ(out.substr(out.find('\n', score) + 1), "Computer's move: g1f3\nShare and enjoy!\n");
}

}  // namespace
