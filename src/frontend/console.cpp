// The console command loop: banner, set-up, commands and moves.
#include "console.h"

#include <cstring>

#include "bench.h"
#include "display.h"
#include "input_line.h"
#include "loop_limits.h"
#include "port.h"
#include "xboard.h"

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
    engine_print("Game too long: no more moves can be recorded (limit %d half-moves).\n", ENGINE_PLY_LIMIT);
}

// Opens the opening book, and says so when there is none.
void open_book() {
    if (!engine_open_book(nullptr)) engine_print("Opening book missing.\n");
}

// Prints the column heads of the thinking lines.
void print_thinking_header(void *) { engine_print("ply      nodes  score  pv\n"); }

// Prints the thinking line of a finished iteration: depth, nodes, score and principal variation.
void print_thinking_line(void *, const EngineIteration *report) {
    engine_print("%3d  %9d  %5d ", report->depth, report->nodes, report->score);
    for (int j = 0; j < report->pv_length; ++j)
        engine_print(" %s", engine_move_text(report->pv[j], ENGINE_TEXT_COORDINATES));
    engine_print("\n");
}

}  // namespace

const EngineHooks console_thinking = {nullptr, print_thinking_header, print_thinking_line, nullptr, 0};

std::int32_t console_loop() {
    char line[LINE_CAPACITY];
    char word[LINE_CAPACITY];

    // Step 1. Banner.
    engine_print("\n");
    engine_print("pocketknight\n");
    engine_print("Version %s\n", POCKETKNIGHT_VERSION);
    engine_print("A compact chess engine for the console and XBoard interfaces\n");
    engine_print("Free software under the MIT License\n");
    engine_print("\n");
    engine_print("\"help\" displays a list of commands.\n");
    engine_print("\n");

    // Step 2. The engine's state.
    engine_init();
    open_book();
    limit_by_depth(4);
    int engine_side = ENGINE_NEITHER;

    for (;;) {
        // Step 3. The engine's turn comes first.
        if (engine_side == engine_side_to_move()) {
            EngineMove m;
            int outcome = engine_play_turn(&loop_limits, &console_thinking, &m);
            if (outcome == ENGINE_GAME_FULL) {
                print_game_full();
            } else if (outcome == ENGINE_NO_MOVE) {
                engine_print("(no legal moves)\n");
            } else {
                engine_print("Computer's move: %s\n", engine_move_text(m, ENGINE_TEXT_COORDINATES));
                print_game_result(outcome);
            }
            if (outcome < 0) engine_side = ENGINE_NEITHER;
            continue;
        }

        // Step 4. A line from the user; a line without a word does nothing.
        if (engine_read_line(line) == 0) return 0;
        if (!read_first_word(line, word)) continue;
        const char *rest = std::strstr(line, word);  // the word's place in the line, for its number
        long long n;

        if (std::strcmp(word, "on") == 0) {
            engine_side = engine_side_to_move();
        } else if (std::strcmp(word, "off") == 0) {
            engine_side = ENGINE_NEITHER;
        } else if (std::strcmp(word, "st") == 0) {
            if (read_command_number(rest, "st", &n)) {
                limit_by_time(n * 1000);
            }
        } else if (std::strcmp(word, "sd") == 0) {
            if (read_command_number(rest, "sd", &n)) {
                limit_by_depth(n);
            }
        } else if (std::strcmp(word, "undo") == 0) {
            if (engine_take_back()) engine_side = ENGINE_NEITHER;
        } else if (std::strcmp(word, "new") == 0) {
            engine_new_game();
            engine_side = ENGINE_NEITHER;
        } else if (std::strcmp(word, "d") == 0) {
            show_board();
        } else if (std::strcmp(word, "bench") == 0) {
            engine_side = ENGINE_NEITHER;
            set_benchmark_position();
            show_board();
            if (run_benchmark(loop_limits, console_thinking)) {  // an invalid time leaves the benchmark position
                engine_new_game();
                open_book();
            }
        } else if (std::strcmp(word, "bye") == 0) {
            engine_print("Share and enjoy!\n");
            engine_close_book();
            return 0;
        } else if (std::strcmp(word, "xboard") == 0) {
            xboard_loop();
            engine_close_book();
            return 0;
        } else if (std::strcmp(word, "help") == 0) {
            for (const char *help_line : help_lines) engine_print("%s", help_line);
        } else {
            // Step 5. Move text.
            EngineMove m = engine_parse_move(word, ENGINE_TEXT_COORDINATES);
            if (m != 0 && engine_game_ply() >= ENGINE_PLY_LIMIT) {
                print_game_full();
            } else {
                int outcome = engine_play(m);
                if (outcome == ENGINE_MOVE_REFUSED) engine_print("Illegal move.\n");
                print_game_result(outcome);
            }
        }
    }
}

extern "C" int32_t Run(EngineHost *host) {
    active_host = host;
    return console_loop();
}
