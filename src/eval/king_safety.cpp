// King safety: the middlegame table plus the pawn shelter, scaled by the opponent's pieces.
#include "eval/king_safety.h"

#include "board/position.h"
#include "eval/evaluate.h"

namespace {

constexpr int FULL_SET_MATERIAL = 3100;

// Returns the shelter penalty of one file slot for a king of color.
int shelter(int color, int slot) {
    int own = file_pawn_rank[color][slot];
    int enemy = file_pawn_rank[color ^ 1][slot];
    int penalty = 0;
    if (color == WHITE) {
        if (own == 6) {
        } else if (own == 5) {
            penalty -= 10;
        } else if (own == 0) {
            penalty -= 25;
        } else {
            penalty -= 20;
        }
        if (enemy == 7) {
            penalty -= 15;
        } else if (enemy == 5) {
            penalty -= 10;
        } else if (enemy == 4) {
            penalty -= 5;
        }
    } else {
        if (own == 1) {
        } else if (own == 2) {
            penalty -= 10;
        } else if (own == 7) {
            penalty -= 25;
        } else {
            penalty -= 20;
        }
        if (enemy == 0) {
            penalty -= 15;
        } else if (enemy == 2) {
            penalty -= 10;
        } else if (enemy == 3) {
            penalty -= 5;
        }
    }
    return penalty;
}

// Returns the king term of a king of color on square, table entry already looked up in k.
int king_score(int color, int square, int k) {
    int col = square % 8;
    if (col <= 2) {
        k += shelter(color, 1) + shelter(color, 2) + shelter(color, 3) / 2;
    } else if (col >= 5) {
        k += shelter(color, 8) + shelter(color, 7) + shelter(color, 6) / 2;
    } else {
        for (int slot = col; slot <= col + 2; ++slot)
            if (file_pawn_rank[WHITE][slot] == 0 && file_pawn_rank[BLACK][slot] == 7) k -= 10;
    }
    return k * piece_material[color ^ 1] / FULL_SET_MATERIAL;
}

}  // namespace

int white_king_score(int square) { return king_score(WHITE, square, king_middlegame_bonus[square]); }

int black_king_score(int square) { return king_score(BLACK, square, king_middlegame_bonus[mirror_square[square]]); }
