// The book builder: reading PGN and SAN, replaying games, and the pocketknight-book command.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "child_process.h"
#include "pgn.h"

namespace {

// Returns every game of text as the reader hands it on.
std::vector<PgnGame> read_games(const std::string &text) {
    std::vector<PgnGame> games;
    // The callback copies each game into the vector, bad ones included: the reader reports a fault
    // in the game's error field and still hands the game on.
    read_pgn_games(text, [&](const PgnGame &game) { games.push_back(game); });
    return games;
}

// Returns the moves of a game joined by blanks.
std::string joined(const std::vector<std::string> &moves) {
    std::string text;
    for (const std::string &m : moves) text += (text.empty() ? "" : " ") + m;
    return text;
}

TEST(PgnReader, KeepsTheMainLineThroughCommentsVariationsAndNags) {
    // The first game hides traps in what must be skipped: a variation inside a variation, a
    // closing parenthesis inside a comment that must not end the variation, and "5. d4" both after
    // a semicolon and on a line starting with a percent sign. Reading either d4 would fail, since
    // Black is to move there. The last three games have no tags, so the result before them is what
    // separates one from the next.
    const std::string pgn =
        "[Event \"Casual game\"]\n"
        "[White \"A \\\"quoted\\\" name\"]\n"
        "[Result \"1-0\"]\n"
        "\n"
        "1. e4 {best by test} e5 2. Nf3 (2. f4 exf4 (2... d5 {a ) in a comment} 3. exd5) 3. Nf3 g5) 2... Nc6 $1\n"
        "3. Bb5 a6!? 4. Ba4 ; the rest of this line is a comment 5. d4\n"
        "% an escaped line 5. d4\n"
        "4... Nf6 5. O-O Be7 $14 6. Re1 ! b5 7. Bb3 d6 8. c3 O-O 9. h3 +- 1-0\n"
        "\n"
        "[Event \"Second\"]\n"
        "1.d4 d5 2.c4 e6 3.Nc3 Nf6 4.Bg5 Be7 5.e3 0-0 6.Nf3 Nbd7 *\n"
        "\n"
        "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6?? 4. Qxf7# 1-0\n"
        "1. e4 d5 2. exd5 c6 3. dxc6 Nf6 4. cxb7 e6 5. bxa8=Q+ Ke7 6. Qxb8 1/2-1/2\n"
        "1. e4 d5 2. exd5 c6 3. dxc6 Nf6 4. cxb7 e6 5. bxc8N 0-1\n";
    std::vector<PgnGame> games = read_games(pgn);
    ASSERT_EQ(games.size(), 5u);
    for (const PgnGame &g : games) EXPECT_EQ(g.error, "") << "game " << g.number << ": " << g.offending_text;

    EXPECT_EQ(games[0].number, 1);
    EXPECT_EQ(games[0].line, 1);
    ASSERT_EQ(games[0].tags.size(), 3u);
    EXPECT_EQ(games[0].tags[1].first, "White");
    EXPECT_EQ(games[0].tags[1].second, "A \"quoted\" name");
    EXPECT_EQ(games[0].result, "1-0");
    // Castling is written as the king's move, so the same "O-O" becomes e1g1 for White and e8g8
    // for Black.
    EXPECT_EQ(joined(games[0].moves),
              "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3");

    EXPECT_EQ(games[1].number, 2);
    EXPECT_EQ(games[1].line, 10);
    EXPECT_EQ(games[1].result, "*");
    EXPECT_EQ(joined(games[1].moves), "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3 b8d7");

    // Tags must not carry over from the game before.
    EXPECT_EQ(games[2].tags.size(), 0u);
    EXPECT_EQ(joined(games[2].moves), "e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7");
    // The plus sign after bxa8=Q is untrue, as the knight on b8 shields the king, yet the move is
    // accepted: check signs are dropped, not verified.
    EXPECT_EQ(joined(games[3].moves), "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 e7e6 b7a8=q e8e7 a8b8");
    EXPECT_EQ(games[3].result, "1/2-1/2");
    EXPECT_EQ(joined(games[4].moves), "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 e7e6 b7c8=n");
}

// One field serves both outcomes, because no coordinate text can equal a refusal reason; the loop
// in the test below picks which of the two to compare.
struct SanCase {
    const char *fen;
    const char *san;
    const char *expected;  // coordinate text, or the reason the move is refused
};

TEST(SanMoves, NameExactlyOneLegalMove) {
    const char *const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char *const queens = "1k6/8/8/8/4Q2Q/8/8/K6Q w - - 0 1";  // queens e4, h4 and h1 all reach e1
    const char *const rooks = "4k3/8/8/8/R6R/8/8/R3K3 w - - 0 1";
    const char *const castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char *const promotion = "3r2k1/4P3/8/8/8/8/8/4K3 w - - 0 1";
    // The three refusals differ: "unreadable move" is text that has no SAN form, such as Nf9;
    // "illegal move" is well formed but matches no legal move, such as O-O in the start position;
    // "ambiguous move" matches more than one. In the queens position Qhe1 fits h4 and h1, and Q4e1
    // fits e4 and h4, so only Qh4e1 with both file and rank singles out the queen on h4. Kg1 is
    // refused where O-O is legal, so castling has to be written as castling.
    const SanCase cases[] = {
        {start, "e4", "e2e4"},
        {start, "Nf3", "g1f3"},
        {start, "Nf3+", "g1f3"},
        {start, "Nf3!?", "g1f3"},
        {start, "Ke2", "illegal move"},
        {start, "e5", "illegal move"},
        {start, "Nf9", "unreadable move"},
        {start, "Zf3", "unreadable move"},
        {start, "", "unreadable move"},
        {start, "O-O", "illegal move"},
        {start, "e2e4", "e2e4"},
        {start, "Ng1f3", "g1f3"},
        {start, "f3e4", "illegal move"},  // long forms
        // Disambiguation by file, by rank and by both.
        {rooks, "Rd4", "ambiguous move"},
        {rooks, "Rad4", "a4d4"},
        {rooks, "Rhd4", "h4d4"},
        {rooks, "Ra2", "ambiguous move"},
        {rooks, "R1a2", "a1a2"},
        {rooks, "R4a2", "a4a2"},
        {queens, "Qe1", "ambiguous move"},
        {queens, "Qhe1", "ambiguous move"},
        {queens, "Q4e1", "ambiguous move"},
        {queens, "Qh4e1", "h4e1"},
        {queens, "Qee1", "e4e1"},
        {queens, "Q1e1", "h1e1"},
        {queens, "Qh4xe1", "h4e1"},
        // Castling in letters or digits, with a check sign.
        {castles, "O-O", "e1g1"},
        {castles, "0-0", "e1g1"},
        {castles, "O-O-O", "e1c1"},
        {castles, "0-0-0+", "e1c1"},
        {castles, "Kg1", "illegal move"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K1r1 w Qkq - 0 1", "O-O", "illegal move"},
        // Promotions with and without '=', captures, and a promotion left out.
        {promotion, "e8=Q", "e7e8=q"},
        {promotion, "e8Q", "e7e8=q"},
        {promotion, "e8=q", "e7e8=q"},
        {promotion, "e8=N+", "e7e8=n"},
        {promotion, "exd8=R", "e7d8=r"},
        {promotion, "exd8B", "e7d8=b"},
        {promotion, "e8", "illegal move"},
        {promotion, "e8=K", "unreadable move"},
        {promotion, "d8=Q", "illegal move"},
        // En passant, and a pawn capture that must name its file.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
        {"4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", "d3", "illegal move"},
        {"4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", "exd3", "e2d3"},
    };
    for (const SanCase &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " / " + c.san);
        // A null return means that the FEN was accepted. The moves are generated after the
        // position is set and before the lookup, so that the SAN is matched in this position and
        // not in the previous case's.
        ASSERT_EQ(set_position_from_fen(c.fen), nullptr);
        generate_moves();
        std::string error;
        Move m = find_san_move(c.san, &error);
        // A move of 0 means that none was found, and only then is error compared. Wrapping
        // format_move's result in a string gives both branches the same type.
        EXPECT_EQ(m == 0 ? error : std::string(format_move(m)), c.expected);
    }
}

TEST(SanMoves, APinnedPieceNeedsNoDisambiguation) {
    // After 3. d3 the bishop on b4 pins the knight on c3 to the king on e1, so Ne2 can only mean
    // the knight on g1. A matcher that counted moves without testing legality would call Ne2
    // ambiguous and accept Nce2.
    std::vector<PgnGame> games =
        read_games("1. e4 e5 2. Nc3 Bb4 3. d3 Nf6 4. Ne2 *\n1. e4 e5 2. Nc3 Bb4 3. d3 Nf6 4. Nce2 *\n");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].error, "");
    EXPECT_EQ(games[0].moves.back(), "g1e2");
    EXPECT_EQ(games[1].error, "illegal move");
    EXPECT_EQ(games[1].offending_text, "Nce2");
}

