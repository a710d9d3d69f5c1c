// The search driver: book probe, iterative deepening and thinking output.
#pragma once

#include <cstdint>

constexpr std::int32_t UNLIMITED_TIME_MS = 33554432;

constexpr int OUTPUT_SILENT = 0;
constexpr int OUTPUT_CONSOLE = 1;
constexpr int OUTPUT_XBOARD = 2;

extern std::int32_t time_limit_ms;
extern std::int32_t depth_limit;
extern std::int32_t search_start_ms;

// Searches the game position and leaves the move to play in pv_table[0][0] (0 when none).
void find_best_move(std::int32_t output_mode);
