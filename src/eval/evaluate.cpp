// Static evaluation: material, piece-square tables, pawn structure, rooks and the king.
#include "eval/evaluate.h"

#include <bit>
#include <cstring>

#include "board/position.h"
#include "eval/king_safety.h"

const int piece_values[6] = {100, 300, 300, 500, 900, 0};

// clang-format off
const int mirror_square[64] = {
    56, 57, 58, 59, 60, 61, 62, 63,
    48, 49, 50, 51, 52, 53, 54, 55,
    40, 41, 42, 43, 44, 45, 46, 47,
    32, 33, 34, 35, 36, 37, 38, 39,
    24, 25, 26, 27, 28, 29, 30, 31,
    16, 17, 18, 19, 20, 21, 22, 23,
     8,  9, 10, 11, 12, 13, 14, 15,
     0,  1,  2,  3,  4,  5,  6,  7,
};
// clang-format on

// clang-format off
const int king_middlegame_bonus[64] = {
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -20, -20, -20, -20, -20, -20, -20, -20,
      0,  20,  40, -20,   0, -20,  40,  20,
};
// clang-format on

int file_pawn_rank[2][10];
int piece_material[2];
int pawn_material[2];

namespace {

// clang-format off
const int pawn_square_bonus[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
      5,  10,  15,  20,  20,  15,  10,   5,
      4,   8,  12,  16,  16,  12,   8,   4,
      3,   6,   9,  12,  12,   9,   6,   3,
      2,   4,   6,   8,   8,   6,   4,   2,
      1,   2,   3, -10, -10,   3,   2,   1,
      0,   0,   0, -40, -40,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
};
// clang-format on

// clang-format off
const int knight_square_bonus[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -30, -10, -10, -10, -10, -30, -10,
};
// clang-format on

// clang-format off
const int bishop_square_bonus[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -10, -20, -10, -10, -20, -10, -10,
};
// clang-format on

// clang-format off
const int king_endgame_bonus[64] = {
      0,  10,  20,  30,  30,  20,  10,   0,
     10,  20,  30,  40,  40,  30,  20,  10,
     20,  30,  40,  50,  50,  40,  30,  20,
     30,  40,  50,  60,  60,  50,  40,  30,
     30,  40,  50,  60,  60,  50,  40,  30,
     20,  30,  40,  50,  50,  40,  30,  20,
     10,  20,  30,  40,  40,  30,  20,  10,
      0,  10,  20,  30,  30,  20,  10,   0,
};
// clang-format on

constexpr int KING_SAFETY_THRESHOLD = 1200;

// The pawn terms depend on the pawns alone, and most searched moves leave them where they were:
// the last pawn placement seen, with its file_pawn_rank and pawn-term sums, in step with each other.
bool pawn_cache_valid = false;
std::uint64_t cached_pawn_squares[2];
int cached_file_pawn_rank[2][10];
int cached_pawn_terms[2];

// Returns the pawn term of a pawn of color on row r in file slot f, table index t.
int pawn_term(int color, int r, int f, int t) {
    const int *own = file_pawn_rank[color];
    const int *enemy = file_pawn_rank[color ^ 1];
    int score = pawn_square_bonus[t];
    if (color == WHITE) {
        if (own[f] > r) score -= 10;
        if (own[f - 1] == 0 && own[f + 1] == 0) {
            score -= 20;
        } else if (own[f - 1] < r && own[f + 1] < r) {
            score -= 8;
        }
        if (enemy[f - 1] >= r && enemy[f] >= r && enemy[f + 1] >= r) score += 20 * (7 - r);
    } else {
        if (own[f] < r) score -= 10;
        if (own[f - 1] == 7 && own[f + 1] == 7) {
            score -= 20;
        } else if (own[f - 1] > r && own[f + 1] > r) {
            score -= 8;
        }
        if (enemy[f - 1] <= r && enemy[f] <= r && enemy[f + 1] <= r) score += 20 * r;
    }
    return score;
}

// Returns the rook term of a rook of color on row r in file slot f.
int rook_term(int color, int r, int f) {
    int score = 0;
    if (color == WHITE) {
        if (file_pawn_rank[WHITE][f] == 0) score += file_pawn_rank[BLACK][f] == 7 ? 15 : 10;
        if (r == 1) score += 20;
    } else {
        if (file_pawn_rank[BLACK][f] == 7) score += file_pawn_rank[WHITE][f] == 0 ? 15 : 10;
        if (r == 6) score += 20;
    }
    return score;
}

}  // namespace

