// King safety as evaluate adds it: the middlegame table, the pawn shelter by the king's file (through
// the pawn table's shelter slots), and the scaling.
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "eval/evaluate.h"

namespace {

// Returns the king term evaluate gives color's king in the position: the evaluation with the king less
// the evaluation without it. A king has no material or piece-square value and the pawns stay as they
// are, so the king term is all that differs.
int king_term(const std::string &fen, int color) {
    EXPECT_EQ(set_position_from_fen(fen.c_str()), nullptr) << fen;
    const int with_king = evaluate();
    const int square = find_king(color);
    board_color[square] = EMPTY;
    board_piece[square] = EMPTY;
    compute_position_key();
    const int difference = with_king - evaluate();
    return color == side_to_move ? difference : -difference;
}

struct KingCase {
    const char *fen;
    int color;
    int term;
    const char *note;
};

// Unless a row says otherwise the opponent has a full set of pieces (3100), so the term is k itself.
const KingCase kCases[] = {
    {"rnbq1rk1/5ppp/2bn4/8/8/2BN4/5PPP/RNBQ1RK1 w - - 0 1", WHITE, 40, "g1 behind f2 g2 h2: table 40, no penalty"},
    {"rnbq1rk1/5ppp/2bn4/8/8/2BN4/5PPP/RNBQ1RK1 w - - 0 1", BLACK, 40, "the mirror image for the black king on g8"},
    {"1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1", WHITE, 27,
     "benchmark: 40 - 10 for g3, times 2800 / 3100"},
    {"1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1", BLACK, 36,
     "benchmark: 40 times 2800 / 3100"},
    {"rnbqkbnr/p7/8/8/2p5/1P6/P7/1K6 w - - 0 1", WHITE, -20, "b1: 20 + 0 + (-10 - 15) + half(-25 - 5)"},
    {"r1n1kr2/p7/8/8/2p5/1P6/P7/1K6 w - - 0 1", WHITE, -8, "the same with 1300 opposing: -26000 / 3100"},
    {"rnbqkbnr/pp6/8/8/2p5/2P5/PP6/K7 w - - 0 1", WHITE, -7, "a1: file c costs -15 at half weight, -7"},
    {"rnbqkbnr/pp6/8/8/2p5/2P5/PP6/2K5 w - - 0 1", WHITE, 33, "c1: charged like a1 (40 - 7), not for the d-file"},
    {"rnbqkbnr/8/8/8/8/8/8/3K4 w - - 0 1", WHITE, -50, "d1: -20, and -10 for each of the empty c, d, e files"},
    {"rnbqkbnr/8/8/3p4/8/8/4P3/3K4 w - - 0 1", WHITE, -30, "d1: a file with only enemy or only own pawns is free"},
    {"rnbqkbnr/8/8/8/8/8/8/4K3 w - - 0 1", WHITE, -30, "e1: the empty d, e, f files"},
    {"rnbqkbnr/5ppp/8/8/8/8/3PPPPP/4K3 w - - 0 1", WHITE, 0, "e1: the empty c-file is not its concern"},
    {"rnbqkbnr/5ppp/8/8/6K1/8/5PPP/8 w - - 0 1", WHITE, -40, "g4: the shelter of g1, the table entry of g4"},
    {"rnbqkbnr/5ppp/3q4/8/8/8/5PPP/6K1 w - - 0 1", WHITE, 51, "4000 opposing scales 40 up to 51, not clamped"},
    {"r1n1k2r/5pp1/8/8/8/6P1/5PKP/8 w - - 0 1", WHITE, -18, "g2: k = -20 - 15 - 10 = -45, times 1300 rounds to -18"},
};

TEST(KingSafety, ShelterAndScaling) {
    for (const KingCase &c : kCases) EXPECT_EQ(king_term(c.fen, c.color), c.term) << c.note << "\n" << c.fen;
}

// Each shelter value by itself, on the full-weight h-file of a white king on g1 (g-file unmoved,
// f-file unmoved, so only the h-file row changes the term from 40).
TEST(KingSafety, ShelterPenaltyTable) {
    struct Row {
        const char *h_file;  // the h-file part of a FEN board, rank 8 to rank 1
        int term;
    } rows[] = {
        {"rnbqkbnr/5pp1/8/8/8/8/5PPP/6K1", 40 - 15},   // own unmoved, no enemy pawn
        {"rnbqkbnr/5ppp/8/8/8/7P/5PP1/6K1", 40 - 10},  // own one step forward
        {"rnbqkbnr/5ppp/8/8/7P/8/5PP1/6K1", 40 - 20},  // own further forward
        {"rnbqkbnr/5ppp/8/8/8/8/5PP1/6K1", 40 - 25},   // no own pawn
        {"rnbqkbnr/5pp1/8/8/8/7p/5PPP/6K1", 40 - 10},  // enemy pawn on rank 3
        {"rnbqkbnr/5pp1/8/8/7p/8/5PPP/6K1", 40 - 5},   // enemy pawn on rank 4
        {"rnbqkbnr/5pp1/8/7p/8/8/5PPP/6K1", 40},       // enemy pawn on rank 5
    };
    for (const Row &r : rows) EXPECT_EQ(king_term(std::string(r.h_file) + " w - - 0 1", WHITE), r.term) << r.h_file;
}

// One pawn structure in which each wing of each colour and each centre column shelters by a different
// amount (white's wings -20 and -30, black's -40 and -35, column d -10, column e 0), so that a king
// reading another column's or the other colour's shelter slot scores differently; each king in turn
// walks along its back row, the other stays on its e-file.
TEST(KingSafety, EachColumnReadsItsOwnShelter) {
    const char *const pawns_and_pieces = "/p2ppp1p/rnbq1bnr/1p6/6p1/RNBQ1BNR/PP3P1P/";
    const int terms[2][8] = {
        {0 - 20, 20 - 20, 40 - 20, -20 - 10, 0, -20 - 30, 40 - 30, 20 - 30},  // table a1..h1 plus shelter
        {0 - 40, 20 - 40, 40 - 40, -20 - 10, 0, -20 - 35, 40 - 35, 20 - 35},  // table a8..h8 plus shelter
    };
    // Returns a FEN back row with the king letter on column c.
    const auto back_row = [](int c, char king) {
        std::string row = c > 0 ? std::to_string(c) : "";
        return row + king + (c < 7 ? std::to_string(7 - c) : "");
    };
    for (int color = WHITE; color <= BLACK; ++color)
        for (int column = 0; column < 8; ++column) {
            const std::string fen = back_row(color == BLACK ? column : 4, 'k') + pawns_and_pieces +
                                    back_row(color == WHITE ? column : 4, 'K') + " w - - 0 1";
            EXPECT_EQ(king_term(fen, color), terms[color][column]) << fen;
        }
}

}  // namespace
