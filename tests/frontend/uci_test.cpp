// The UCI front end through scripted lines: the handshake and options, positions and their
// errors, the search reports against the console's thinking table, the limits of go under a
// clock the test controls, stop and ponderhit during a search, the book, and bad input.
#include <algorithm>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/gameend.h"
#include "fake_clock.h"
#include "search/driver.h"
#include "uci_session.h"

namespace {

const char *const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// A clock step past any budget, yet small enough that two steps stay within the tick's signed wrap.
constexpr std::uint32_t kJump = 50000000;

// One thinking line, from either front end: depth, nodes, score in UCI words, PV in UCI form.
struct Iteration {
    int depth;
    long long nodes;
    std::string score;
    std::string pv;
    bool operator==(const Iteration &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Iteration &i) {
    return out << "depth " << i.depth << " nodes " << i.nodes << " score " << i.score << " pv " << i.pv;
}

// Returns the console's score as UCI words: cp, or mate in moves for the mate scores.
std::string uci_score(int score) {
    if (score > 9000) return "mate " + std::to_string((10000 - score + 1) / 2);
    if (score < -9000) return "mate -" + std::to_string((10000 + score) / 2);
    return "cp " + std::to_string(score);
}

// Returns the console's thinking table in output as iterations.
std::vector<Iteration> console_iterations(const std::string &output) {
    std::vector<Iteration> found;
    static const std::regex row(R"(^ *(\d+)  +(\d+)  +(-?\d+) ((?: \S+)*)$)");
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        std::string pv = std::regex_replace(m[4].str(), std::regex("="), "");
        found.push_back(
            {std::stoi(m[1]), std::stoll(m[2]), uci_score(std::stoi(m[3])), pv.empty() ? "" : pv.substr(1)});
    }
    return found;
}

// Returns the info lines of finished iterations in output as iterations, checking the fields
// every such line must carry (the progress lines of a search under way carry no score).
std::vector<Iteration> uci_iterations(const std::string &output) {
    std::vector<Iteration> found;
    static const std::regex row(
        R"(^info depth (\d+) score ((?:cp|mate) -?\d+) nodes (\d+) nps (\d+) time (\d+) pv((?: [a-h][1-8][a-h][1-8][nbrq]?)*)$)");
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("info depth", 0) != 0 || line.find(" score ") == std::string::npos) continue;
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, row)) << line;
        if (m.empty()) continue;
        std::string pv = m[6].str();
        found.push_back({std::stoi(m[1]), std::stoll(m[3]), m[2].str(), pv.empty() ? "" : pv.substr(1)});
    }
    return found;
}

using UciHandshake = UciSession;

TEST_F(UciHandshake, UciNamesTheEngineAndItsOptions) {
    EXPECT_EQ(send("uci"),
              "id name pocketknight 1.0.0\n"
              "id author the pocketknight developers\n"
              "option name OwnBook type check default true\n"
              "option name Ponder type check default false\n"
              "option name UCI_AnalyseMode type check default false\n"
              "option name BookFile type string default " +
                  book_dir_ + "book.txt\n" +
                  "option name Move Overhead type spin default 30 min 0 max 5000\n"
                  "option name MultiPV type spin default 1 min 1 max 8\n"
                  "option name UCI_LimitStrength type check default false\n"
                  "option name UCI_Elo type spin default 1800 min 600 max 1800\n"
                  "option name Skill Level type spin default 20 min 0 max 20\n"
                  "option name Level Seed type spin default 0 min 0 max 2147483647\n"
                  "uciok\n");
    EXPECT_EQ(send("isready"), "readyok\n");
    EXPECT_EQ(send("ucinewgame\nisready"), "readyok\n");
}

