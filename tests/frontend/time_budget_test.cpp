// The time budget: its shares of the clock, and whole games played on it that never run out.
#include <gtest/gtest.h>

#include <climits>

#include "frontend/time_budget.h"
#include "search/driver.h"

namespace {

TEST(TimeBudget, SharesOfTheClock) {
    struct Case {
        std::int32_t remaining, increment, moves_to_go, overhead, budget;
    } cases[] = {
        {60030, 0, 0, 30, 1970},                      // (60030 - 31 * 30) / 30: the lag of 30 moves and one kept back
        {60030, 1000, 0, 30, 2936},                   // (60030 + 29 * 1000 - 31 * 30) / 30: the increments to come
        {10030, 0, 5, 30, 1970},                      // (10030 - 6 * 30) / 5: moves to go share it instead
        {10030, 0, 2, 30, 4970},                      //
        {10030, 0, 1, 30, 8750},                      // the last move before the control keeps an eighth
        {1000, 5000, 0, 0, 500},                      // never more than half of what is left
        {30, 1000, 0, 30, 0},                         // nothing left after the overhead
        {1000, 0, 0, 30, 26},                         // (1000 - 1000 / 5) / 30: a short clock holds back a fifth
        {1000, 10, 0, 30, 26},                        // the increments pay no lag: the clock pays a fifth
        {1000, 50, 0, 30, 50},                        // (1000 + 29 * 50 - 31 * 30) / 30: they pay it all
        {3000, 0, 0, 30, 80},                         // (3000 - 600) / 30, not (3000 - 31 * 30) / 30
        {10000, 100, 0, 30, 399},                     // (10000 + 29 * 100 - 31 * 30) / 30: the lag is less than a fifth
        {60000, 0, 40, 30, 1469},                     // (60000 - 41 * 30) / 40
        {100, 0, 0, 30, 2},                           // (100 - 100 / 5) / 30
        {-400, 1000, 0, 30, 0},                       // a clock already below zero
        {5000, -100, -3, -20, 166},                   // negative inputs count as 0
        {INT_MAX, INT_MAX, 0, 0, UNLIMITED_TIME_MS},  // the search's longest budget
        {INT_MAX, 0, INT_MAX, 5000, UNLIMITED_TIME_MS},
        {100000, 0, 1000, 0, 2000},  // at most 50 moves share the clock
    };
    for (const Case &c : cases)
        EXPECT_EQ(time_budget_ms(c.remaining, c.increment, c.moves_to_go, c.overhead), c.budget)
            << c.remaining << " " << c.increment << " " << c.moves_to_go << " " << c.overhead;
}

TEST(TimeBudget, GamesOnTheClockNeverRunOut) {
    // Each move takes its whole budget and then its lag; then the increment comes, and with moves
    // to go the clock is refilled at each control. Without an increment the lag alone ends any
    // clock, so those games are of a hundred moves. The lag is the overhead the engine is told
    // of, or less: a short clock holds back at most a fifth for it, so a lag as large as the
    // overhead on every move of a long game can end a short clock, as it would any budget worth
    // thinking with. The last five are the controls of engine testers, with the lag of a pipe
    // and, at 1+0.01, a lag as large as the increment.
    struct Control {
        std::int32_t base, increment, moves_per_control, overhead, lag, moves;
    } controls[] = {
        {60000, 0, 0, 30, 30, 100},     {10000, 0, 0, 30, 10, 100},     {3000, 0, 0, 10, 5, 100},
        {180000, 2000, 0, 30, 30, 300}, {15000, 100, 0, 100, 100, 300}, {1000, 50, 0, 30, 30, 300},
        {3600000, 0, 40, 30, 30, 300},  {60000, 0, 10, 30, 30, 300},    {5000, 0, 1, 50, 50, 300},
        {1000, 10, 0, 30, 3, 300},      {3000, 0, 0, 30, 3, 100},       {10000, 100, 0, 30, 3, 300},
        {60000, 0, 40, 30, 3, 300},     {1000, 10, 0, 30, 10, 300},
    };
    for (const Control &c : controls) {
        std::int64_t clock = c.base;
        std::int32_t to_go = c.moves_per_control;
        for (int move = 1; move <= c.moves; ++move) {
            std::int32_t budget = time_budget_ms(static_cast<std::int32_t>(clock), c.increment, to_go, c.overhead);
            ASSERT_GE(budget, 0);
            clock -= budget + c.lag;
            ASSERT_GT(clock, 0) << "base " << c.base << " inc " << c.increment << " moves " << c.moves_per_control
                                << ": flag fell at move " << move;
            clock += c.increment;
            if (c.moves_per_control > 0 && --to_go == 0) {
                clock += c.base;
                to_go = c.moves_per_control;
            }
        }
    }
}

}  // namespace
