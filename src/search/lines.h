// Searches of several root lines: analysis that shows the best few moves, and strength levels,
// which weigh them before choosing.
#pragma once

#include <cstdint>

// The most lines a search reports.
constexpr int LINES_MAX = 8;

// Sets the searches that follow to report lines best lines (1 to LINES_MAX) and to play at elo
// (0: full strength; else clamped to the levels' range) under seed. With one line at full strength
// the search is the one-line search exactly.
void lines_configure(int lines, std::int32_t elo, std::uint32_t seed);
