// Static evaluation of the position for the side to move.
#pragma once

#include <cstdint>

// The engine's state and functions are the shared library's own (it exports only Run): declared
// hidden, they are reached directly rather than through the global offset table and the PLT.
#if defined(__ELF__)
#pragma GCC visibility push(hidden)
#endif

// A column set times this is the set of those columns' squares; shifted by c, the squares of column c.
constexpr std::uint64_t EVERY_ROW = 0x0101010101010101u;

// Returns the static score in centipawns from the side to move's point of view.
int evaluate();

// Empties the cache of pawn terms, so that nothing of earlier searches is left in it.
void clear_pawn_table();

#if defined(__ELF__)
#pragma GCC visibility pop
#endif
