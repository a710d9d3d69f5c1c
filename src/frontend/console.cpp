// The console command loop: banner, set-up, commands and moves.
#include "frontend/console.h"

#include <cstring>

#include "bench/bench.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "frontend/command_line.h"
#include "frontend/game_moves.h"
#include "frontend/notation.h"
#include "frontend/xboard.h"
#include "host/bridge.h"
#include "search/alphabeta.h"
#include "search/driver.h"

namespace {

const char *const help_lines[] = {
    "on - computer plays for the side to move\n",
    "off - computer stops playing\n",
    "st n - search for n seconds per move\n",
    "sd n - search n ply per move\n",
    "undo - takes back a move\n",
    "new - starts a new game\n",
    "d - display the board\n",
    "bench - run the built-in benchmark\n",
    "bye - exit the program\n",
    "xboard - switch to XBoard mode\n",
    "Enter moves in coordinate notation, e.g., e2e4, e7e8Q\n",
};

// Prints why no further move can be played in this game.
void print_game_full() {
    engine_print("Game too long: no more moves can be recorded (limit %d half-moves).\n", GAME_PLY_LIMIT);
}

}  // namespace

std::int32_t console_loop() {
    char line[LINE_CAPACITY];
    char word[LINE_CAPACITY];

    // Step 1. Banner.
    engine_print("\n");
    engine_print("pocketknight\n");
    engine_print("Version 1.0.0\n");
    engine_print("A compact chess engine for the console and XBoard interfaces\n");
    engine_print("Free software under the MIT License\n");
    engine_print("\n");
    engine_print("\"help\" displays a list of commands.\n");
    engine_print("\n");

    // Step 2. The engine's state.
    init_zobrist_keys();
    reset_position();
    book_open();
    generate_moves();
    time_limit_ms = UNLIMITED_TIME_MS;
    depth_limit = 4;
    int engine_side = EMPTY;

    for (;;) {
        // Step 3. The engine's turn comes first.
        if (engine_side == side_to_move) {
            if (game_is_full()) {
                print_game_full();
                engine_side = EMPTY;
                continue;
            }
            find_best_move(OUTPUT_CONSOLE);
            Move m = pv_table[0][0];
            if (m == 0) {
                engine_print("(no legal moves)\n");
                engine_side = EMPTY;
                continue;
            }
            engine_print("Computer's move: %s\n", format_move(m));
            if (!play_game_move(m)) engine_side = EMPTY;
            continue;
        }

        // Step 4. A line from the user; a line without a word does nothing.
        if (engine_read_line(line) == 0) return 0;
        if (!read_first_word(line, word)) continue;
        const char *rest = std::strstr(line, word);  // the word's place in the line, for its number
        long long n;

        if (std::strcmp(word, "on") == 0) {
            engine_side = side_to_move;
        } else if (std::strcmp(word, "off") == 0) {
            engine_side = EMPTY;
        } else if (std::strcmp(word, "st") == 0) {
            if (read_command_number(rest, "st", &n)) {
                limit_by_time(n * 1000);
            }
        } else if (std::strcmp(word, "sd") == 0) {
            if (read_command_number(rest, "sd", &n)) {
                limit_by_depth(n);
            }
        } else if (std::strcmp(word, "undo") == 0) {
            if (game_ply != 0) {
                unmake_move();
                refresh_root_moves();
                engine_side = EMPTY;
            }
        } else if (std::strcmp(word, "new") == 0) {
            reset_position();
            generate_moves();
            engine_side = EMPTY;
        } else if (std::strcmp(word, "d") == 0) {
            show_board();
        } else if (std::strcmp(word, "bench") == 0) {
            engine_side = EMPTY;
            run_benchmark();
        } else if (std::strcmp(word, "bye") == 0) {
            engine_print("Share and enjoy!\n");
            book_close();
            return 0;
        } else if (std::strcmp(word, "xboard") == 0) {
            xboard_loop();
            book_close();
            return 0;
        } else if (std::strcmp(word, "help") == 0) {
            for (const char *help_line : help_lines) engine_print("%s", help_line);
        } else {
            // Step 5. Move text.
            std::int32_t index = parse_move_text(word);
            if (index >= 0 && game_is_full()) {
                print_game_full();
            } else if (index < 0 || !play_game_move(move_stack[index].move)) {
                engine_print("Illegal move.\n");
            }
        }
    }
}
