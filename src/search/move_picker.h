// The move pickers: how the search takes the moves of one ply's list in order, best-scored first,
// without sorting the list.
#pragma once

#include <climits>
#include <cstdint>

#include "board/movegen.h"

#if defined(__ELF__)
#pragma GCC visibility push(hidden)
#endif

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

// Swaps the first best-scored entry from first to end into entry first: the quiescence search's
// picker, whose short runs gain nothing from RunPicker's bookkeeping.
inline void pick_move(ScoredMove *const first, ScoredMove *const end) {
    std::int32_t best_score;
    take_entry(first, first_best(first, end, INT32_MAX, best_score));
}

#if defined(__ELF__)
#pragma GCC visibility pop
#endif
