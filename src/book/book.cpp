// The opening book: lines of coordinate moves in "book.txt" beside the host program.
// Nothing of it is held in memory; every probe reads the file from the start.
#include "book/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/gameend.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "platform/platform.h"

namespace {

std::FILE *book_stream = nullptr;

}  // namespace

int book_open() {
    char path[PLATFORM_PATH_CAPACITY];
    int found = platform_path_beside_executable("book.txt", path, PLATFORM_PATH_CAPACITY);
    return book_open_file(found ? path : nullptr);
}

int book_open_file(const char *path) {
    book_close();  // a conversation that ended with the input left its stream open
    std::srand(platform_tick());
    book_stream = path != nullptr ? platform_open_for_reading(path) : nullptr;
    return book_stream != nullptr;
}

void book_close() {
    if (book_stream != nullptr) std::fclose(book_stream);
    book_stream = nullptr;
}

int book_find_candidates(BookCandidate *candidates, std::int32_t *total) {
    *total = 0;
    if (book_stream == nullptr || game_ply > BOOK_PLY_LIMIT) return 0;

    // Step 1. The game so far, each move followed by one blank.
    char game_text[BOOK_LINE_CAPACITY];
    int game_length = 0;
    for (int i = 0; i < game_ply; ++i) {  // at most 26 texts of 7 characters: always fits
        for (const char *c = format_move(game_history[i].move); *c != '\0'; ++c) game_text[game_length++] = *c;
        game_text[game_length++] = ' ';
    }
    game_text[game_length] = '\0';

    // Step 2. Every line that begins with the game names a candidate; the first 50 distinct ones count.
    int candidate_count = 0;
    char line[BOOK_LINE_CAPACITY];
    std::rewind(book_stream);
    while (std::fgets(line, sizeof line, book_stream) != nullptr) {
        if (std::strncmp(line, game_text, static_cast<std::size_t>(game_length)) != 0) continue;
        std::int32_t index = parse_move_text(line + game_length);
        if (index < 0) continue;
        Move m = move_stack[index].move;
        int k = 0;
        while (k < candidate_count && candidates[k].move != m) ++k;
        if (k == candidate_count) {
            // A move the rules refuse is never offered: the engine would announce it and fail to play it.
            if (candidate_count == BOOK_CANDIDATE_CAPACITY || !is_legal_move(m)) continue;
            candidates[candidate_count++] = BookCandidate{m, 0};
        }
        ++candidates[k].count;
        ++*total;
    }
    return candidate_count;
}

std::int32_t book_choose_move() {
    BookCandidate candidates[BOOK_CANDIDATE_CAPACITY];
    std::int32_t total;
    int candidate_count = book_find_candidates(candidates, &total);
    if (candidate_count == 0) return -1;

    // One draw, weighted by the counts.
    std::int32_t r = std::rand() % total;
    for (int k = 0; k < candidate_count; ++k) {
        r -= candidates[k].count;
        if (r < 0) return static_cast<std::int32_t>(candidates[k].move);
    }
    return static_cast<std::int32_t>(candidates[candidate_count - 1].move);
}
