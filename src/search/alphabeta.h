// Alpha-beta with quiescence, move ordering and the principal variation.
#pragma once

#include <atomic>
#include <climits>
#include <csetjmp>
#include <cstdint>

#include "board/movegen.h"
#include "search/driver.h"

// The engine's state and functions are the shared library's own (it exports only Run): declared
// hidden, they are reached directly rather than through the global offset table and the PLT.
#if defined(__ELF__)
#pragma GCC visibility push(hidden)
#endif

constexpr std::int32_t PV_BONUS = 10000000;

extern Move pv_table[PLY_CAPACITY][PLY_CAPACITY];
extern std::int32_t pv_length[PLY_CAPACITY];
extern int pv_follow;
extern std::int32_t node_count;
// The tick at which the search stops; atomic, since a front end's input reader may move it (ponderhit).
extern std::atomic<std::int32_t> search_stop_ms;
// Set from any thread (a front end's input reader): the search stops at its next clock poll.
extern std::atomic<int> search_stop_request;
// Nonzero: the clock poll ignores search_stop_ms (pondering, analysing) until it is cleared.
extern std::atomic<int> search_clock_held;
// Nonzero: the search stops at the first clock poll at or past this many nodes.
extern std::uint32_t search_node_limit;
// Called by the clock poll with the tick it read, once that tick reaches search_progress_ms
// (wrap-safe); null for none. It may report but must change nothing the search reads.
extern void (*search_progress_hook)(std::uint32_t now);
extern std::int32_t search_progress_ms;
extern int search_aborted;
extern std::jmp_buf abort_context;
extern Move first_root_move_done;

// Returns the score of the current position searched depth plies deep within (alpha, beta).
std::int32_t alpha_beta(std::int32_t alpha, std::int32_t beta, std::int32_t depth);

// Returns the stand-pat score refined by captures and promotions within (alpha, beta).
std::int32_t quiescence(std::int32_t alpha, std::int32_t beta);

// Swaps the best-scored entry from i to the end of the ply's run into entry i.
void pick_next_move(std::int32_t i);

// Lifts the previous principal-variation move of this ply above all others, keeping pv_follow set if found.
void boost_pv_move();

// History counters stop here, so that the principal-variation bonus can never overflow a score.
constexpr std::int32_t HISTORY_MAX = INT_MAX - PV_BONUS;

// Credits m, which raised alpha depth plies from the horizon, in the history counters; inline in
// the search, where it runs for every move that raises alpha.
inline void add_history(Move m, std::int32_t depth) {
    std::int32_t &history = history_scores[move_from(m)][move_to(m)];
    history = history > HISTORY_MAX - depth ? HISTORY_MAX : history + depth;
}

// Copies the child's line behind move m into row p of the principal variation.
inline void update_pv(int p, Move m) {
    pv_table[p][p] = m;
    for (int j = p + 1; j < pv_length[p + 1]; ++j) pv_table[p][j] = pv_table[p + 1][j];
    pv_length[p] = pv_length[p + 1];
}

#if defined(__ELF__)
#pragma GCC visibility pop
#endif
