// King safety: the middlegame table plus the pawn shelter, scaled by the opponent's pieces.
#include "eval/king_safety.h"

#include "board/position.h"
#include "eval/evaluate.h"

namespace {

constexpr int FULL_SET_MATERIAL = 3100;

// Shelter penalties by the row of the rearmost pawn on the file, [king's colour][row]: of the
// king's own pawn (unmoved 0, one step -10, none -25, further -20) and of the enemy's (none -15,
// on the king's third rank -10, on its fourth -5). A file without a white pawn reads row 0, a file
// without a black pawn row 7.
const int own_shelter_penalty[2][8] = {
    {-25, -20, -20, -20, -20, -10, 0, -20},
    {-20, 0, -10, -20, -20, -20, -20, -25},
};
const int enemy_shelter_penalty[2][8] = {
    {0, 0, 0, 0, -5, -10, 0, -15},
    {-15, 0, -10, -5, 0, 0, 0, 0},
};

// Returns the shelter penalty of one file slot for a king of color.
inline int shelter(int color, int slot) {
    return own_shelter_penalty[color][file_pawn_rank[color][slot]] +
           enemy_shelter_penalty[color][file_pawn_rank[color ^ 1][slot]];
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
