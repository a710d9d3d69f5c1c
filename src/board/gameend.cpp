// Legality, repetition counting and which result ends the game.
#include "board/gameend.h"

#include "board/makemove.h"
#include "board/position.h"

namespace {

// Returns how many records since the last capture or pawn move hold the current key, and also
// the current castling rights when same_rights is set.
int count_earlier_occurrences(bool same_rights) {
    int n = halfmove_clock;
    if (n <= 0) return 0;
    int first = game_ply - n;
    if (first < 0) first = 0;  // a clock older than the history (never after reset_position)
    int count = 0;
    for (int k = first; k < game_ply; ++k)
        if (game_history[k].position_key == position_key &&
            (!same_rights || game_history[k].castle_rights == castle_rights))
            ++count;
    return count;
}

}  // namespace

int is_legal_move(Move m) {
    if (!make_move(m)) return 0;
    unmake_move();
    return 1;
}

Move first_legal_move() {
    for (int i = ply_first_move[search_ply]; i < ply_first_move[search_ply + 1]; ++i)
        if (is_legal_move(move_stack[i].move)) return move_stack[i].move;
    return 0;
}

int count_repetitions() { return count_earlier_occurrences(false); }

int game_result() {
    // Step 1. No legal move: mate or stalemate.
    if (first_legal_move() == 0) {
        int king = find_king(side_to_move);
        if (king >= 0 && !square_attacked(king, opponent_side)) return GAME_STALEMATE;
        return side_to_move == WHITE ? GAME_BLACK_MATES : GAME_WHITE_MATES;
    }
    // Step 2. Threefold repetition, then the fifty-move rule.
    // A result line is a claim, so a repetition needs the same castling rights too. A key can hold
    // an en-passant square no pawn can use; that only hides a repetition, it never invents one.
    if (count_earlier_occurrences(true) == 2) return GAME_DRAW_BY_REPETITION;
    if (halfmove_clock >= 100) return GAME_DRAW_BY_FIFTY_MOVES;
    return GAME_GOES_ON;
}
