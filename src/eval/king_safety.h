// King safety: middlegame table and pawn shelter, scaled by the opponent's material.
#pragma once

// Returns the pawn-shelter part of the king term of a king of color on column (0 = a-file), read from
// file_pawn_rank.
int king_shelter(int color, int column);

// The opposing pieces' material at the start: the king term counts in full against all of them.
constexpr int FULL_SET_MATERIAL = 3100;

// Returns the king term k (table entry plus shelter) scaled by the opposing pieces' material. Inline:
// evaluate scales both kings at nearly every node, and the division by a constant is a multiply.
inline int scale_king_term(int k, int opposing_material) { return k * opposing_material / FULL_SET_MATERIAL; }