// line is the line of the fault itself, which can lie below the line where the game starts.
struct BadGameCase {
    const char *pgn;
    const char *error;
    const char *offending_text;
    int line;
};

TEST(PgnReader, ReportsTheFirstFaultOfABadGame) {
    const BadGameCase cases[] = {
        {"1. e4 e5 2. Ke3 Nc6 3. Nf9 *", "illegal move", "Ke3", 1},
        {"1. e4 e5\n2. Nf9 Nc6 *", "unreadable move", "Nf9", 2},
        {"1. d4 a6 2. Nf3 a5 3. Nd2 *", "ambiguous move", "Nd2", 1},
        {"1. e4\n{ a comment that never ends", "unterminated comment", "{", 2},
        {"1. e4 (1. d4 d5\n2. c4 *", "unterminated variation", "(", 1},
        {"[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n[SetUp \"1\"]\n\n1. O-O *", "set-up position",
         "4k3/8/8/8/8/8/8/4K2R w K - 0 1", 1},
        {"[Variant \"chess960\"]\n\n1. e4 *", "not standard chess", "chess960", 1},
        {"1. e4 -- 2. d4 *", "null move", "--", 1},
        {"1. e4 e5 2. Nf3 ) Nc6 *", "unreadable text", ")", 1},
        {"1. e4 e5 2. Nf3 $ Nc6 *", "unreadable text", "$", 1},
        {"[Event \"no end\n1. e4 *", "unreadable tag", "[Event \"no end", 1},
        {"1. e4 12e5 *", "unreadable move", "12e5", 1},
    };
    for (const BadGameCase &c : cases) {
        SCOPED_TRACE(c.pgn);
        std::vector<PgnGame> games = read_games(c.pgn);
        // A fault must not split the text into two games; the check also guards the access to
        // games[0] below.
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].error, c.error);
        EXPECT_EQ(games[0].offending_text, c.offending_text);
        EXPECT_EQ(games[0].error_line, c.line);
    }
}