int evaluate() {
    // Step 1. Material from the board's piece counts.
    for (int c = WHITE; c <= BLACK; ++c) {
        piece_material[c] = 0;
        for (int p = KNIGHT; p <= QUEEN; ++p) piece_material[c] += piece_values[p] * piece_count[c][p];
        pawn_material[c] = piece_values[PAWN] * piece_count[c][PAWN];
    }

    // Step 2. The rearmost pawn of each file and the pawn terms, unless the pawns are those of the last call.
    if (pawn_cache_valid && cached_pawn_squares[WHITE] == piece_squares[WHITE][PAWN] &&
        cached_pawn_squares[BLACK] == piece_squares[BLACK][PAWN]) {
        std::memcpy(file_pawn_rank, cached_file_pawn_rank, sizeof file_pawn_rank);
    } else {
        for (int f = 0; f < 10; ++f) {
            file_pawn_rank[WHITE][f] = 0;
            file_pawn_rank[BLACK][f] = 7;
        }
        for (std::uint64_t bits = piece_squares[WHITE][PAWN]; bits != 0; bits &= bits - 1) {
            int s = std::countr_zero(bits), r = s / 8, f = s % 8 + 1;
            if (file_pawn_rank[WHITE][f] < r) file_pawn_rank[WHITE][f] = r;
        }
        for (std::uint64_t bits = piece_squares[BLACK][PAWN]; bits != 0; bits &= bits - 1) {
            int s = std::countr_zero(bits), r = s / 8, f = s % 8 + 1;
            if (file_pawn_rank[BLACK][f] > r) file_pawn_rank[BLACK][f] = r;
        }
        for (int c = WHITE; c <= BLACK; ++c) {
            cached_pawn_terms[c] = 0;
            for (std::uint64_t bits = piece_squares[c][PAWN]; bits != 0; bits &= bits - 1) {
                int s = std::countr_zero(bits);
                cached_pawn_terms[c] += pawn_term(c, s / 8, s % 8 + 1, c == WHITE ? s : mirror_square[s]);
            }
            cached_pawn_squares[c] = piece_squares[c][PAWN];
        }
        std::memcpy(cached_file_pawn_rank, file_pawn_rank, sizeof file_pawn_rank);
        pawn_cache_valid = true;
    }

    // Step 3. The other positional terms, piece kind by piece kind; queens have none.
    int sum[2];
    for (int c = WHITE; c <= BLACK; ++c) {
        sum[c] = piece_material[c] + pawn_material[c] + cached_pawn_terms[c];
        const std::uint64_t *own = piece_squares[c];
        for (std::uint64_t bits = own[KNIGHT]; bits != 0; bits &= bits - 1) {
            int s = std::countr_zero(bits);
            sum[c] += knight_square_bonus[c == WHITE ? s : mirror_square[s]];
        }
        for (std::uint64_t bits = own[BISHOP]; bits != 0; bits &= bits - 1) {
            int s = std::countr_zero(bits);
            sum[c] += bishop_square_bonus[c == WHITE ? s : mirror_square[s]];
        }
        for (std::uint64_t bits = own[ROOK]; bits != 0; bits &= bits - 1) {
            int s = std::countr_zero(bits);
            sum[c] += rook_term(c, s / 8, s % 8 + 1);
        }
        for (std::uint64_t bits = own[KING]; bits != 0; bits &= bits - 1) {
            int s = std::countr_zero(bits);
            if (piece_material[c ^ 1] > KING_SAFETY_THRESHOLD)
                sum[c] += c == WHITE ? white_king_score(s) : black_king_score(s);
            else
                sum[c] += king_endgame_bonus[c == WHITE ? s : mirror_square[s]];
        }
    }

    // Step 4. The score for the side to move.
    return side_to_move == WHITE ? sum[WHITE] - sum[BLACK] : sum[BLACK] - sum[WHITE];
}
