// The opening book: "book.txt" beside the host program, read afresh at every probe.
#pragma once

#include <cstdint>

#include "board/movegen.h"

constexpr int BOOK_PLY_LIMIT = 25;
constexpr int BOOK_LINE_CAPACITY = 256;
constexpr int BOOK_CANDIDATE_CAPACITY = 50;

// Opens the book beside the host executable and reseeds rand; returns 0 when there is no book to open.
int book_open();

// Opens the book at path (none when null) and reseeds rand; returns 0 when there is no book to open.
int book_open_file(const char *path);

// Closes the book if it is open.
void book_close();

// Returns a book move for the game so far, or -1 when the book has none.
std::int32_t book_choose_move();

// A move of the book for the game so far, and the number of its lines that give it.
struct BookCandidate {
    Move move;
    std::int32_t count;
};

// Fills candidates (room for BOOK_CANDIDATE_CAPACITY) with the book's moves for the game so far,
// legal ones only, the first 50 distinct, and *total with their counts' sum; returns how many.
int book_find_candidates(BookCandidate *candidates, std::int32_t *total);

// Returns the move the book gives most often for the game so far (the first of equals), or -1
// when it has none; it draws nothing, so the moves book_choose_move draws are not disturbed.
std::int32_t book_likeliest_move();