TEST(PgnReader, GoesOnWithTheNextGameAfterABadOne) {
    // A set-up position as the start position is fine; the second game has an illegal move;
    // the third game follows a variation left open, and the fourth begins without tags.
    std::vector<PgnGame> games = read_games(
        "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\n\n1. e4 e5 1-0\n\n"
        "[Event \"bad\"]\n\n1. e4 e5 2. Bb6 Nc6 3. Bc4 *\n\n"
        "[Event \"open variation\"]\n\n1. d4 (1. e4\n\n"
        "[Event \"good\"]\n\n1. c4 e5 *\n"
        "1. Nf3 d5\n");
    ASSERT_EQ(games.size(), 5u);
    EXPECT_EQ(games[0].error, "");
    EXPECT_EQ(joined(games[0].moves), "e2e4 e7e5");
    EXPECT_EQ(games[1].error, "illegal move");
    EXPECT_EQ(games[1].offending_text, "Bb6");
    EXPECT_EQ(games[1].error_line, 7);
    // The Event tag that follows ends the open variation; otherwise the good game would be lost
    // inside it.
    EXPECT_EQ(games[2].error, "unterminated variation");
    EXPECT_EQ(games[3].error, "");
    // Bad games are counted too, so a number still gives the game's place in the input.
    EXPECT_EQ(games[3].number, 4);
    EXPECT_EQ(joined(games[3].moves), "c2c4 e7e5");
    EXPECT_EQ(games[4].error, "");
    // The text ends without a result, which leaves the field empty but is no error.
    EXPECT_EQ(games[4].result, "");
    EXPECT_EQ(joined(games[4].moves), "g1f3 d7d5");
}

