// King safety: the middlegame table plus the pawn shelter, scaled by the opponent's pieces.
#include "eval/king_safety.h"

#include "board/position.h"
#include "eval/evaluate.h"

namespace {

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

}  // namespace

int king_shelter(int color, int column) {
    if (column <= 2) return shelter(color, 1) + shelter(color, 2) + shelter(color, 3) / 2;
    if (column >= 5) return shelter(color, 8) + shelter(color, 7) + shelter(color, 6) / 2;
    int k = 0;
    for (int slot = column; slot <= column + 2; ++slot)
        if (file_pawn_rank[WHITE][slot] == 0 && file_pawn_rank[BLACK][slot] == 7) k -= 10;
    return k;
}
