// King safety: middlegame table and pawn shelter, scaled by the opponent's material.
#pragma once

#include <cstdint>

#if defined(__ELF__)
#pragma GCC visibility push(hidden)
#endif

// Writes the pawn shelter of a king of each colour on each wing, shelter[2 * wing + colour] (wing 0
// for columns a to c, 1 for f to h), for the white pawns white and the black pawns black, a white pawn
// on row 0 and a black pawn on row 7 left out: each column's penalties for its rearmost own and
// enemy pawns, the inner column (c or f) at half weight.
void find_wing_shelters(std::uint64_t white, std::uint64_t black, std::int8_t shelter[4]);

// Returns the pawn shelter of a king on centre column (3 or 4): -10 for each column beside it and its
// own with no pawn, bit c of bare_files for column c.
int centre_shelter(int column, unsigned bare_files);

// The opposing pieces' material at the start: the king term counts in full against all of them.
constexpr int FULL_SET_MATERIAL = 3100;

// Returns the king term k (table entry plus shelter) scaled by the opposing pieces' material. Inline:
// evaluate scales both kings at nearly every node, and the division by a constant is a multiply.
inline int scale_king_term(int k, int opposing_material) { return k * opposing_material / FULL_SET_MATERIAL; }

#if defined(__ELF__)
#pragma GCC visibility pop
#endif
