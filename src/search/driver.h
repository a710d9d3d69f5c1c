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
// the search began and its principal variation (valid until the next iteration starts).
struct IterationReport {
    std::int32_t depth;
    std::int32_t score;
    std::int32_t nodes;
    std::int32_t elapsed_ms;
    const Move *pv;
    std::int32_t pv_length;
};

// What the caller hears of a search: started runs once when a search (not a book move) begins,
// iteration after every finished iteration. Either may be null; the search itself prints nothing.
// Only timed reports carry elapsed_ms (else -1): each costs a clock read, and the clock is
// otherwise read only by the time polls.
struct SearchHooks {
    void (*started)();
    void (*iteration)(const IterationReport &report);
    bool timed;
};

// The hooks of a search nobody watches.
constexpr SearchHooks SILENT_SEARCH = {nullptr, nullptr, false};

// The reply the last search expects to the move it left in pv_table[0][0], or 0: the second move
// of that move's line, from the iteration that stopped once it had chosen the move, else from
// the last one finished. A book move leaves 0: the book, not the search, knows its replies.
extern Move expected_reply;

// Searches the game position and leaves the move to play in pv_table[0][0] (0 when none).
void find_best_move(const SearchHooks &hooks);
