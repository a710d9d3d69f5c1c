// The search driver: the book probe, iterative deepening of one line or several, a level's
// choice among them, and the reports of the search's progress.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "pocketknight/engine.h"
#include "search/strength.h"

constexpr std::int32_t UNLIMITED_TIME_MS = ENGINE_UNLIMITED_TIME_MS;

// How often a search in progress is reported, at most.
constexpr std::int32_t SEARCH_PROGRESS_INTERVAL_MS = 1000;

// The search under way, set up from the caller's request as it starts and read by the deepening
// loop; nothing changes it while the search runs. The clock poll's own part is search_clock.
struct SearchState {
    EngineSearch request;     // the caller's limits and play, as given
    bool levelled;            // a strength level plays
    StrengthPlan plan;        // the level's plan for this move, when levelled
    std::int32_t last_depth;  // the deepest iteration: the request's, or the level's when less
    int lines_reported;       // how many lines each iteration reports
    int lines_found;          // how many it finds: those reported, or more that a level weighs
    std::int32_t start_ms;    // the tick the search began
};
extern SearchState search_state;

// The depth of the iteration under way.
extern std::int32_t iteration_depth;

// The first two moves of the line of the last iteration the search finished (0 where it has
// none): with the line the stopped iteration had reached, what the reply it expects comes from.
extern Move finished_line[2];

// Searches the game position as request asks, telling hooks, and leaves the move to play in
// pv_table[0][0] (0 when none); the book answers first, when one is open.
void find_best_move(const EngineSearch &request, const EngineHooks &hooks);

// Forgets everything earlier searches left (their lines, principal variations, history counters
// and cached pawn terms), as a new game does.
void forget_searches();

// Sets the running search's stop budget_ms from now, within a level's thinking time, and lets
// its clock run: the one place the stop tick is set, as a search starts and on ponderhit.
void schedule_stop(std::int32_t budget_ms);
