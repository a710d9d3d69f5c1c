// Move text in both directions: coordinates (e2e4, e7e8=q) in movetext.cpp and standard algebraic
// notation (SAN) in san.cpp.
#pragma once

#include <cstdint>

#include "board/movegen.h"

// Room for the longest SAN text format_san writes, and its NUL.
constexpr int SAN_CAPACITY = 16;

// Why parse_san found no move: the text reads as no move, no legal move fits it, several do.
constexpr int SAN_UNREADABLE = 1;
constexpr int SAN_ILLEGAL = 2;
constexpr int SAN_AMBIGUOUS = 3;

// Returns 1 when c is a file letter a..h, or a rank digit 1..8.
inline bool is_file_letter(char c) { return c >= 'a' && c <= 'h'; }
inline bool is_rank_digit(char c) { return c >= '1' && c <= '8'; }

// Returns the square that the two characters at text name (a file a..h, a rank 1..8), or -1.
int parse_square(const char *text);

// Returns the piece code that the upper-case letter c names (PNBRQK), or -1.
int piece_of_letter(char c);

// Returns the coordinate text of m (e2e4, e7e8=q) in a buffer that the next call overwrites.
const char *format_move(Move m);

// Returns the move_stack index of the root move that text names, or -1.
std::int32_t parse_move_text(const char *text);

// Returns the SAN of m, a legal move of the root list (Nbd2, exd6, O-O, b8=N, Qh5#), in a buffer
// that the next call overwrites.
const char *format_san(Move m);

// Returns the legal move of the root list that the `length` characters of SAN text name (check and
// mate signs and annotations after it allowed, 0 for O in castling, the x of a capture optional,
// a promotion with or without '='), or 0 with the reason, a SAN_ code, in *why.
Move parse_san(const char *text, int length, int *why);
