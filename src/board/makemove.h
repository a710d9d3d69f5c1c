// Attack tests, and making and taking back moves with full legality.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "board/position.h"

// The engine's state and functions are the shared library's own (it exports only Run): declared
// hidden, they are reached directly rather than through the global offset table and the PLT.
#if defined(__ELF__)
#pragma GCC visibility push(hidden)
#endif

// Records of game_history: 1024, because engine games nobody adjudicates can pass 200 moves; at 64
// bytes a record the fixed array is 64 KiB. A game holds at most 1023 half-moves, so one record is
// always free for the result report's trial move; with none left every move would be refused, and a
// full game would be reported as mate or stalemate.
constexpr int GAME_HISTORY_CAPACITY = 1024;

// One move made: the kept state as it was before it (castle_rights, ep_square, halfmove_clock and
// position_key among it), which unmake_move copies back, and what the board arrays need. 56 bytes
// padded to 64, so that a record's offset is the ply shifted.
struct alignas(64) UndoRecord : KeptState {
    Move move;
    int captured_piece;
};
static_assert(sizeof(UndoRecord) == 64);

extern UndoRecord game_history[GAME_HISTORY_CAPACITY];

// Returns the square of color's king, or -1 when it has none.
int find_king(int color);

// Returns 1 when a piece of by_color attacks square, else 0.
int square_attacked(int square, int by_color);

// Returns 1 when color's king is attacked or color has no king, else 0.
int in_check(int color);

// Plays move; returns 1, or 0 with everything unchanged when it is illegal or the history is full.
int make_move(Move move);

// Plays move as make_move does, for a caller that knows whether the side to move is in check: when it
// is not (checked 0), a move of another piece than the king is tested only for the check it uncovers.
int make_search_move(Move move, int checked);

// Takes back the move of the last history record, giving the turn back to the side that made it.
void unmake_move();

#if defined(__ELF__)
#pragma GCC visibility pop
#endif
