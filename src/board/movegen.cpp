// Pseudo-legal move generation. The order of appending is behaviour: the
// search breaks score ties by list order and move text relies on it.
#include "board/movegen.h"

#include <bit>

#include "board/position.h"

ScoredMove move_stack[MOVE_STACK_CAPACITY];
int ply_first_move[PLY_CAPACITY];
std::int32_t history_scores[64][64];

namespace {

// Appends one entry at the end of the current ply's run; a full stack drops it.
inline void append(Move m, std::int32_t score) {
    int &end = ply_first_move[search_ply + 1];
    if (end >= MOVE_STACK_CAPACITY) return;
    move_stack[end].move = m;
    move_stack[end].score = score;
    ++end;
}

// Returns the ordering score of a non-promotion move from `from` to `to`.
inline std::int32_t order_score(int from, int to) {
    if (board_color[to] == EMPTY) return history_scores[from][to];
    return 1000000 + 10 * board_piece[to] - board_piece[from];
}

// Returns 1 when square holds a pawn of color.
inline int holds_pawn(int square, int color) { return board_color[square] == color && board_piece[square] == PAWN; }

// Appends the moves of the non-pawn piece on square i; captures_only skips quiet moves.
void piece_moves(int i, bool captures_only) {
    int piece = board_piece[i];
    for (int k = 0; k < piece_direction_count[piece]; ++k) {
        int d = piece_directions[piece][k];
        int t = frame_to_square[square_to_frame[i] + d];
        while (t != OFF_BOARD) {
            if (board_color[t] == EMPTY) {
                if (!captures_only) append(make_move_word(i, t, 0, 0), history_scores[i][t]);
                if (!piece_slides[piece]) break;
                t = frame_to_square[square_to_frame[t] + d];
            } else {
                if (board_color[t] == opponent_side) append(make_move_word(i, t, 0, MOVE_CAPTURE), order_score(i, t));
                break;
            }
        }
    }
}

// Appends the diagonal pawn captures from square i, toward the a-file first.
void pawn_captures(int i) {
    int column = i % 8;
    if (side_to_move == WHITE) {
        if (column != 0 && board_color[i - 9] == BLACK) push_move(i, i - 9, MOVE_PAWN | MOVE_CAPTURE);
        if (column != 7 && board_color[i - 7] == BLACK) push_move(i, i - 7, MOVE_PAWN | MOVE_CAPTURE);
    } else {
        if (column != 0 && board_color[i + 7] == WHITE) push_move(i, i + 7, MOVE_PAWN | MOVE_CAPTURE);
        if (column != 7 && board_color[i + 9] == WHITE) push_move(i, i + 9, MOVE_PAWN | MOVE_CAPTURE);
    }
}

// Appends the en-passant captures onto ep_square.
void en_passant_moves() {
    int e = ep_square;
    if (e == NO_SQUARE) return;
    int column = e % 8;
    const int flags = MOVE_PAWN | MOVE_EN_PASSANT | MOVE_CAPTURE;
    if (side_to_move == WHITE) {
        if (column != 0 && holds_pawn(e + 7, WHITE)) push_move(e + 7, e, flags);
        if (column != 7 && holds_pawn(e + 9, WHITE)) push_move(e + 9, e, flags);
    } else {
        if (column != 0 && holds_pawn(e - 9, BLACK)) push_move(e - 9, e, flags);
        if (column != 7 && holds_pawn(e - 7, BLACK)) push_move(e - 7, e, flags);
    }
}

// Appends a castling entry for the king's move from -> to.
void push_castle(int from, int to) { append(make_move_word(from, to, 0, MOVE_CASTLE), order_score(from, to)); }

}  // namespace

void push_promotions(int from, int to, int flags) {
    int promotion_flags = flags | MOVE_PROMOTION;
    append(make_move_word(from, to, KNIGHT, promotion_flags), 1000010);
    append(make_move_word(from, to, BISHOP, promotion_flags), 1000020);
    append(make_move_word(from, to, ROOK, promotion_flags), 1000030);
    append(make_move_word(from, to, QUEEN, promotion_flags), 1000040);
}

void push_move(int from, int to, int flags) {
    if ((flags & MOVE_PAWN) && (side_to_move == WHITE ? to <= 7 : to >= 56)) {
        push_promotions(from, to, flags);
        return;
    }
    append(make_move_word(from, to, 0, flags), order_score(from, to));
}

void generate_moves() {
    ply_first_move[search_ply + 1] = ply_first_move[search_ply];
    for (std::uint64_t own = color_squares[side_to_move]; own != 0; own &= own - 1) {
        int i = std::countr_zero(own);  // the side's pieces in square order
        if (board_piece[i] != PAWN) {
            piece_moves(i, false);
            continue;
        }
        pawn_captures(i);
        if (side_to_move == WHITE) {
            if (board_color[i - 8] == EMPTY) {
                push_move(i, i - 8, MOVE_PAWN);
                if (i >= 48 && board_color[i - 16] == EMPTY) push_move(i, i - 16, MOVE_PAWN | MOVE_PAWN_DOUBLE);
            }
        } else {
            if (board_color[i + 8] == EMPTY) {
                push_move(i, i + 8, MOVE_PAWN);
                if (i <= 15 && board_color[i + 16] == EMPTY) push_move(i, i + 16, MOVE_PAWN | MOVE_PAWN_DOUBLE);
            }
        }
    }
    if (side_to_move == WHITE) {
        if (castle_rights & CASTLE_WHITE_KING) push_castle(60, 62);
        if (castle_rights & CASTLE_WHITE_QUEEN) push_castle(60, 58);
    } else {
        if (castle_rights & CASTLE_BLACK_KING) push_castle(4, 6);
        if (castle_rights & CASTLE_BLACK_QUEEN) push_castle(4, 2);
    }
    en_passant_moves();
}

void generate_captures() {
    ply_first_move[search_ply + 1] = ply_first_move[search_ply];
    for (std::uint64_t own = color_squares[side_to_move]; own != 0; own &= own - 1) {
        int i = std::countr_zero(own);  // the side's pieces in square order
        if (board_piece[i] != PAWN) {
            piece_moves(i, true);
            continue;
        }
        pawn_captures(i);
        if (side_to_move == WHITE) {
            if (i <= 15 && board_color[i - 8] == EMPTY) push_move(i, i - 8, MOVE_PAWN);
        } else {
            if (i >= 48 && board_color[i + 8] == EMPTY) push_move(i, i + 8, MOVE_PAWN);
        }
    }
    en_passant_moves();
}
