// Static evaluation of the position for the side to move.
#pragma once

#include <cstdint>

// The engine's state and functions are the shared library's own (it exports only Run): declared
// hidden, they are reached directly rather than through the global offset table and the PLT.
#if defined(__ELF__)
#pragma GCC visibility push(hidden)
#endif

extern const int mirror_square[64];
extern const int king_middlegame_bonus[64];

// Scratch of the last evaluate call, read by king safety: the rearmost pawn's row on each file slot,
// [colour][slot], in the pawn-table entry of that call's pawns.
extern std::int8_t (*file_pawn_rank)[10];
extern int piece_material[2];
extern int pawn_material[2];

// Returns the static score in centipawns from the side to move's point of view.
int evaluate();

#if defined(__ELF__)
#pragma GCC visibility pop
#endif
