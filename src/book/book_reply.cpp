// The book's likeliest move, for a front end that names the reply it expects after a book move.
// A file of its own: a program that names no reply links none of it.
#include "book/book.h"

std::int32_t book_likeliest_move() {
    BookCandidate candidates[BOOK_CANDIDATE_CAPACITY];
    std::int32_t total;
    int candidate_count = book_find_candidates(candidates, &total);
    if (candidate_count == 0) return -1;
    int best = 0;
    for (int k = 1; k < candidate_count; ++k)
        if (candidates[k].count > candidates[best].count) best = k;
    return static_cast<std::int32_t>(candidates[best].move);
}
