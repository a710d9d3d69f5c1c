// How long to think about one move under a chess clock.
#pragma once

#include <cstdint>

// The moves the clock is shared among when it does not say (no moves to go), and at most.
constexpr std::int32_t TIME_BUDGET_MOVES_AHEAD = 30;
constexpr std::int32_t TIME_BUDGET_MOVES_MAX = 50;

// The most of the clock held back for the lag of the moves ahead: one part in this many.
constexpr std::int32_t TIME_BUDGET_MARGIN_SHARE = 5;

// Returns the milliseconds to spend on this move, from the clock's remaining time, the increment
// added after each move, the moves until the next time control (0 when none) and the overhead
// that lag costs per move: an even share, among the moves ahead, of the remaining time and their
// increments less the overhead of each of them and one more, where that lag takes at most a
// fifth of the clock (what the increments leave of it); never more than half of what
// remains after this move's overhead (seven eighths with one move to go, the clock being
// refilled after it), never below 0 and never more than the search's longest budget.
// Negative inputs count as 0.
std::int32_t time_budget_ms(std::int32_t remaining_ms, std::int32_t increment_ms, std::int32_t moves_to_go,
                            std::int32_t overhead_ms);
