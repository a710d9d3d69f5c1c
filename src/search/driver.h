// The search driver: book probe, iterative deepening and the reports of its progress.
#pragma once

#include <cstdint>

#include "board/movegen.h"

constexpr std::int32_t UNLIMITED_TIME_MS = 33554432;

// A mate found n plies from the root scores MATE_SCORE - n for the side that mates; every score
// past MATE_BOUND either way is a mate.
constexpr std::int32_t MATE_SCORE = 10000;
constexpr std::int32_t MATE_BOUND = 9000;

extern std::int32_t time_limit_ms;
extern std::int32_t depth_limit;
extern std::int32_t search_start_ms;

// One finished iteration: its depth and score, the nodes searched so far, the milliseconds since
// the search began and its principal variation (valid until the next iteration starts). A search of
// several lines reports each of them, numbered from 1 in line, best first; one line is line 1.
struct IterationReport {
    std::int32_t line;
    std::int32_t depth;
    std::int32_t score;
    std::int32_t nodes;
    std::int32_t elapsed_ms;
    const Move *pv;
    std::int32_t pv_length;
};

// How often a search in progress is reported, at most.
constexpr std::int32_t SEARCH_PROGRESS_INTERVAL_MS = 1000;

// The search in progress: the iteration under way, the nodes so far, the milliseconds since the
// search began, and the root move being searched (0 before the first) with its place in the
// order the root moves are tried, from 1.
struct ProgressReport {
    std::int32_t depth;
    std::int32_t nodes;
    std::int32_t elapsed_ms;
    Move move;
    std::int32_t move_number;
};

// What the caller hears of a search: started runs once when a search (not a book move) begins,
// iteration after every finished iteration, and progress, for a search run through the engine
// API's engine_search_reporting_progress, every SEARCH_PROGRESS_INTERVAL_MS or a little more
// while it searches (from the clock polls, at no extra clock read). Any may be null;
// the search itself prints nothing, and what it searches does not depend on them. Only timed
// reports carry elapsed_ms (else -1): each costs a clock read, and the clock is otherwise read
// only by the time polls.
struct SearchHooks {
    void (*started)();
    void (*iteration)(const IterationReport &report);
    bool timed;
    void (*progress)(const ProgressReport &report) = nullptr;
};

// The hooks of a search nobody watches.
constexpr SearchHooks SILENT_SEARCH = {nullptr, nullptr, false};

// Another way to run the iterations, for several lines or a strength level: deepen runs them in
// place of the one-line loop, under the same set-up and time-out, and settle, after a time-out
// with the position restored, leaves the move to play (or 0) in pv_table[0][0].
struct DeepeningMethod {
    void (*deepen)(const SearchHooks &hooks);
    void (*settle)();
};

// The method of the searches that follow; null, as the library's own loops leave it, for the one
// line at full strength.
extern const DeepeningMethod *deepening_method;

// Tells the hooks of a finished iteration of depth: line (from 1) scored score with its principal
// variation pv of pv_length moves.
void report_line(const SearchHooks &hooks, std::int32_t line, std::int32_t depth, std::int32_t score, const Move *pv,
                 std::int32_t pv_length);

// The depth of the iteration under way.
extern std::int32_t iteration_depth;

// The first two moves of the line of the last iteration the search finished (0 where it has
// none): with the line the stopped iteration had reached, what the reply it expects comes from.
extern Move finished_line[2];

// Searches the game position and leaves the move to play in pv_table[0][0] (0 when none).
void find_best_move(const SearchHooks &hooks);
