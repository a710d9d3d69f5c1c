// The XBoard loop, through protocol transcripts: the interface's lines in, the engine's replies out.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "fake_clock.h"
#include "frontend/loop_limits.h"
#include "platform/platform.h"
#include "script_host.h"
#include "search/driver.h"
#include "xboard_session.h"

namespace {

const std::string kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// White pawn on e7, e8 empty, White to move: every promotion of e7e8 is legal.
const std::string kToPromotion = "force\nd2d4\ne7e5\nd4e5\ne8e7\ne5e6\ne7f6\ne6e7\na7a6\n";

// Returns what the XBoard loop printed after its opening blank line.
std::string xboard_replies(const std::string &output) {
    std::string rest = after_startup(output);
    EXPECT_EQ(rest.substr(0, 1), "\n") << "the loop opens with a blank line";
    return rest.substr(1);
}

class XboardSession : public XboardSessionBase {
protected:
    // Runs "xboard" and then lines; returns the loop's replies.
    static std::string session(const std::string &lines) {
        return xboard_replies(run_conversation("xboard\n" + lines));
    }

    // Returns the move texts of the replies' "move ..." lines.
    static std::vector<std::string> moves_in(const std::string &replies) {
        std::vector<std::string> moves;
        std::istringstream in(replies);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("move ", 0) == 0) moves.push_back(line.substr(5));
        return moves;
    }
};

const std::regex kMoveLine("move [a-h][1-8][a-h][1-8](=[nbrq])?\n");

TEST_F(XboardSession, AfterNewTheInterfacesMoveIsAnsweredAtOnceForBlack) {
    std::string replies = session("new\ne2e4\n");
    EXPECT_TRUE(std::regex_match(replies, kMoveLine)) << replies;
    EXPECT_EQ(game_ply, 2);
    EXPECT_EQ(side_to_move, WHITE);
}

TEST_F(XboardSession, ForceModePlaysTheInterfacesMovesForBothSides) {
    // The loop starts in force mode, and force brings it back there after new.
    for (const char *lines : {"e2e4\ne7e5\ng1f3\n", "new\nforce\ne2e4\ne7e5\ng1f3\n"}) {
        SCOPED_TRACE(lines);
        EXPECT_EQ(session(lines), "");
        EXPECT_STREQ(position_to_fen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 1");
    }
}

TEST_F(XboardSession, GoGivesTheEngineTheSideToMoveAndItKeepsThatSide) {
    std::string replies = session("force\ne2e4\ngo\n");
    EXPECT_TRUE(std::regex_match(replies, kMoveLine)) << replies;
    EXPECT_EQ(side_to_move, WHITE);

    // After new and go the engine plays White, now and after Black's reply.
    replies = session("new\ngo\ne7e5\n");
    EXPECT_EQ(moves_in(replies).size(), 2u) << replies;
    EXPECT_EQ(game_ply, 3);
}

TEST_F(XboardSession, WhiteAndBlackSetTheSideToMoveAndGiveTheEngineTheOther) {
    struct Case {
        const char *lines;
        std::size_t engine_moves;
    };
    const Case cases[] = {
        {"white\n", 0},        // White to move, the engine plays Black: it waits
        {"white\ne2e4\n", 1},  // and answers White's move
        {"black\n", 0},        // Black to move, the engine plays White: it waits
        {"black\ne7e5\n", 1},  // and answers Black's move
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        std::string replies = session(c.lines);
        EXPECT_EQ(moves_in(replies).size(), c.engine_moves) << replies;
        EXPECT_EQ(replies.find("Error"), std::string::npos) << replies;
    }
}

TEST_F(XboardSession, ARealChangeOfSideClearsTheEnPassantSquareAndRecomputesTheKey) {
    // After d2d4 the en-passant square d3 is Black's; handed to White it would let e2 "capture" onto d3.
    EXPECT_EQ(session("force\nd2d4\nwhite\ne2d3\n"), "Error (unknown command): e2d3\n");
    EXPECT_EQ(ep_square, NO_SQUARE);

    // The key is the one the position gets from scratch (each conversation draws new Zobrist keys,
    // so the comparison stays within one).
    for (const char *lines : {"force\nd2d4\nwhite\n", "black\n", "black\nwhite\n", "force\ne2e4\nblack\n"}) {
        SCOPED_TRACE(lines);
        session(lines);
        std::uint32_t key = position_key;
        set_position_from_fen(position_to_fen());
        EXPECT_EQ(position_key, key);
    }
    // No real change: the en-passant square of the side to move stays.
    session("force\ne2e4\nblack\n");
    EXPECT_EQ(ep_square, 44);  // e3
}

TEST_F(XboardSession, UndoAndRemoveTakeBackMovesAndDoNothingWithTooFew) {
    struct Case {
        const char *lines;
        const char *fen;
    };
    const Case cases[] = {
        {"undo\n", kStartFen.c_str()},
        {"remove\n", kStartFen.c_str()},
        {"force\ne2e4\nremove\n", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"force\ne2e4\nundo\n", kStartFen.c_str()},
        {"force\ne2e4\ne7e5\nremove\n", kStartFen.c_str()},
        {"force\ne2e4\ne7e5\nundo\nundo\nundo\n", kStartFen.c_str()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(session(c.lines), "");
        EXPECT_STREQ(position_to_fen(), c.fen);
    }
}

TEST_F(XboardSession, UndoAndRemoveKeepTheEnginesSide) {
    // undo takes back the engine's reply, so Black is to move and the engine, still Black, replies again.
    std::vector<std::string> moves = moves_in(session("new\ne2e4\nundo\n"));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], moves[1]);
    // remove takes back both moves; the engine still answers the interface's next move.
    moves = moves_in(session("new\ne2e4\nremove\ne2e4\n"));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], moves[1]);
    EXPECT_EQ(game_ply, 2);
}

