// Alpha-beta with quiescence, move ordering, the principal variation and the clock poll.
#pragma once

#include <atomic>
#include <climits>
#include <csetjmp>
#include <cstdint>

#include "board/movegen.h"
#include "pocketknight/engine.h"

// The engine's state and functions are the shared library's own (it exports only Run): declared
// hidden, they are reached directly rather than through the global offset table and the PLT.
#if defined(__ELF__)
#pragma GCC visibility push(hidden)
#endif

// A mate found n plies from the root scores MATE_SCORE - n for the side that mates; every score
// past MATE_BOUND either way is a mate.
constexpr std::int32_t MATE_SCORE = ENGINE_MATE_SCORE;
constexpr std::int32_t MATE_BOUND = ENGINE_MATE_BOUND;

// Returns 1 when score is a mate, for either side.
constexpr bool is_mate_score(std::int32_t score) { return score > MATE_BOUND || score < -MATE_BOUND; }

// The most root lines a search finds in one iteration: those it reports, or those a level weighs.
constexpr int LINES_CAPACITY = ENGINE_LINES_MAX;

constexpr std::int32_t PV_BONUS = 10000000;

extern Move pv_table[PLY_CAPACITY][PLY_CAPACITY];
extern std::int32_t pv_length[PLY_CAPACITY];
extern int pv_follow;
extern std::int32_t node_count;

// What the clock poll checks, every 256 nodes. The driver sets it up as a search starts; a front
// end's input reader may, from its own thread, request a stop or start a held clock (ponderhit).
struct SearchClock {
    std::atomic<std::int32_t> stop_ms{0};  // the tick at which the search stops
    std::atomic<int> held{0};              // nonzero: stop_ms is ignored (pondering, analysing)
    std::atomic<int> stop_request{0};      // nonzero: stop at the next poll
    std::uint32_t node_limit = 0;          // nonzero: stop at the first poll at or past this many nodes
};
extern constinit SearchClock search_clock;

// Called by the clock poll with the tick it read, once that tick reaches search_progress_ms
// (wrap-safe); null for none. It may report but must change nothing the search reads.
extern void (*search_progress_hook)(std::uint32_t now);
extern std::int32_t search_progress_ms;
extern int search_aborted;
extern std::jmp_buf abort_context;
extern Move first_root_move_done;

// The root moves the root of alpha_beta leaves out: the first moves of the lines of this
// iteration found so far, when a search finds several.
extern Move root_excluded[LINES_CAPACITY];
extern int root_excluded_count;

// Returns the score of the current position searched depth plies deep within (alpha, beta); at
// the root with moves left out, alpha when no move is left.
std::int32_t alpha_beta(std::int32_t alpha, std::int32_t beta, std::int32_t depth);

// Returns the stand-pat score refined by captures and promotions within (alpha, beta).
std::int32_t quiescence(std::int32_t alpha, std::int32_t beta);

// Lifts the previous principal-variation move of this ply above all others, keeping pv_follow set if found.
void boost_pv_move();

#if defined(__ELF__)
#pragma GCC visibility pop
#endif