TEST(PgnReader, NeverFailsOnHostileText) {
    // The long runs of one character would exhaust the stack of a reader that recursed once per
    // parenthesis, or overflow a number built from the digits. The text with NUL bytes is given
    // its length, because a string built from the pointer alone would stop at the first NUL and be
    // empty.
    std::vector<std::string> texts = {
        std::string(100000, '('),
        std::string(100000, ')'),
        std::string(100000, '{'),
        std::string(100000, '['),
        std::string(100000, '1') + ".",
        "1." + std::string(100000, '.'),
        std::string(5000, '1') + "." + "e4",
        [] {
            // Twenty thousand move numbers without a single move between them.
            std::string s;
            for (int i = 0; i < 20000; ++i) s += "1. ";
            return s;
        }(),
        std::string("\0\0\0 1. e4 \0", 12),
        "\xEF\xBB\xBF"
        "1. e4 e5 *",
        "[A \"\\",
        "[",
        "$",
        "1-0 0-1 * 1/2-1/2",
    };
    // The seed is fixed, so a failing text comes back on the next run.
    std::mt19937 random(99);
    for (int i = 0; i < 30; ++i) {
        std::string garbage;
        const char alphabet[] = "[]{}();$%\"\\.-+#!?=xOo0123456789abcdefghKQRBNP \n\r\t";
        // Odd rounds draw from all byte values, even rounds from characters that occur in PGN,
        // which get further into the parser. The size less one keeps the terminating NUL of the
        // alphabet out of the draw.
        for (int k = 0; k < 3000; ++k)
            garbage += (i % 2) ? static_cast<char>(random() & 0xff) : alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(garbage);
    }
    for (const std::string &text : texts) {
        for (const PgnGame &g : read_games(text)) {
            // Whatever was read, the moves kept are the engine's own move text of a legal replay.
            ASSERT_EQ(set_position_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), nullptr);
            generate_moves();
            for (const std::string &m : g.moves) {
                // parse_move_text gives an index into move_stack, negative if the text names no
                // generated move, so generate_moves has to run before each lookup.
                std::int32_t index = parse_move_text(m.c_str());
                ASSERT_GE(index, 0) << m;
                ASSERT_EQ(format_move(move_stack[index].move), m);
                ASSERT_TRUE(make_move(move_stack[index].move)) << m;
                // Setting search_ply back to 0 makes the position just reached the root again
                // before its moves are generated, so the length of the game does not add up as
                // search depth.
                search_ply = 0;
                generate_moves();
            }
        }
    }
    // A byte order mark before the first move must not cost the game. The literal is split after
    // the mark because a hex escape takes in all hex digits that follow, and the 1 of "1. e4"
    // would become part of it.
    EXPECT_EQ(joined(read_games("\xEF\xBB\xBF"
                                "1. e4 e5 *")[0]
                         .moves),
              "e2e4 e7e5");
}

