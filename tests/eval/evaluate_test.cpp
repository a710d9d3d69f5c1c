// The static evaluation: the stated facts, then one small position per pawn-structure and rook term.
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "eval/evaluate.h"

namespace {

const char *const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char *const kBench = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1";

// Sets the position from fen with the given side to move and returns its evaluation.
int evaluate_fen(const std::string &fen, int side) {
    EXPECT_EQ(set_position_from_fen(fen.c_str()), nullptr) << fen;
    side_to_move = side;
    opponent_side = side ^ 1;
    return evaluate();
}

TEST(Evaluate, StartPositionIsLevelWithEitherSideToMove) {
    EXPECT_EQ(evaluate_fen(kStart, WHITE), 0);
    EXPECT_EQ(evaluate_fen(kStart, BLACK), 0);
}

TEST(Evaluate, BenchmarkPositionScoreFromEitherSide) {
    EXPECT_EQ(evaluate_fen(kBench, WHITE), -5);
    EXPECT_EQ(evaluate_fen(kBench, BLACK), 5);
}

TEST(Evaluate, EvaluationLeavesThePositionAlone) {
    set_position_from_fen(kBench);
    std::string before = position_to_fen();
    std::uint32_t key = position_key;
    evaluate();
    EXPECT_EQ(position_to_fen(), before);
    EXPECT_EQ(position_key, key);
}

// Kings stand on a1 and h8 and read the endgame table (entry 0 for both) unless a row says otherwise,
// so each score is material plus the terms named in the note, WHITE to move.
struct TermCase {
    const char *fen;
    int white_to_move;
    const char *note;
};

const TermCase kPawnCases[] = {
    {"7k/8/8/8/4P3/8/8/K7 w - - 0 1", 148, "e4 alone: table 8, isolated -20, passed +60, never doubled"},
    {"7k/8/8/8/4P3/4P3/8/K7 w - - 0 1", 248, "e3 e4: only the front pawn e4 is doubled (-10)"},
    {"7k/8/8/8/4P3/4P3/4P3/K7 w - - 0 1", 298, "e2 e3 e4: the front two are doubled"},
    {"7k/8/8/8/8/P7/8/K7 w - - 0 1", 121, "a3: the a-file sentinels make it isolated (-20) and passed (+40)"},
    {"7k/8/8/8/8/7P/8/K7 w - - 0 1", 121, "h3: the h-file sentinels, mirror of a3"},
    {"7k/7p/8/8/8/8/8/K7 w - - 0 1", -100, "black h7: sentinel 7 makes it isolated (-20), passed +20"},
    {"7k/8/8/8/8/8/2P5/K7 w - - 0 1", 100, "c2 alone: isolated only, never also backward"},
    {"7k/8/8/8/3P4/8/2P5/K7 w - - 0 1", 280, "c2 with d4: backward (-8), d4 is neither"},
    {"7k/8/8/8/8/1P1P4/2P5/K7 w - - 0 1", 384, "c2 with b3 and d3: backward, the others not"},
    {"7k/8/8/3pP3/8/8/8/K7 w - - 0 1", 24, "e5 beside black d5: both passed (+80 and +60)"},
    {"7k/8/3p4/8/4P3/8/8/K7 w - - 0 1", 18, "black d6 against white e4: neither is passed"},
    {"7k/4P3/3p4/8/8/8/8/K7 w - - 0 1", 110, "black d6 with white e7 behind it: both passed (+120 and +40)"},
};

const TermCase kRookCases[] = {
    {"7k/8/8/8/8/8/8/K3R3 w - - 0 1", 515, "rook on a file with no pawns: +15"},
    {"7k/4p3/8/8/8/8/8/K3R3 w - - 0 1", 450, "rook on a file with only an enemy pawn: +10"},
    {"7k/4p3/8/8/8/8/4P3/K3R3 w - - 0 1", 500, "rook behind its own pawn: nothing"},
    {"7k/4R3/8/8/8/8/8/K7 w - - 0 1", 535, "white rook on rank 7: +20 on top of the open file"},
    {"7k/4r3/8/8/8/8/4P3/K7 w - - 0 1", -450, "black rook, only an enemy pawn on its file: +10"},
    {"7k/8/8/8/8/8/4r3/K7 w - - 0 1", -535, "black rook on rank 2 of an open file: +35"},
};

const TermCase kKingCases[] = {
    {"3qb1k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", -1190,
     "BLACK has 1200 (Q+B): the white king reads its endgame table (10)"},
    {"3qr1k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", -1407, "BLACK has 1400 (Q+R): white king safety 40 * 1400 / 3100 = 18"},
    {"4k3/8/8/8/8/8/8/QB2K3 w - - 0 1", 1190, "WHITE has 1200: the black king on e8 reads entry 60 (30)"},
    {"4k3/8/8/8/8/8/8/QR2K3 w - - 0 1", 1458, "WHITE has 1400: black king safety -30 * 1400 / 3100 = -13"},
};

void check_cases(const TermCase *begin, const TermCase *end) {
    for (const TermCase *c = begin; c != end; ++c) {
        EXPECT_EQ(evaluate_fen(c->fen, WHITE), c->white_to_move) << c->note << "\n" << c->fen;
        EXPECT_EQ(evaluate_fen(c->fen, BLACK), -c->white_to_move) << c->note << " (BLACK to move)";
    }
}

TEST(Evaluate, PawnStructureTerms) { check_cases(std::begin(kPawnCases), std::end(kPawnCases)); }

TEST(Evaluate, RookTerms) { check_cases(std::begin(kRookCases), std::end(kRookCases)); }

TEST(Evaluate, KingSafetyOnlyAboveTwelveHundredOfOpposingPieces) {
    check_cases(std::begin(kKingCases), std::end(kKingCases));
}

TEST(Evaluate, PawnsNeverCountTowardTheKingSafetyThreshold) {
    // BLACK has queen and bishop (1200) and eight pawns: the white king on g1 reads its endgame
    // entry 10; with the pawns counted it would take king safety and score -8 instead.
    EXPECT_EQ(evaluate_fen("3qb1k1/pppppppp/8/8/8/8/8/6K1 w - - 0 1", WHITE), -2070);
}

}  // namespace
