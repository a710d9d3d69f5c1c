// Static evaluation of the position for the side to move.
#pragma once

#include <cstdint>

// The engine's state and functions are the shared library's own (it exports only Run): declared
// hidden, they are reached directly rather than through the global offset table and the PLT.
#if defined(__ELF__)
#pragma GCC visibility push(hidden)
#endif

extern const int king_middlegame_bonus[64];

// The rearmost pawn's row on each file slot, [colour][slot] (slots 0 and 9 are sentinels beside the
// a- and h-files), of the pawns last worked out by find_file_pawn_ranks; read by king safety.
extern std::int8_t file_pawn_rank[2][10];
extern int piece_material[2];
extern int pawn_material[2];

// Fills file_pawn_rank from the current pawns: a file without a white pawn reads row 0, a file without
// a black pawn row 7.
void find_file_pawn_ranks();

// Returns the static score in centipawns from the side to move's point of view.
int evaluate();

#if defined(__ELF__)
#pragma GCC visibility pop
#endif
