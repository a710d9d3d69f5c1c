// Coordinate move text in both directions.
#pragma once

#include <cstdint>

#include "board/movegen.h"

// Returns the coordinate text of m (e2e4, e7e8=q) in a buffer that the next call overwrites.
const char *format_move(Move m);

// Returns the move_stack index of the root move that text names, or -1.
std::int32_t parse_move_text(const char *text);
