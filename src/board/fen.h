// Positions as FEN text, read and written without allocation.
#pragma once

// Room for the longest text position_to_fen writes, and its NUL.
constexpr int FEN_CAPACITY = 96;

// Sets the whole position from FEN text (4 to 6 blank-separated fields; the move number, any
// whole number, is read and dropped) with an empty game history at ply 0, and rebuilds the kept
// state. Returns null, or a message naming the field and the reason, and then the position is
// untouched. Positions no search may start from are refused too: a colour without exactly one
// king, a pawn on the first or last rank, the side not to move in check.
const char *set_position_from_fen(const char *fen);

// Sets the position as set_position_from_fen does, or from the board field alone, the
// placement-only FEN other tools accept: it is completed as White to move, with every castling
// right whose king and rook stand on their starting squares, no en-passant square, half-move
// clock 0 and move 1. Returns what set_position_from_fen returns; *completed is 1 when the text
// was a placement that was completed and read, else 0.
const char *set_position_from_fen_or_placement(const char *fen, int *completed);

// Returns the FEN text of the current position (move number 1) in a buffer that the next call overwrites.
const char *position_to_fen();