// The pocketknight-book command, run in a temporary directory.
class BookCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pk-builder-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
        // writable buffer. A fatal failure in SetUp keeps the test body from running without a
        // directory.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }

    void TearDown() override {
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    // Writes a file of the temporary directory and returns its path.
    std::string write(const std::string &name, const std::string &text) const {
        std::string path = directory_ + "/" + name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the builder runs. Binary mode keeps carriage returns and random bytes as they
        // are.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Returns the content of a file of the temporary directory.
    std::string read(const std::string &name) const {
        std::ifstream in(directory_ + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs the builder with args (run from the temporary directory); returns its exit status.
    int run(const std::string &args) {
        // Running from inside the directory lets the tests use bare file names, which the
        // builder's messages repeat without a path. The arguments are pasted in unquoted, so a
        // test can also pass a shell redirection such as "- < games.pgn".
        std::string command = "cd '" + directory_ + "' && " +
                              child_command(POCKETKNIGHT_BINARY_DIR "/pocketknight-book") + " " + args +
                              " >out.txt 2>err.txt";
        int status = std::system(command.c_str());
        // These hold the output of the latest run only; a test must check them before it calls run
        // again.
        out_ = read("out.txt");
        err_ = read("err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string directory_, out_, err_;
};

TEST_F(BookCommand, WritesTheLegalGamesAndReportsTheOthers) {
    write("games.pgn",
          "[Event \"one\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n"
          "[Event \"two\"]\n\n1. d4 d5\n2. Ke3 Nf6 0-1\n\n"
          "[Event \"three\"]\n\n1. c4 {English} e5 (1... c5) 2. g3 *\n");
    EXPECT_EQ(run("--plies 4 games.pgn"), 0);
    EXPECT_EQ(out_, "e2e4 e7e5 g1f3 b8c6 \nc2c4 e7e5 g2g3 \n");
    EXPECT_EQ(err_,
              "pocketknight-book: games.pgn: game 2 (line 8): illegal move \"Ke3\"; skipped\n"
              "pocketknight-book: 3 games read, 1 skipped, 2 book lines written\n");

    EXPECT_EQ(run("games.pgn"), 0);  // 16 plies by default: game one has only 6
    EXPECT_EQ(out_, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 \nc2c4 e7e5 g2g3 \n");

    EXPECT_EQ(run("- < games.pgn"), 0);
    EXPECT_NE(err_.find("pocketknight-book: (standard input): game 2 (line 8)"), std::string::npos) << err_;
}

TEST_F(BookCommand, ReadsThePgnColumnOfATable) {
    write("openings.tsv",
          "eco\tname\tpgn\tuci\r\n"
          "C20\tKing's Pawn Game\t1. e4 e5\te2e4 e7e5\r\n"
          "C20\tBroken\t1. e4 e5 2. Ke3\t?\r\n"
          "D00\tQueen's Pawn Game\t1. d4 d5 2. Bf4\td2d4 d7d5 c1f4\r\n"
          "X00\tShort row\r\n");
    write("games.pgn", "1. Nf3 d5 *\n");
    // The --tsv option covers only the file named after it: games.pgn is still read as PGN, and
    // the output follows the order of the arguments. Four rows and one game make the five games
    // read.
    EXPECT_EQ(run("--tsv openings.tsv games.pgn"), 0);
    EXPECT_EQ(out_, "e2e4 e7e5 \nd2d4 d7d5 c1f4 \ng1f3 d7d5 \n");
    EXPECT_EQ(err_,
              "pocketknight-book: openings.tsv: row 2 (line 3): illegal move \"Ke3\"; skipped\n"
              "pocketknight-book: openings.tsv: row 4 (line 5): no pgn field; skipped\n"
              "pocketknight-book: 5 games read, 2 skipped, 3 book lines written\n");

    write("nocolumn.tsv", "eco\tname\tmoves\nA00\tx\t1. e4\n");
    // Without the column nothing in the file can be used, so this is a failure of the run and not
    // a skipped game.
    EXPECT_EQ(run("--tsv nocolumn.tsv"), 1);
    EXPECT_EQ(out_, "");
    EXPECT_NE(err_.find("nocolumn.tsv: no pgn column in the first line"), std::string::npos) << err_;
}

TEST_F(BookCommand, CutsLinesAtRareMoves) {
    // After 1.e4 nine lines go on with e5 and one with a6; 1.g4 is one line in eleven.
    std::string pgn;
    for (int i = 0; i < 9; ++i) pgn += "1. e4 e5 2. Nf3 *\n";
    pgn += "1. e4 a6 2. d4 *\n1. g4 d5 *\n";
    write("games.pgn", pgn);
    std::string nine_lines;
    for (int i = 0; i < 9; ++i) nine_lines += "e2e4 e7e5 \n";
    EXPECT_EQ(run("--min-share 11 --plies 2 games.pgn"), 0);
    EXPECT_EQ(out_, nine_lines + "e2e4 \n");  // cut at a6 (one line in ten); g4 (one in eleven) leaves nothing
    // The share is taken among the lines that reach the same point, not among all of them: a6 is
    // one of the ten lines after e4, exactly 10 percent, but only 9.09 percent of all eleven.
    // Measured against the whole it would be cut here, as g4 is.
    EXPECT_EQ(run("--min-share 10 --plies 2 games.pgn"), 0);
    EXPECT_EQ(out_, nine_lines + "e2e4 a7a6 \n");  // exactly ten percent is kept

    EXPECT_EQ(run("--min-share 9 --plies 2 games.pgn"), 0);  // one in eleven is 9.09 percent
    EXPECT_NE(out_.find("g2g4 d7d5 \n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("e2e4 a7a6 \n"), std::string::npos) << out_;
}

struct UsageCase {
    const char *args;
    int status;
    const char *message;  // found in standard error, or standard output for --help
};

TEST_F(BookCommand, RefusesBadUsageAndMissingFiles) {
    write("games.pgn", "1. e4 *\n");
    // Status 2 stands for wrong usage and 1 for a file that cannot be read. The values 0, 27 and
    // 101 lie just outside their ranges. The value nan needs a case of its own: comparisons with
    // it are false, so a check that only rejects numbers below 0 or above 100 would let it
    // through.
    const UsageCase cases[] = {
        {"", 2, "Usage: pocketknight-book"},
        {"--help", 0, "Usage: pocketknight-book"},
        {"--plies 0 games.pgn", 2, "--plies takes a whole number from 1 to 26, not \"0\""},
        {"--plies 27 games.pgn", 2, "--plies takes a whole number from 1 to 26"},
        {"--plies 5x games.pgn", 2, "--plies takes a whole number from 1 to 26"},
        {"--plies", 2, "--plies needs a value"},
        {"--min-share 101 games.pgn", 2, "--min-share takes a percentage from 0 to 100"},
        {"--min-share nan games.pgn", 2, "--min-share takes a percentage from 0 to 100"},
        {"--frobnicate games.pgn", 2, "unknown option --frobnicate"},
        {"missing.pgn games.pgn", 1, "cannot read missing.pgn"},
        {"--tsv missing.tsv", 1, "cannot read missing.tsv"},
    };
    for (const UsageCase &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args), c.status);
        // Turning args into a string compares the text and not the pointers. Both branches are
        // members, so the reference binds to the chosen one without a copy.
        const std::string &where = std::string(c.args) == "--help" ? out_ : err_;
        EXPECT_NE(where.find(c.message), std::string::npos) << where;
    }
    // One unreadable file makes the status 1, but the remaining files are still processed.
    EXPECT_EQ(run("missing.pgn games.pgn"), 1);
    EXPECT_EQ(out_, "e2e4 \n");  // the readable file still gives its lines
}

TEST_F(BookCommand, SurvivesBinaryInput) {
    std::mt19937 random(7);
    std::string garbage;
    for (int i = 0; i < 200000; ++i) garbage += static_cast<char>(random() & 0xff);
    write("garbage.pgn", garbage);
    // The valid first line gets the random bytes past the column check and into the row reader.
    write("garbage.tsv", "pgn\n" + garbage);
    EXPECT_EQ(run("garbage.pgn --tsv garbage.tsv"), 0);
    // The closing summary shows that the builder got through both files instead of stopping early.
    EXPECT_NE(err_.find("games read"), std::string::npos);
}

TEST(ShippedBook, HoldsOnlyLegalLinesInTheProbesForm) {
    // Binary mode keeps a carriage return visible, and the check for a final blank then rejects
    // it.
    std::ifstream in(POCKETKNIGHT_SOURCE_DIR "/data/book.txt", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        SCOPED_TRACE("line " + std::to_string(lines) + ": " + line);
        // This comes before the check of the last character, since back() on an empty string is
        // undefined.
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), ' ');
        ASSERT_LE(line.size(), 254u);
        // Each book line is a game from the start position, so the board is set anew before the
        // replay.
        ASSERT_EQ(set_position_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), nullptr);
        generate_moves();
        std::istringstream words(line);
        std::string word, rebuilt;
        int plies = 0;
        while (words >> word) {
            std::int32_t index = parse_move_text(word.c_str());
            ASSERT_GE(index, 0) << word;
            // The text must be exactly what format_move writes, not just something that
            // parse_move_text accepts.
            ASSERT_EQ(format_move(move_stack[index].move), word);
            ASSERT_TRUE(make_move(move_stack[index].move)) << word;
            search_ply = 0;
            generate_moves();
            rebuilt += word + " ";
            ++plies;
        }
        // The stream skips blanks of any number and kind, so only the rebuilt line can reveal a
        // double blank or a tab.
        ASSERT_EQ(rebuilt, line);  // exactly one blank after each move
        // The same limit as the largest value that --plies takes.
        ASSERT_LE(plies, 26);
    }
    // An empty file would pass the loop without a single check.
    EXPECT_GT(lines, 0);
}

}  // namespace