TEST_F(UciHandshake, OptionsAreSetAndBadOnesReported) {
    struct Case {
        const char *line;
        const char *reply;
    } cases[] = {
        {"setoption name OwnBook value false", ""},
        {"setoption name ownbook value TRUE", ""},  // names and check values in any case
        {"setoption name Move Overhead value 100", ""},
        {"setoption name Move  Overhead value 0", ""},
        {"setoption name Move Overhead value 99999",
         "info string Move Overhead set to 5000, the nearest of 0 to 5000\n"},
        {"setoption name Move Overhead value -3", "info string Move Overhead set to 0, the nearest of 0 to 5000\n"},
        {"setoption name Move Overhead value soon",
         "info string Move Overhead takes a number of milliseconds, not 'soon'\n"},
        {"setoption name OwnBook value maybe", "info string OwnBook takes true or false, not 'maybe'\n"},
        {"setoption name OwnBook", "info string OwnBook takes true or false, not ''\n"},
        {"setoption name Ponder value true", ""},
        {"setoption name Ponder value false", ""},
        {"setoption name Ponder value 1", "info string Ponder takes true or false, not '1'\n"},
        {"setoption name UCI_AnalyseMode value true", ""},
        {"setoption name uci_analysemode value False", ""},
        {"setoption name UCI_AnalyseMode value on", "info string UCI_AnalyseMode takes true or false, not 'on'\n"},
        {"setoption name Hash value 64", "info string unknown option: Hash\n"},
        {"setoption name Clear Hash", "info string unknown option: Clear Hash\n"},
        {"setoption OwnBook true", "info string setoption needs: name NAME [value VALUE]\n"},
        {"setoption", "info string setoption needs: name NAME [value VALUE]\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(send(c.line), c.reply) << c.line;
}

TEST_F(UciHandshake, BadInputGetsAMessageAndTheEngineGoesOn) {
    struct Case {
        std::string line;
        std::string reply;
    } cases[] = {
        {"", ""},
        {"   \t ", ""},
        {"stop", ""},
        {"ponderhit", ""},
        {"debug on", ""},
        {"xboard", "info string unknown command: xboard\n"},
        {"  Uci", "info string unknown command: Uci\n"},
        {std::string(100000, 'x'), "info string unknown command: " + std::string(64, 'x') + "\n"},
        {"position", "info string position needs startpos or fen, not ''; position refused\n"},
        {"position startpos e2e4", "info string position: expected moves, not 'e2e4'; position refused\n"},
        {"position somewhere", "info string position needs startpos or fen, not 'somewhere'; position refused\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(send(c.line), c.reply) << c.line.substr(0, 80);
    EXPECT_EQ(send("isready"), "readyok\n");
}

using UciPosition = UciSession;

TEST_F(UciPosition, MovesInUciFormArePlayedFromEitherStart) {
    send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1");
    EXPECT_STREQ(position_to_fen(), "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 1");
    EXPECT_EQ(game_ply, 7);

    // A promotion names its piece; an en-passant capture is a plain pawn move.
    EXPECT_EQ(send("position fen 4k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6 e8f7 b7b8n"), "");
    EXPECT_STREQ(position_to_fen(), "1N6/5k2/3P4/8/8/8/8/4K3 b - - 0 1");

    // The move-number fields may be left off.
    EXPECT_EQ(send("position fen 4k3/8/8/8/8/8/8/4K2R w K -"), "");
    EXPECT_STREQ(position_to_fen(), "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
}

TEST_F(UciPosition, APlacementAloneIsCompletedAndSaidSoAndAnyMoveNumberIsRead) {
    struct Case {
        const char *line;
        const char *reply;
        const char *fen;  // the position afterwards
    } cases[] = {
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR moves e2e4",
         "info string a placement-only FEN, taken as rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/R3K2R",
         "info string a placement-only FEN, taken as 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1\n",
         "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R b K - 12 4294967296", "", "4k3/8/8/8/8/8/8/4K2R b K - 12 1"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 99999999999999999999999 moves e1g1", "",
         "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.line), c.reply) << c.line;
        EXPECT_STREQ(position_to_fen(), c.fen) << c.line;
        EXPECT_TRUE(is_legal(best_move(send("go depth 1")))) << c.line;
    }
    // With White to move the black king would stand in check: impossible, still refused.
    EXPECT_EQ(send("position fen 4k3/4R3/8/8/8/8/8/4K3"),
              "info string bad FEN: position: the side not to move is in check; position refused\n");
}

TEST_F(UciPosition, ABadFenIsNamedAndRefused) {
    struct Case {
        const char *fen;
        const char *names;  // what the message must say
    } cases[] = {
        {"this is not a position", "board field"},
        {"", "fields"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 7", "fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "more than 8 ranks"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "side field: 'x'"},
        {"4k3/8/8/8/8/8/8/4K3 w KQx - 0 1", "castling field: 'KQx'"},
        {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "en-passant field: 'e9'"},
        {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "half-move clock field"},
        // Impossible positions: no search may start from them.
        {"8/8/8/8/8/8/8/8 w - - 0 1", "white has no king"},
        {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "white has more than one king"},
        {"4k3/8/8/8/8/8/8/4K2P w - - 0 1", "a pawn stands on the first or last rank"},
        {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "the side not to move is in check"},
    };
    for (const Case &c : cases) {
        send("position startpos moves d2d4");
        std::string before = position_to_fen();
        std::string reply = send(std::string("position fen ") + c.fen + " moves e7e5");
        EXPECT_EQ(reply.rfind("info string bad FEN: ", 0), 0u) << c.fen << "\n" << reply;
        EXPECT_NE(reply.find(c.names), std::string::npos) << reply;
        EXPECT_NE(reply.find("; position refused\n"), std::string::npos) << reply;
        EXPECT_EQ(lines_starting(reply, "info").size(), 1u) << reply;  // the moves after it are not tried
        EXPECT_EQ(position_to_fen(), before) << c.fen;
        EXPECT_EQ(game_ply, 1) << c.fen;
        EXPECT_EQ(best_move(send("go depth 1")), "0000") << c.fen;  // no move of the game before it
    }
    // Longer than any position: refused before the reader sees it.
    std::string reply = send("position fen " + std::string(300, '8'));
    EXPECT_EQ(reply, "info string bad FEN: longer than any position; position refused\n");
}

TEST_F(UciPosition, AnUnplayableMoveRefusesThePosition) {
    struct Case {
        const char *start;  // the position's start, and the moves up to the bad one
        const char *bad;
        const char *reason;
    } cases[] = {
        {"startpos moves e2e4 e7e5 e1e2 e8e7", "e2e4", "unreadable or impossible"},  // no piece there now
        {"startpos moves e2e4 e7e5 g1f3", "e8e6", "unreadable or impossible"},       // not how a king moves
        {"startpos moves e2e4 e7e5", "e1g1", "illegal"},                             // castling through pieces
        {"fen 4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1 moves", "e2c3", "illegal"},          // a pinned knight
        {"fen 4k3/8/8/8/8/8/8/4K2r w - - 0 1 moves", "e1f1", "illegal"},             // into check
        {"startpos moves e2e4 e7e5", "E2E4", "unreadable or impossible"},
        {"startpos moves e2e4 e7e5", "g1f3x", "unreadable or impossible"},
        {"startpos moves e2e4 e7e5", "e2e4e5", "unreadable or impossible"},
        {"startpos moves e2e4 e7e5", "0000", "unreadable or impossible"},
        {"startpos moves", "e2", "unreadable or impossible"},
        {"fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves", "b7b8", "unreadable or impossible"},  // names no piece
        {"fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves", "b7b8k", "unreadable or impossible"},
        {"fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves", "e1e2q", "unreadable or impossible"},
    };
    for (const Case &c : cases) {
        std::string line = std::string("position ") + c.start + " " + c.bad + " d2d4";
        EXPECT_EQ(send(line), std::string("info string ") + c.reason + " move '" + c.bad + "'; position refused\n")
            << line;
        EXPECT_EQ(best_move(send("go depth 1")), "0000") << line;
    }
}

TEST_F(UciPosition, AfterARefusedPositionGoGivesTheNullMoveUntilAPositionIsAccepted) {
    // The side not to move is in check: a client that sent it must not get a move of the game before.
    send("setoption name OwnBook value false\nposition startpos moves g2g4");
    const std::string refused =
        "info string go: the last position was refused; no move until a position is accepted\n"
        "bestmove 0000\n";
    EXPECT_EQ(send("position fen 6k1/8/8/8/8/8/r7/1r4K1 b - - 0 1"),
              "info string bad FEN: position: the side not to move is in check; position refused\n");
    for (const char *go : {"go depth 3", "go infinite", "go wtime 1000 btime 1000", "go ponder", "go"})
        EXPECT_EQ(send(go), refused) << go;
    EXPECT_EQ(send("ucinewgame\ngo depth 1"), refused);  // a new game is no position yet
    for (const char *accepted :
         {"position startpos", "position fen 6k1/8/8/8/8/8/r7/6K1 b - - 0 1", "position startpos moves e2e4"}) {
        send("position startpos moves e2e5");
        std::string out = send(std::string(accepted) + "\ngo depth 2");
        EXPECT_EQ(uci_iterations(out).size(), 2u) << accepted << "\n" << out;
        EXPECT_TRUE(is_legal(best_move(out))) << accepted << "\n" << out;
    }
}

TEST_F(UciPosition, AGameLongerThanTheRecordKeepsItsLatestPositionAndGetsALegalMove) {
    // 1600 half-moves of knights going back and forth, then one pawn move: the record holds 1023.
    std::string moves;
    for (int i = 0; i < 400; ++i) moves += " g1f3 g8f6 f3g1 f6g8";
    std::string reply = send("position startpos moves" + moves + " e2e4");
    EXPECT_EQ(reply, "info string a long game: only its latest 256 half-moves are recorded\n");
    EXPECT_STREQ(position_to_fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_LT(game_ply, GAME_HISTORY_CAPACITY - 2 * PLY_CAPACITY);
    std::string move = best_move(send("go depth 3"));
    EXPECT_TRUE(is_legal(move)) << move;

    // The repetitions kept in the record still count: the shuffle is a draw below the root.
    send("position startpos moves" + moves);
    EXPECT_GE(count_repetitions(), 2);
}

using UciSearch = UciSession;

// The UCI program and the console loop must search the same tree: for the same game and depth,
// the same iterations (depth, nodes, score, principal variation) and the same move.
TEST_F(UciSearch, InfoLinesAndTheMoveAreTheConsolesThinkingTable) {
    struct Case {
        const char *moves;
        int depth;
    } cases[] = {
        {"", 5},
        {"e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6", 5},
        {"e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 f3g5", 4},
        {"f2f3 e7e5 g2g4", 4},                      // black mates in one
        {"f2f3 e7e5 g2g4 a7a6", 3},                 // white is mated in one
        {"d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5", 5},  //
    };
    for (const Case &c : cases) {
        // The console: the moves, then the engine plays the side to move at that depth.
        std::string script = "sd " + std::to_string(c.depth) + "\n";
        std::istringstream moves(c.moves);
        for (std::string m; moves >> m;) script += m + "\n";
        ScriptHost console(script + "on\n");
        console.run();
        active_host = &host_.record;
        std::string table = console.output();
        auto at = table.rfind("Computer's move: ");
        ASSERT_NE(at, std::string::npos) << table;
        std::string console_move = table.substr(at + 17, table.find('\n', at) - at - 17);
        console_move.erase(std::remove(console_move.begin(), console_move.end(), '='), console_move.end());

        uci_begin();
        std::string out = send(std::string("setoption name OwnBook value false\nposition startpos moves ") + c.moves +
                               "\ngo depth " + std::to_string(c.depth));
        auto expected = console_iterations(table);
        ASSERT_FALSE(expected.empty()) << table;
        EXPECT_EQ(uci_iterations(out), expected) << c.moves << "\n" << out << table;
        EXPECT_EQ(best_move(out), console_move) << c.moves;
        // The same search again gives the same lines: nothing leaks from one search into the next,
        // nor from searches of several lines or at a level once the options are back.
        EXPECT_EQ(uci_iterations(send("go depth " + std::to_string(c.depth))), expected) << c.moves;
        send(
            "setoption name MultiPV value 3\nsetoption name Skill Level value 3\ngo depth 2\n"
            "setoption name MultiPV value 1\nsetoption name Skill Level value 20");
        EXPECT_EQ(uci_iterations(send("go depth " + std::to_string(c.depth))), expected) << c.moves;
    }
}

TEST_F(UciSearch, MateScoresCountMovesAndPromotionsNameThePiece) {
    struct Case {
        const char *fen;
        int depth;
        const char *last_score;
        const char *move;
    } cases[] = {
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3, "mate 1", "a1a8"},
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", 3, "mate -1", "h8g8"},
        {"8/4P3/8/8/8/8/k7/7K w - - 0 1", 1, nullptr, "e7e8q"},
        {"8/8/8/8/8/8/kp6/7K b - - 0 1", 1, nullptr, "b2b1q"},
    };
    for (const Case &c : cases) {
        std::string out = send(std::string("position fen ") + c.fen + "\ngo depth " + std::to_string(c.depth));
        auto iterations = uci_iterations(out);
        ASSERT_FALSE(iterations.empty()) << out;
        if (c.last_score != nullptr) {
            EXPECT_EQ(iterations.back().score, c.last_score) << out;
        }
        EXPECT_EQ(best_move(out), c.move) << out;
        EXPECT_EQ(iterations.back().pv.substr(0, std::string(c.move).size()), c.move) << out;
    }
}

TEST_F(UciSearch, WithNoLegalMoveTheMoveIsNull) {
    struct Case {
        const char *position;
        const char *reply;
    } cases[] = {
        {"startpos moves f2f3 e7e5 g2g4 d8h4", "info depth 0 score mate 0\nbestmove 0000\n"},
        {"fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0\nbestmove 0000\n"},
    };
    for (const Case &c : cases) {
        send(std::string("position ") + c.position);
        for (const char *go : {"go depth 3", "go infinite", "go wtime 1000 btime 1000", "go ponder"})
            EXPECT_EQ(send(go), c.reply) << c.position << " / " << go;
    }
}

TEST_F(UciSearch, ALongSearchReportsItsProgressAboutOnceASecondAndSearchesTheSameTree) {
    send("setoption name OwnBook value false\nposition startpos moves e2e4 e7e5");
    std::string plain = send("go depth 7");
    // Every clock read adds 5 ms; the stop comes at the 2000th read, some 10 s in.
    std::string out;
    {
        FakeClockScope clock(1000, 5);
        fake_clock::on_read(2000, [] { uci_accept("stop"); });
        out = send("go infinite");
    }
    static const std::regex progress(
        R"(^info depth (\d+)(?: currmove ([a-h][1-8][a-h][1-8][nbrq]?) currmovenumber (\d+))? nodes (\d+) nps (\d+) time (\d+)$)");
    int reports = 0, last_depth = 0, last_time = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("info depth ", 0) != 0) continue;
        std::smatch m;
        if (line.find(" score ") != std::string::npos) {
            last_depth = std::stoi(line.substr(11));
            continue;
        }
        ASSERT_TRUE(std::regex_match(line, m, progress)) << line;
        ++reports;
        int time = std::stoi(m[6]);
        EXPECT_EQ(std::stoi(m[1]), last_depth + 1) << line;  // the iteration under way
        EXPECT_GE(time - last_time, 1000) << line;
        EXPECT_LT(time - last_time, 1100) << line;
        EXPECT_EQ(m[2].matched, time >= 3000) << line;  // the root move from the third second on
        if (m[2].matched) {
            EXPECT_TRUE(is_legal(m[2])) << line;
            EXPECT_GE(std::stoi(m[3]), 1) << line;
            EXPECT_LE(std::stoi(m[3]), ply_first_move[1]) << line;
        }
        last_time = time;
    }
    EXPECT_GE(reports, 8) << out;
    // The lines change nothing: the iterations are those of the same search without them.
    std::vector<Iteration> timed = uci_iterations(out), all = uci_iterations(plain);
    ASSERT_LE(timed.size(), all.size()) << out;
    EXPECT_EQ(timed, std::vector<Iteration>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(timed.size())));
    EXPECT_TRUE(is_legal(best_move(out))) << out;
}

TEST_F(UciSearch, TheMoveComesWithTheReplyItsLineExpects) {
    send("setoption name OwnBook value false");
    const char *const positions[] = {"startpos moves e2e4 e7e5 g1f3",
                                     "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
    static std::uint64_t stop_at;
    for (const char *position : positions) {
        // A finished search: the reply is the second move of the last line.
        send(std::string("position ") + position);
        std::string out = send("go depth 4");
        std::string pv = uci_iterations(out).back().pv;
        EXPECT_EQ(best_move(out) + " " + ponder_move(out), pv.substr(0, pv.find(' ', pv.find(' ') + 1))) << out;

        // Stopped anywhere, in an iteration that has chosen a new move or not yet: the reply is
        // one of that move's line, legal after it.
        for (stop_at = 1; stop_at < 400; stop_at += 13) {
            send(std::string("position ") + position);
            FakeClockScope clock(1000, 0);
            fake_clock::on_read(stop_at, [] { uci_accept("stop"); });
            out = send("go infinite");
            std::string move = best_move(out), reply = ponder_move(out);
            ASSERT_TRUE(is_legal(move)) << out;
            std::vector<Iteration> finished = uci_iterations(out);
            if (!finished.empty() && finished.back().pv.rfind(move + " ", 0) == 0) {
                EXPECT_NE(reply, "") << out;  // the move of a finished line of two moves or more
            }
            if (reply.empty()) continue;
            send(std::string("position ") + position +
                 (std::string(position).find(" moves") == std::string::npos ? " moves " : " ") + move);
            EXPECT_TRUE(is_legal(reply)) << position << " / " << move << " " << reply << " at read " << stop_at;
        }
    }
    // A mate in one has no reply to expect.
    send("position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1");
    EXPECT_EQ(lines_starting(send("go depth 3"), "bestmove "), std::vector<std::string>{"bestmove a1a8"});
}

TEST_F(UciSearch, TheBookAnswersOnlyAGameFromTheStartPosition) {
    // After e2e4 the book gives e7e5 twice and c7c5 once: e7e5 is the reply it expects.
    write_book("e2e4 c7c5\ne2e4 e7e5 g1f3\ne2e4 e7e5 g1f3 b8c6\n");
    write_book("d2d4 d7d5\n", "other.txt");
    struct Case {
        const char *setup;
        const char *reply;  // the whole reply of a go on the clock: one info line, then the move and its expected reply
    } cases[] = {
        {"position startpos", "info score cp 0 pv e2e4 e7e5 string book move\nbestmove e2e4 ponder e7e5\n"},
        {"position startpos moves e2e4 e7e5",
         "info score cp 0 pv g1f3 b8c6 string book move\nbestmove g1f3 ponder b8c6\n"},
        {"setoption name BookFile value OTHER\nposition startpos",
         "info score cp 0 pv d2d4 d7d5 string book move\nbestmove d2d4 ponder d7d5\n"},
        {"setoption name BookFile value OTHER\nposition startpos moves d2d4",  // the book has no reply after it
         "info score cp 0 pv d7d5 string book move\nbestmove d7d5\n"},
        {"setoption name BookFile value <default>\nposition startpos",
         "info score cp 0 pv e2e4 e7e5 string book move\nbestmove e2e4 ponder e7e5\n"},
        {"setoption name OwnBook value false\nposition startpos", nullptr},
        {"position fen START", nullptr},  // the start position set up from FEN: no book
        {"position fen START moves e2e4 e7e5", nullptr},
        {"position startpos moves d2d4", nullptr},  // out of the book: a search
    };
    for (const Case &c : cases) {
        std::string setup = std::regex_replace(c.setup, std::regex("OTHER"), book_dir_ + "other.txt");
        setup = std::regex_replace(setup, std::regex("START"), kStartFen);
        uci_begin();
        send(setup);
        FakeClockScope clock(1000, kJump);  // a search stops at its first poll
        std::string out = send("go wtime 60000 btime 60000");
        if (c.reply != nullptr) {
            EXPECT_EQ(out, c.reply) << c.setup;
        } else {
            EXPECT_EQ(out.find("book move"), std::string::npos) << c.setup << "\n" << out;
            EXPECT_EQ(node_count, 256) << c.setup << "\n" << out;
            EXPECT_TRUE(is_legal(best_move(out))) << out;
        }
    }
}

TEST_F(UciSearch, TheBookAnswersOnlyAMovePlayedOnAClockAndNeverAnalysis) {
    write_book("e2e4 e7e5\nd2d4 d7d5\n");
    // The lines after position startpos, the go last, and whether the book answers that go.
    const std::pair<const char *, bool> cases[] = {
        {"go wtime 60000 btime 60000", true},
        {"go movetime 1000", true},
        {"go ponder wtime 60000 btime 60000", true},
        {"go wtime 60000 btime 60000 winc 1000 binc 1000 movestogo 20", true},
        {"go infinite", false},
        {"go depth 3", false},
        {"go nodes 5000", false},
        {"go mate 2", false},
        {"go wtime 60000 btime 60000 depth 5", false},  // a clock bounded by depth: a test, not a game
        {"go movetime 1000 nodes 100000", false},
        {"go", false},              // no clock at all
        {"go btime 60000", false},  // only the other side's
        {"setoption name UCI_AnalyseMode value true\ngo wtime 60000 btime 60000", false},
        {"setoption name UCI_AnalyseMode value true\ngo movetime 1000", false},
        {"setoption name MultiPV value 3\ngo wtime 60000 btime 60000", false},
        {"setoption name MultiPV value 3\nsetoption name MultiPV value 1\ngo movetime 1000", true},
        {"setoption name UCI_AnalyseMode value true\nsetoption name UCI_AnalyseMode value false\ngo movetime 1000",
         true},
    };
    for (const auto &[lines, book] : cases) {
        uci_begin();
        std::string all = lines;
        std::size_t go = all.rfind('\n') + 1;  // the last line (npos + 1 is 0)
        send("position startpos\n" + all.substr(0, go));
        FakeClockScope clock(1000, kJump);  // a timed search stops at its first poll
        fake_clock::on_read(30, [] { uci_accept("stop"); });
        std::string out = send(all.substr(go));
        EXPECT_EQ(out.find("string book move") != std::string::npos, book) << lines << "\n" << out;
        EXPECT_EQ(node_count == 0, book) << lines;
        EXPECT_TRUE(is_legal(best_move(out))) << out;
    }
}

TEST_F(UciSearch, AMissingBookIsReportedOnceAndTheEngineSearches) {
    FakeClockScope clock(1000, kJump);
    std::string out = send("position startpos\ngo movetime 1000\ngo wtime 1000 btime 1000");
    EXPECT_EQ(lines_starting(out, "info string no opening book at " + book_dir_ + "book.txt").size(), 1u) << out;
    EXPECT_EQ(lines_starting(out, "bestmove ").size(), 2u);
    EXPECT_EQ(send("setoption name BookFile value /nonexistent/book file.txt"),
              "info string no opening book at /nonexistent/book file.txt\n");
}

// Searches the line's go under a clock that jumps far at every read, so that every timed search
// stops at its first poll; returns the budget it was given (-1 when it was given none).
class UciLimits : public UciSession {
protected:
    std::int32_t budget_of(const std::string &setup, const std::string &go) {
        send(setup);
        FakeClockScope clock(1000, kJump);
        std::string out = send(go);
        EXPECT_TRUE(is_legal(best_move(out))) << go << "\n" << out;
        return search_aborted && node_count == 256 ? search_state.request.time_ms : -1;
    }
};

TEST_F(UciLimits, TheBudgetComesFromTheSideToMovesClockLessTheOverhead) {
    struct Case {
        const char *setup;
        const char *go;
        std::int32_t budget;
    } cases[] = {
        {"position startpos", "go wtime 60000 btime 1000", 1969},                       // (60000 - 31 * 30) / 30
        {"position startpos", "go wtime 1000 btime 1000", 26},                          // (1000 - 1000 / 5) / 30
        {"position startpos", "go wtime 3000 btime 3000", 80},                          // (3000 - 3000 / 5) / 30
        {"position startpos", "go wtime 1000 btime 1000 winc 10 binc 10", 26},          // (1000 - 1000 / 5) / 30
        {"position startpos", "go wtime 10000 btime 10000 winc 100 binc 100", 399},     // (10000 + 2900 - 930) / 30
        {"position startpos moves e2e4", "go wtime 60000 btime 30030 binc 400", 1356},  // black's clock
        {"position startpos", "go wtime 10030 movestogo 5", 1970},
        {"position startpos", "go wtime 10030 movestogo 1", 8750},
        {"position startpos", "go movetime 500", 470},
        {"position startpos", "go movetime 500 wtime 3030", 80},  // the smaller of the two
        {"position startpos", "go movetime 10", 0},
        {"position startpos", "go wtime 20", 0},
        {"position startpos", "go wtime -500 winc 100", 0},  // a clock below zero is still a clock
        {"position startpos", "go wtime -99999999999 movetime -99999999999", 0},
        {"position startpos", "go movetime 99999999999", UNLIMITED_TIME_MS},
        {"setoption name Move Overhead value 0\nposition startpos", "go movetime 500", 500},
        {"position startpos", "go wtime 99999999999999 btime 5", UNLIMITED_TIME_MS},
        {"position startpos", "go depth 3 movetime 500", 470},
    };
    for (const Case &c : cases) {
        uci_begin();
        send("setoption name OwnBook value false");
        EXPECT_EQ(budget_of(c.setup, c.go), c.budget) << c.setup << " / " << c.go;
    }
}

TEST_F(UciLimits, AGoWithoutTheMoversClockOrAnyOtherLimitGetsAShortStatedBudget) {
    struct Case {
        const char *setup;
        const char *go;
        const char *side;
    } cases[] = {
        {"position startpos moves e2e4", "go wtime 1000 winc 0", "black (btime)"},  // only the other side's clock
        {"position startpos", "go btime 1000 binc 100", "white (wtime)"},
        {"position startpos", "go", "white (wtime)"},
        {"position startpos", "go winc 100 binc 100 movestogo 5", "white (wtime)"},
    };
    for (const Case &c : cases) {
        send(std::string("setoption name OwnBook value false\n") + c.setup);
        FakeClockScope clock(1000, kJump);  // every timed search stops at its first poll
        std::string out = send(c.go);
        auto messages = lines_starting(out, "info string ");
        ASSERT_FALSE(messages.empty()) << c.go << "\n" << out;
        EXPECT_EQ(messages[0],
                  std::string("info string go: no time for ") + c.side + " and no other limit; searching 100 ms");
        EXPECT_EQ(search_state.request.time_ms, 100) << c.go;
        EXPECT_EQ(node_count, 256) << c.go;
        EXPECT_TRUE(is_legal(best_move(out))) << c.go << "\n" << out;
    }
}

TEST_F(UciLimits, DepthNodesAndMateLimitTheSearch) {
    send("setoption name OwnBook value false\nposition startpos");
    // The other side's clock is no budget: a depth search does not stop for it.
    std::string out = send("go depth 3 btime 1");
    EXPECT_EQ(uci_iterations(out).size(), 3u) << out;
    for (const char *go : {"go depth 0", "go depth -7"}) EXPECT_EQ(uci_iterations(send(go)).size(), 1u) << go;

    // go nodes stops at the first poll at or past the count.
    struct Case {
        const char *go;
        std::int32_t nodes;
    } cases[] = {{"go nodes 1000", 1024}, {"go nodes 256", 256}, {"go nodes 0", 256}, {"go nodes -4", 256}};
    for (const Case &c : cases) {
        out = send(c.go);
        EXPECT_EQ(node_count, c.nodes) << c.go;
        EXPECT_TRUE(is_legal(best_move(out))) << out;
    }
    out = send("go depth 2");  // and the next search has no limit
    EXPECT_EQ(uci_iterations(out).size(), 2u) << out;
    EXPECT_EQ(search_state.request.nodes, 0u);

    // go mate n searches 2n plies at most (the mated side's turn must be seen), and stops early on the mate.
    send("position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1");
    out = send("go mate 1");
    EXPECT_EQ(uci_iterations(out).back().score, "mate 1") << out;
    EXPECT_EQ(best_move(out), "a1a8");
    send("position startpos");
    EXPECT_EQ(uci_iterations(send("go mate 2")).size(), 4u);
}

TEST_F(UciLimits, BadNumbersAreLeftOutWithAMessage) {
    send("setoption name OwnBook value false\nposition startpos");
    struct Case {
        const char *go;
        const char *message;
        std::size_t iterations;
    } cases[] = {
        {"go depth x2", "info string go: depth needs a number, not 'x2'; left out\n", 0},
        {"go depth 2 wtime", "info string go: wtime needs a number, not ''; left out\n", 2},
        {"go depth 2 nodes 1e6", "info string go: nodes needs a number, not '1e6'; left out\n", 2},
        {"go depth 2 fast", "info string go: unknown word 'fast' left out\n", 2},
        {"go depth 2 searchmoves e2e4 d2d4", "info string searchmoves is not supported: every move is searched\n", 2},
    };
    for (const Case &c : cases) {
        std::string out;
        if (c.iterations == 0) {
            // Nothing valid is left: the short budget of a go without limits, which the clock ends.
            FakeClockScope clock(1000, kJump);
            out = send(c.go);
            EXPECT_EQ(search_state.request.time_ms, 100) << out;
        } else {
            out = send(c.go);
            EXPECT_EQ(uci_iterations(out).size(), c.iterations) << out;
        }
        EXPECT_EQ(out.substr(0, std::string(c.message).size()), c.message) << out;
        EXPECT_TRUE(is_legal(best_move(out))) << out;
    }
}

using UciStop = UciSession;

TEST_F(UciStop, InfiniteSearchesRunUntilStopAndIsreadyIsAnsweredMeanwhile) {
    send("setoption name OwnBook value false\nposition startpos");
    // The clock jumps far at every read: no deadline applies. At the 30th read isready and stop come.
    FakeClockScope clock(1000, kJump);
    fake_clock::on_read(30, [] {
        EXPECT_EQ(uci_accept("isready"), UCI_ANSWERED);
        EXPECT_EQ(uci_accept("stop"), UCI_ANSWERED);
    });
    std::string out = send("go infinite");
    EXPECT_EQ(search_aborted, 1);
    EXPECT_GT(node_count, 256 * 20);
    auto ready = out.find("readyok\n"), best = out.find("bestmove ");
    ASSERT_NE(ready, std::string::npos) << out;
    EXPECT_LT(ready, best);
    EXPECT_TRUE(is_legal(best_move(out)));
    send("go movetime 500");  // the next search is timed again
    EXPECT_EQ(search_state.request.clock_held, 0);
    EXPECT_EQ(search_aborted, 1);
}

TEST_F(UciStop, AnOpenEndedSearchThatEndsByItselfWaitsForStop) {
    // A mate in one ends the deepening at once, and a position with no legal move (or a refused
    // one) has nothing to search; the move must wait for stop (or, pondering, ponderhit).
    static int waits;
    static const char *release;
    static std::size_t said_at_wait;
    static ScriptHost *host;
    host = &host_;
    uci_wait_hook = [] {
        ++waits;
        said_at_wait = host->output().size();
        EXPECT_EQ(uci_search_released(), 0);
        uci_accept(release);
        EXPECT_EQ(uci_search_released(), 1);
    };
    const char *const mate = "fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1";
    const char *const mated = "startpos moves f2f3 e7e5 g2g4 d8h4";
    const char *const stalemate = "fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
    const char *const refused = "fen 6k1/8/8/8/8/8/r7/1r4K1 b - - 0 1";
    struct Case {
        const char *position;
        const char *go;
        const char *release;
        int waits;
        const char *move;
    } cases[] = {
        {mate, "go infinite", "stop", 1, "a1a8"},
        {mate, "go", "stop", 0, "a1a8"},
        {mate, "go ponder wtime 9000", "ponderhit", 1, "a1a8"},
        {mate, "go ponder", "stop", 1, "a1a8"},
        {mate, "go depth 3", "stop", 0, "a1a8"},
        {mate, "go wtime 9000", "stop", 0, "a1a8"},
        {mated, "go infinite", "stop", 1, "0000"},
        {mated, "go ponder wtime 9000", "ponderhit", 1, "0000"},
        {stalemate, "go ponder", "stop", 1, "0000"},
        {mated, "go depth 3", "stop", 0, "0000"},
        {mated, "go wtime 9000", "stop", 0, "0000"},
        {refused, "go infinite", "stop", 1, "0000"},
        {refused, "go ponder nodes 3000", "ponderhit", 1, "0000"},
        {refused, "go movetime 100", "stop", 0, "0000"},
    };
    for (const Case &c : cases) {
        send(std::string("position ") + c.position);
        waits = 0;
        release = c.release;
        std::size_t before = host_.output().size();
        said_at_wait = 0;
        std::string out = send(c.go);
        EXPECT_EQ(waits, c.waits) << c.position << " / " << c.go;
        EXPECT_EQ(best_move(out), c.move) << c.position << " / " << c.go << "\n" << out;
        if (c.waits > 0) {
            EXPECT_EQ(host_.output().substr(before, said_at_wait - before).find("bestmove"), std::string::npos) << out;
        }
    }
    // Without a way to wait (one thread, no hook) the move comes at once.
    uci_wait_hook = nullptr;
    send(std::string("position ") + mate);
    EXPECT_EQ(best_move(send("go infinite")), "a1a8");
}

TEST_F(UciStop, APonderhitIsFollowedByTheLatestScoreLinesAgain) {
    // A client that keeps only what comes after its ponderhit (python-chess, lichess-bot) must hear
    // the score of the move: the lines of the latest iteration are said again after the
    // ponderhit, unless the search has said one since. The search here ends by itself and waits.
    static const char *release;
    static std::size_t said_at_release;
    static ScriptHost *host;
    host = &host_;
    uci_wait_hook = [] {
        uci_accept(release);
        said_at_release = host->output().size();
    };
    struct Case {
        const char *setup;
        const char *go;
        const char *release;
        int again;  // how many score lines are said again after the release
    } cases[] = {
        {"position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1", "go ponder wtime 9000 btime 9000", "ponderhit", 1},
        {"setoption name MultiPV value 3\nposition fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1", "go ponder wtime 9000",
         "ponderhit", 3},
        {"position startpos moves f2f3 e7e5 g2g4 d8h4", "go ponder wtime 9000", "ponderhit", 1},
        {"position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1", "go ponder wtime 9000", "stop", 0},  // a miss
        {"position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1", "go infinite", "stop", 0},
    };
    for (const Case &c : cases) {
        uci_begin();
        send(std::string("setoption name OwnBook value false\n") + c.setup);
        release = c.release;
        std::size_t before = host_.output().size();
        send(c.go);
        std::string during = host_.output().substr(before, said_at_release - before);
        std::string after = host_.output().substr(said_at_release);
        std::vector<std::string> scored;
        for (const std::string &line : lines_starting(during, "info depth"))
            if (line.find(" score ") != std::string::npos) scored.push_back(line);
        ASSERT_GE(scored.size(), static_cast<std::size_t>(c.again)) << during;
        std::string expected;
        for (std::size_t i = scored.size() - static_cast<std::size_t>(c.again); i < scored.size(); ++i)
            expected += scored[i] + "\n";
        EXPECT_EQ(after.substr(0, after.find("bestmove ")), expected) << c.setup << " / " << c.go << "\n" << during;
        EXPECT_EQ(lines_starting(after, "bestmove ").size(), 1u) << after;
    }

    // A ponderhit read before the search began: every line comes after it, and none twice.
    uci_wait_hook = [] {};
    send("position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1");
    uci_accept("go ponder wtime 9000");
    uci_accept("ponderhit");
    std::size_t before = host_.output().size();
    uci_execute("go ponder wtime 9000");
    std::string out = host_.output().substr(before);
    auto lines = lines_starting(out, "info depth");
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << out;
}

TEST_F(UciStop, APonderhitDuringALongIterationBringsTheLatestLinesBeforeTheMove) {
    // Pondering on a clock that stands still, then a ponderhit; the next clock poll passes a
    // second, so the progress report says the latest lines again before any further line.
    send("setoption name OwnBook value false\nposition startpos moves e2e4 e7e5");
    static std::size_t at_hit;
    static ScriptHost *host;
    host = &host_;
    FakeClockScope clock(1000, 0);
    fake_clock::on_read(300, [] {
        at_hit = host->output().size();
        EXPECT_EQ(uci_accept("ponderhit"), UCI_ANSWERED);
        fake_clock::set(fake_clock::now() + 1500);
        fake_clock::on_read(300, [] { fake_clock::set(fake_clock::now() + 100000); });
    });
    std::size_t before = host_.output().size();
    send("go ponder wtime 60000 btime 60000");
    std::string pondered = host_.output().substr(before, at_hit - before);
    std::string after = host_.output().substr(at_hit);
    auto scored_before = lines_starting(pondered, "info depth");
    ASSERT_FALSE(scored_before.empty()) << pondered;
    auto scored_after = lines_starting(after, "info depth");
    ASSERT_FALSE(scored_after.empty()) << after;
    EXPECT_EQ(scored_after[0], scored_before.back()) << after;
}

TEST_F(UciStop, PonderhitStartsTheBudget) {
    send("setoption name OwnBook value false\nsetoption name Move Overhead value 0\nposition startpos");
    // While pondering the clock runs far past any budget; at ponderhit the budget (3000 / 30 = 100
    // ms) starts; 99 ms after it the search goes on, and at 100 ms it stops.
    static std::uint32_t hit_at;
    static std::int32_t nodes_at_hit;
    FakeClockScope clock(1000, 0);
    fake_clock::on_read(20, [] {
        fake_clock::set(1000000);
        fake_clock::on_read(20, [] {
            EXPECT_EQ(search_aborted, 0);
            hit_at = fake_clock::now();
            nodes_at_hit = node_count;
            EXPECT_EQ(uci_accept("ponderhit"), UCI_ANSWERED);
            fake_clock::on_read(20, [] {
                fake_clock::set(hit_at + 99);
                fake_clock::on_read(20, [] { fake_clock::set(hit_at + 100); });
            });
        });
    });
    std::string out = send("go ponder wtime 3000 btime 3000");
    EXPECT_EQ(search_aborted, 1);
    EXPECT_GT(node_count, nodes_at_hit + 256 * 30);  // it went on past the 99 ms mark
    EXPECT_TRUE(is_legal(best_move(out))) << out;

    // A ponderhit taken before the search began: the budget runs from the start.
    fake_clock::install(1000, kJump);
    uci_accept("go ponder wtime 3000");
    uci_accept("ponderhit");
    std::size_t before = host_.output().size();
    uci_execute("go ponder wtime 3000");
    out = host_.output().substr(before);
    EXPECT_EQ(node_count, 256) << out;
    EXPECT_TRUE(is_legal(best_move(out))) << out;
}

TEST_F(UciStop, APonderSearchSearchesTheTreeAnyOtherSearchOfThePositionWould) {
    send("setoption name OwnBook value false\nposition startpos moves e2e4 e7e5");
    std::string plain = send("go depth 6");
    // Ended by itself at its depth (with no way to wait, the move comes at once).
    std::string pondered = send("go ponder depth 6");
    EXPECT_EQ(uci_iterations(pondered), uci_iterations(plain));
    EXPECT_EQ(lines_starting(pondered, "bestmove "), lines_starting(plain, "bestmove "));

    // On the clock: pondering far past the budget, then ponderhit, then the budget runs out. Every
    // iteration it finished is the plain search's.
    FakeClockScope clock(1000, 0);
    fake_clock::on_read(300, [] {
        fake_clock::set(fake_clock::now() + 100000);
        EXPECT_EQ(uci_accept("ponderhit"), UCI_ANSWERED);
        fake_clock::on_read(300, [] { fake_clock::set(fake_clock::now() + 100000); });
    });
    std::vector<Iteration> timed = uci_iterations(send("go ponder wtime 60000 btime 60000"));
    // The latest line is said again after the ponderhit (a client may have heard it before).
    timed.erase(std::unique(timed.begin(), timed.end()), timed.end());
    std::vector<Iteration> all = uci_iterations(plain);
    ASSERT_GE(timed.size(), 3u);
    ASSERT_LE(timed.size(), all.size());
    EXPECT_EQ(timed, std::vector<Iteration>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(timed.size())));
}

TEST_F(UciStop, AStopLeftFromAnEndedSearchDoesNotStopTheNext) {
    send("setoption name OwnBook value false\nposition startpos");
    EXPECT_EQ(uci_accept("go depth 5"), UCI_QUEUED);
    EXPECT_EQ(uci_accept("stop"), UCI_ANSWERED);  // read before the search began: it stops at once
    uci_execute("go depth 5");
    EXPECT_EQ(search_aborted, 1);
    // Came after that search's bestmove: the search is over and nothing is pending.
    EXPECT_EQ(uci_accept("stop"), UCI_QUEUED);
    std::string out = send("go depth 3");
    EXPECT_EQ(uci_iterations(out).size(), 3u) << out;
}

TEST_F(UciStop, AGoSentAsSoonAsBestmoveIsReadIsNotStoppedByTheStopBeforeIt) {
    // A client may send its next go the moment it reads bestmove, and the input reader may take it
    // before the engine's thread is back from the search: here the reader takes it inside the
    // printing of bestmove. The stop that ended the first search must not end the second.
    send("setoption name OwnBook value false\nposition startpos");
    static EngineHost *inner;
    static int gos_sent;
    inner = &host_.record;
    gos_sent = 0;
    EngineHost relay = host_.record;
    relay.print_formatted = [](void *context, const char *format, va_list args) -> std::int32_t {
        std::int32_t n = inner->print_formatted(context, format, args);
        if (std::strncmp(format, "bestmove", 8) == 0 && gos_sent++ == 0) {
            EXPECT_EQ(uci_accept("go depth 3"), UCI_QUEUED);
        }
        return n;
    };
    active_host = &relay;
    FakeClockScope clock(1000, kJump);
    fake_clock::on_read(30, [] { EXPECT_EQ(uci_accept("stop"), UCI_ANSWERED); });
    EXPECT_EQ(uci_accept("go infinite"), UCI_QUEUED);
    uci_execute("go infinite");
    EXPECT_EQ(search_aborted, 1);
    ASSERT_EQ(gos_sent, 1);
    std::size_t before = host_.output().size();
    uci_execute("go depth 3");
    std::string out = host_.output().substr(before);
    active_host = &host_.record;
    EXPECT_EQ(search_aborted, 0) << out;
    EXPECT_EQ(uci_iterations(out).size(), 3u) << out;
    EXPECT_TRUE(is_legal(best_move(out))) << out;
}

TEST_F(UciStop, AStopEndsOnlyTheSearchRunningWhenItIsRead) {
    // What some GUIs send in one write on a ponder miss: stop, the new position and its
    // go. The input reader takes them all during the first search, as the program's reader does,
    // and the engine's thread carries out what was queued once that search has given its move.
    // The second search must run until a stop of its own, which comes at its 40th clock read.
    struct Case {
        const char *go;
        const char *together;
    } cases[] = {
        {"go infinite", "stop\nposition startpos moves e2e4\ngo infinite"},
        {"go infinite", "stop\nisready\nposition startpos moves e2e4\ngo infinite"},
        {"go ponder wtime 60000 btime 60000", "stop\nposition startpos moves e2e4 e7e5\ngo wtime 60000 btime 60000"},
        {"go depth 30", "stop\nstop\nposition startpos\ngo depth 30"},
    };
    static std::vector<std::string> queued;
    static const char *together;
    for (const Case &c : cases) {
        uci_begin();
        send("setoption name OwnBook value false\nposition startpos moves e2e4");
        queued.clear();
        together = c.together;
        FakeClockScope clock(1000, 0);  // still: no budget runs out
        fake_clock::on_read(30, [] {
            std::istringstream in(together);
            for (std::string line; std::getline(in, line);)
                if (uci_accept(line.c_str()) == UCI_QUEUED) queued.push_back(line);
        });
        ASSERT_EQ(uci_accept(c.go), UCI_QUEUED);
        uci_execute(c.go);
        EXPECT_EQ(search_aborted, 1) << c.go;
        std::size_t before = host_.output().size();
        fake_clock::on_read(40, [] { EXPECT_EQ(uci_accept("stop"), UCI_ANSWERED); });
        for (const std::string &line : queued) uci_execute(line.c_str());
        std::string out = host_.output().substr(before);
        EXPECT_GT(node_count, 256 * 30) << c.together << "\n" << out;
        EXPECT_TRUE(is_legal(best_move(out))) << c.together << "\n" << out;
    }
}

TEST_F(UciStop, QuitDuringASearchStopsItAndEndsTheConversation) {
    send("setoption name OwnBook value false\nposition startpos");
    EXPECT_EQ(uci_accept("go infinite"), UCI_QUEUED);
    FakeClockScope clock(1000, 0);
    fake_clock::on_read(10, [] { EXPECT_EQ(uci_accept("quit"), UCI_QUEUED); });
    EXPECT_EQ(uci_execute("go infinite"), 1);
    EXPECT_TRUE(is_legal(best_move(host_.output())));
    EXPECT_EQ(uci_execute("quit"), 0);
}

}  // namespace
