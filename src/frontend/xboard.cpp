// The XBoard protocol loop.
#include "frontend/xboard.h"

#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "frontend/display.h"
#include "frontend/input_line.h"
#include "game/game.h"
#include "host/port.h"
#include "search/alphabeta.h"
#include "search/driver.h"

namespace {

// Gives the move to `color` after the interface's white or black: a stale en-passant square
// would belong to the other side, and the key must show who is to move.
void set_side_to_move(int color) {
    if (side_to_move != color) ep_square = NO_SQUARE;
    side_to_move = color;
    opponent_side = color ^ 1;
    compute_position_key();
    refresh_root_moves();
}

// Prints the thinking line of a finished iteration: depth, score, centiseconds, nodes and the variation.
void print_thinking_line(const IterationReport &report) {
    engine_print("%d %d %d %d", report.depth, report.score, report.elapsed_ms / 10, report.nodes);
    for (int j = 0; j < report.pv_length; ++j) engine_print(" %s", format_move(report.pv[j]));
    engine_print("\n");
}

}  // namespace

const SearchHooks xboard_thinking = {nullptr, print_thinking_line, true};

std::int32_t xboard_loop() {
    char line[LINE_CAPACITY];
    char word[LINE_CAPACITY];

    engine_print("\n");
    start_new_game();
    const SearchHooks *thinking = &SILENT_SEARCH;  // post and nopost choose
    int engine_side = EMPTY;

    for (;;) {
        // Step 1. The engine's turn comes first.
        if (engine_side == side_to_move) {
            Move m;
            int outcome = play_engine_turn(*thinking, &m);
            if (outcome == GAME_FULL) {
                engine_print("tellusererror Game too long: no more moves can be recorded (limit %d half-moves)\n",
                             GAME_PLY_LIMIT);
            } else if (outcome != GAME_NO_MOVE) {
                engine_print("move %s\n", format_move(m));
                print_game_result(outcome);
            }
            if (outcome < 0) engine_side = EMPTY;
            continue;
        }

        // Step 2. A line from the interface; an empty line or one without a word does nothing.
        if (engine_read_line(line) == 0) return 0;
        if (line[0] == '\n') continue;
        if (!read_first_word(line, word)) continue;
        long long n;

        if (std::strcmp(word, "xboard") == 0) {
        } else if (std::strcmp(word, "new") == 0) {
            start_new_game();
            engine_side = BLACK;
        } else if (std::strcmp(word, "quit") == 0) {
            return 0;
        } else if (std::strcmp(word, "force") == 0) {
            engine_side = EMPTY;
        } else if (std::strcmp(word, "white") == 0) {
            set_side_to_move(WHITE);
            engine_side = BLACK;
        } else if (std::strcmp(word, "black") == 0) {
            set_side_to_move(BLACK);
            engine_side = WHITE;
        } else if (std::strcmp(word, "st") == 0) {
            if (read_command_number(line, "st", &n)) {
                limit_by_time(n * 1000);
            }
        } else if (std::strcmp(word, "sd") == 0) {
            if (read_command_number(line, "sd", &n)) {
                limit_by_depth(n);
            }
        } else if (std::strcmp(word, "time") == 0) {
            // A thirtieth of the remaining clock, centiseconds to milliseconds.
            if (read_command_number(line, "time", &n)) {
                limit_by_time(n * 10 / 30);
            }
        } else if (std::strcmp(word, "otim") == 0) {
        } else if (std::strcmp(word, "go") == 0) {
            engine_side = side_to_move;
        } else if (std::strcmp(word, "hint") == 0) {
            if (!game_is_full()) {  // a full game has no move to hint, and its search would find none
                find_best_move(SILENT_SEARCH);
                if (pv_table[0][0] != 0) engine_print("Hint: %s\n", format_move(pv_table[0][0]));
                refresh_root_moves();  // the search sorted the root list; move text needs it in generation order
            }
        } else if (std::strcmp(word, "undo") == 0) {
            if (game_ply != 0) {
                unmake_move();
                refresh_root_moves();
            }
        } else if (std::strcmp(word, "remove") == 0) {
            if (game_ply >= 2) {
                unmake_move();
                unmake_move();
                refresh_root_moves();
            }
        } else if (std::strcmp(word, "post") == 0) {
            thinking = &xboard_thinking;
        } else if (std::strcmp(word, "nopost") == 0) {
            thinking = &SILENT_SEARCH;
        } else {
            // A move, read from the line's first character.
            std::int32_t index = parse_move_text(line);
            if (index >= 0 && game_is_full()) {
                engine_print("Illegal move (game too long): %s\n", word);
            } else {
                int outcome = index < 0 ? GAME_MOVE_REFUSED : play_game_move(move_stack[index].move);
                if (outcome == GAME_MOVE_REFUSED) engine_print("Error (unknown command): %s\n", word);
                print_game_result(outcome);
            }
        }
    }
}
