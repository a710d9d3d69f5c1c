// How long to think about one move under a chess clock.
#include "time_budget.h"

#include "pocketknight/engine.h"

std::int32_t time_budget_ms(std::int32_t remaining_ms, std::int32_t increment_ms, std::int32_t moves_to_go,
                            std::int32_t overhead_ms) {
    // 64-bit arithmetic: every input may be near the 32-bit limit.
    std::int64_t remaining = remaining_ms > 0 ? remaining_ms : 0;
    std::int64_t increment = increment_ms > 0 ? increment_ms : 0;
    std::int64_t overhead = overhead_ms > 0 ? overhead_ms : 0;
    std::int64_t usable = remaining - overhead;
    if (usable <= 0) return 0;  // the search then stops at its first poll with a legal move

    // Step 1. The share of what the moves ahead bring: their increments less their lag and this
    // move's, so that lag never eats the clock. Where the lag is more, the clock pays it, but at
    // most a fifth of it: on a short clock the lag of thirty moves is more than the whole clock,
    // and held back whole it would leave nothing to think with, for a lag real games see far
    // below the overhead. As the clock runs low, so does the part held back.
    std::int64_t moves = moves_to_go > 0 ? moves_to_go : TIME_BUDGET_MOVES_AHEAD;
    if (moves > TIME_BUDGET_MOVES_MAX) moves = TIME_BUDGET_MOVES_MAX;
    std::int64_t net = increment * (moves - 1) - overhead * (moves + 1);
    if (net < -(remaining / TIME_BUDGET_MARGIN_SHARE)) net = -(remaining / TIME_BUDGET_MARGIN_SHARE);
    std::int64_t ahead = remaining + net;
    std::int64_t budget = ahead > 0 ? ahead / moves : 0;

    // Step 2. The reserve for the moves after this one.
    std::int64_t cap = moves == 1 ? usable - usable / 8 : usable / 2;
    if (budget > cap) budget = cap;
    if (budget > ENGINE_UNLIMITED_TIME_MS)
        budget = ENGINE_UNLIMITED_TIME_MS;  // the stop tick must stay ahead of the clock
    return static_cast<std::int32_t>(budget);
}
