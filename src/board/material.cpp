// Dead positions: which side can no longer mate, and the game result that counts them as drawn.
#include "board/material.h"

#include "board/gameend.h"
#include "board/position.h"

int side_cannot_mate(int color) {
    int own = 0, own_knights = 0, other_blockers = 0;  // blockers: the other side's pieces but king and queens
    int bishop_colors = 0;                             // bit 0: a bishop on a light square, bit 1: on a dark one
    bool pawn_or_knight = false;
    for (int s = 0; s < 64; ++s) {
        int piece = board_piece[s];
        if (piece == EMPTY) continue;
        if (piece == PAWN || piece == KNIGHT) pawn_or_knight = true;
        if (piece == BISHOP) bishop_colors |= 1 << ((s / 8 + s % 8) % 2);
        if (board_color[s] == color) {
            ++own;
            if (piece == PAWN || piece == ROOK || piece == QUEEN) return 0;
            if (piece == KNIGHT) ++own_knights;
        } else if (piece != KING && piece != QUEEN) {
            ++other_blockers;
        }
    }
    if (own == 1) return 1;
    if (own_knights > 0) return own == 2 && other_blockers == 0;
    // Bishops of one square colour mate only with a pawn or knight to block a flight square.
    return bishop_colors != 3 && !pawn_or_knight;
}

int game_result_with_material() {
    int result = game_result();
    if (result == GAME_GOES_ON && side_cannot_mate(WHITE) && side_cannot_mate(BLACK))
        return GAME_DRAW_BY_INSUFFICIENT_MATERIAL;
    return result;
}
