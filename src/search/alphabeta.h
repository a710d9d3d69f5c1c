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

// Returns the first entry from p on that scores above best_score. The caller marks the end of the run
// with a higher score, so the scan needs no bound test; unrolled, it costs a compare for each entry.
inline ScoredMove *next_higher(ScoredMove *p, std::int32_t best_score) {
    for (;; p += 4) {
        if (p[0].score > best_score) return p;
        if (p[1].score > best_score) return p + 1;
        if (p[2].score > best_score) return p + 2;
        if (p[3].score > best_score) return p + 3;
    }
}

// Returns the first best-scored entry from first to end, or the first there that scores cap or more
// (scores of -1 or less never move ahead: first when none scores higher), its score in best_score.
// The entry at end holds the end marker during the scan, then is left as it was.
inline ScoredMove *first_best(ScoredMove *const first, ScoredMove *const end, std::int32_t cap,
                              std::int32_t &best_score) {
    const std::int32_t score_after = end->score;
    end->score = INT32_MAX;
    best_score = -1;
    ScoredMove *best = first;
    for (ScoredMove *p = next_higher(first, best_score); p != end; p = next_higher(p + 1, best_score)) {
        best_score = p->score;
        best = p;
        if (best_score >= cap) break;  // enough; and the marker would not stop a scan at INT32_MAX
    }
    end->score = score_after;
    return best;
}

// Swaps best into entry first.
inline void take_entry(ScoredMove *first, ScoredMove *best) {
    const ScoredMove chosen = *best;
    *best = *first;
    *first = chosen;
}

// Picks the entries of one run in turn as pick_next_move does, with less scanning where scores tie:
// after a pick, no entry left scores higher and none before the place it was taken from scores as
// high, so the scan starts there and stops at the first tie; only when none is left does it go on to
// the entries before that place. Inline in the search, where it runs for every move.
struct RunPicker {
    ScoredMove *resume = nullptr;  // where the entries that may tie level start; null before the first pick
    std::int32_t level = 0;

    // Swaps the first best-scored entry from first to end into entry first.
    void pick(ScoredMove *const first, ScoredMove *const end) {
        ScoredMove *best;
        std::int32_t best_score;
        if (resume == nullptr) {
            best = first_best(first, end, INT32_MAX, best_score);
        } else {
            best = first_best(resume, end, level, best_score);
            if (best_score < level) {  // no tie left: the entries before resume may hold the best
                std::int32_t before_score;
                ScoredMove *const before = first_best(first, resume, INT32_MAX, before_score);
                if (before_score >= best_score) {
                    best = before;
                    best_score = before_score;
                }
            }
        }
        level = best_score;
        resume = best + 1;
        take_entry(first, best);
    }
};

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
