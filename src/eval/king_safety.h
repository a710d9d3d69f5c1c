// King safety: middlegame table and pawn shelter, scaled by the opponent's material.
#pragma once

// Returns the king term of the white king on square, to add to WHITE's sum.
int white_king_score(int square);

// Returns the king term of the black king on square, to add to BLACK's sum.
int black_king_score(int square);