TEST_F(XboardSession, ATakeBackAfterWhiteOrBlackRestoresThePositionBeforeTheMove) {
    // white and black hand the turn over between a move and its take-back; the take-back must still
    // put the piece back in its own colour with its side to move, and the game must go on from there.
    struct Case {
        const char *lines;         // ends with the take-back
        const char *fen;           // the position it must restore
        const char *then;          // further lines, accepted in that position
        std::size_t engine_moves;  // "move" lines of the whole conversation
        int ply;                   // game_ply at its end
    };
    const Case cases[] = {
        {"sd 2\nwhite\nd2d4\nblack\nundo\n", "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1",
         "force\nd7d5\ngo\n", 2, 3},
        // The move taken back first is an en-passant capture, by White and then by Black; force keeps
        // the engine, given a side by white or black, from answering before the position is read.
        {"force\ne2e4\na7a6\ne4e5\nd7d5\ne5d6\nwhite\nforce\nremove\n",
         "rnbqkbnr/1ppppppp/p7/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "d7d5\ne5d6\ngo\n", 1, 6},
        {"force\ng1f3\ne7e5\nf3g1\ne5e4\nd2d4\ne4d3\nblack\nforce\nremove\n",
         "rnbqkbnr/pppp1ppp/8/8/4p3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "d2d4\ne4d3\ngo\n", 1, 7},
        {"post\ng1f3\ngo\nblack\nundo\n", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1",
         "force\ng8f6\ngo\n", 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        std::string replies = session(c.lines);
        EXPECT_EQ(replies.find("Error"), std::string::npos) << replies;
        EXPECT_STREQ(position_to_fen(), c.fen);
        EXPECT_EQ(position_ok(), 1);
        std::uint32_t key = position_key;
        set_position_from_fen(position_to_fen());
        EXPECT_EQ(position_key, key);

        replies = session(std::string(c.lines) + c.then);
        EXPECT_EQ(replies.find("Error"), std::string::npos) << replies;
        EXPECT_EQ(moves_in(replies).size(), c.engine_moves) << replies;
        EXPECT_EQ(game_ply, c.ply) << replies;
        EXPECT_EQ(position_ok(), 1);
    }
}

TEST_F(XboardSession, HintNamesTheMoveTheEngineWouldPlayWithoutPlayingIt) {
    std::string replies = session("post\nhint\n");  // a hint prints no thinking, whatever post says
    std::smatch m;
    ASSERT_TRUE(std::regex_match(replies, m, std::regex("Hint: ([a-h][1-8][a-h][1-8])\n"))) << replies;
    EXPECT_EQ(position_to_fen(), kStartFen);
    EXPECT_EQ(moves_in(session("hint\ngo\n")), std::vector<std::string>{m[1].str()});
}

TEST_F(XboardSession, HintAndGoWithoutALegalMovePrintNothing) {
    // After the fool's mate White has no move: the result line, then silence; go leaves force mode on.
    EXPECT_EQ(session("force\nf2f3\ne7e5\ng2g4\nd8h4\nhint\ngo\nhint\n"), "0-1 {Black mates}\n");
}

TEST_F(XboardSession, PromotionTextChoosesThePieceTyped) {
    struct Case {
        const char *lines;
        int piece;
    };
    // A hint sorts the root list in place; the loop rebuilds it, so the letter still decides.
    const Case cases[] = {
        {"e7e8\n", QUEEN},
        {"e7e8q\n", QUEEN},
        {"e7e8n\n", KNIGHT},
        {"sd 3\nhint\ne7e8n\n", KNIGHT},
        {"sd 3\nhint\ne7e8\n", QUEEN},
        {"sd 3\nhint\ne7e8b\n", BISHOP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        std::string replies = session(kToPromotion + c.lines);
        EXPECT_EQ(replies.find("Error"), std::string::npos) << replies;
        EXPECT_EQ(board_piece[4], c.piece);  // e8
        EXPECT_EQ(board_color[4], WHITE);
        EXPECT_EQ(board_piece[12], EMPTY);  // e7
    }
}

TEST_F(XboardSession, WordsItCannotUseGetTheErrorLineNamingTheFirstWord) {
    struct Case {
        const char *line;
        const char *reply;
    };
    const Case cases[] = {
        {" e2e4\n", "Error (unknown command): e2e4\n"},  // move text is read from the line's first character
        {"e2e5\n", "Error (unknown command): e2e5\n"},
        {"E2E4\n", "Error (unknown command): E2E4\n"},
        {"protover 2\n", "Error (unknown command): protover\n"},
        {"level 40 5 0\n", "Error (unknown command): level\n"},
        {"ping 7\n", "Error (unknown command): ping\n"},
        {"accepted done\n", "Error (unknown command): accepted\n"},
        {"New\n", "Error (unknown command): New\n"},
        {"\n", ""},
        {"   \n", ""},
        {"\t \r\n", ""},
        {"xboard\n", ""},
        {"otim 300\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(session(c.line), c.reply);
        EXPECT_EQ(position_to_fen(), kStartFen);
    }
}

TEST_F(XboardSession, StSdAndTimeSetSoundLimitsWhateverTheirNumbers) {
    struct Case {
        const char *line;
        std::int32_t time_ms;
        std::int32_t depth;
    };
    // The console leaves no time limit and depth 4.
    const Case cases[] = {
        {"time 600\n", 200, 32},  // a thirtieth of 6 s
        {"time 599\n", 199, 32},
        {"time 0\n", 0, 32},
        {"time -600\n", 0, 32},
        {"time 99999999999\n", INT_MAX / 3, 32},
        {"time\n", UNLIMITED_TIME_MS, 4},
        {"time x\n", UNLIMITED_TIME_MS, 4},
        {"st 10\n", 10000, 32},
        {"st 3000000\n", INT_MAX, 32},
        {"st 99999999999\n", INT_MAX, 32},
        {"st -5\n", 0, 32},
        {"st\n", UNLIMITED_TIME_MS, 4},
        {" st 10\n", UNLIMITED_TIME_MS, 4},  // the command must open the line
        {"sd 5\n", UNLIMITED_TIME_MS, 5},
        {"sd -3\n", UNLIMITED_TIME_MS, -3},
        {"sd 99999999999\n", UNLIMITED_TIME_MS, INT_MAX},
        {"sd\n", UNLIMITED_TIME_MS, 4},
        {"st 10\nsd\n", 10000, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(session(c.line), "");
        EXPECT_EQ(loop_limits.time_ms, c.time_ms);
        EXPECT_EQ(loop_limits.depth, c.depth);
    }
}

TEST_F(XboardSession, ABudgetOfNothingStillGivesAMove) {
    for (const char *limit : {"time 0\n", "st -5\n", "time 2\n"}) {
        SCOPED_TRACE(limit);
        std::string replies = session(std::string(limit) + "force\ne2e4\ngo\n");
        EXPECT_TRUE(std::regex_match(replies, kMoveLine)) << replies;
    }
}

// Thinking lines with a clock that moves 999 ms on every finished line.
EnginePrintFormatted recorded_print = nullptr;
int32_t print_and_advance(void *context, const char *format, va_list args) {
    if (std::strcmp(format, "\n") == 0) fake_clock::set(fake_clock::now() + 999);
    return recorded_print(context, format, args);
}

TEST_F(XboardSession, PostShowsOneThinkingLinePerIterationAndNopostNone) {
    FakeClockScope clock(5000);
    ScriptHost host("xboard\nsd 3\npost\nforce\ne2e4\ngo\nnopost\nundo\n");
    recorded_print = host.record.print_formatted;
    host.record.print_formatted = print_and_advance;
    host.run();
    std::string replies = xboard_replies(host.output());

    const std::regex thinking("(\\d+) (-?\\d+) (\\d+) (\\d+)((?: [a-h][1-8][a-h][1-8](?:=[nbrq])?)+)");
    std::istringstream in(replies);
    std::string line;
    std::vector<std::string> moves;
    int depth = 0;
    long long nodes = 0;
    std::string first_pv_move;
    while (std::getline(in, line)) {
        if (line.rfind("move ", 0) == 0) {
            moves.push_back(line.substr(5));
            continue;
        }
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, thinking)) << line;
        EXPECT_TRUE(moves.empty()) << "nopost prints no thinking";
        EXPECT_EQ(std::stoi(m[1]), ++depth);
        EXPECT_EQ(std::stoi(m[3]), (depth - 1) * 999 / 10) << "centiseconds since the search began, truncated";
        EXPECT_GE(std::stoll(m[4]), nodes);
        nodes = std::stoll(m[4]);
        first_pv_move = m[5].str().substr(1, 4);
    }
    EXPECT_EQ(depth, 3);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], first_pv_move) << "the move played is the last line's first move";
    EXPECT_EQ(moves[1], moves[0]);
}

}  // namespace
