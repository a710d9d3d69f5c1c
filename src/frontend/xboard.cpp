// The XBoard protocol loop.
#include "xboard.h"

#include <cstring>

#include "display.h"
#include "input_line.h"
#include "loop_limits.h"
#include "port.h"

namespace {

// Prints the thinking line of a finished iteration: depth, score, centiseconds, nodes and the variation.
void print_thinking_line(void *, const EngineIteration *report) {
    engine_print("%d %d %d %d", report->depth, report->score, report->elapsed_ms / 10, report->nodes);
    for (int j = 0; j < report->pv_length; ++j)
        engine_print(" %s", engine_move_text(report->pv[j], ENGINE_TEXT_COORDINATES));
    engine_print("\n");
}

// The hooks of a search nobody watches: the loop before post, and its hints.
constexpr EngineHooks SILENT_SEARCH = {nullptr, nullptr, nullptr, nullptr, 0};

}  // namespace

const EngineHooks xboard_thinking = {nullptr, nullptr, print_thinking_line, nullptr, 1};

std::int32_t xboard_loop() {
    char line[LINE_CAPACITY];
    char word[LINE_CAPACITY];

    engine_print("\n");
    engine_new_game();
    const EngineHooks *thinking = &SILENT_SEARCH;  // post and nopost choose
    int engine_side = ENGINE_NEITHER;

    for (;;) {
        // Step 1. The engine's turn comes first.
        if (engine_side == engine_side_to_move()) {
            EngineMove m;
            int outcome = engine_play_turn(&loop_limits, thinking, &m);
            if (outcome == ENGINE_GAME_FULL) {
                engine_print("tellusererror Game too long: no more moves can be recorded (limit %d half-moves)\n",
                             ENGINE_PLY_LIMIT);
            } else if (outcome != ENGINE_NO_MOVE) {
                engine_print("move %s\n", engine_move_text(m, ENGINE_TEXT_COORDINATES));
                print_game_result(outcome);
            }
            if (outcome < 0) engine_side = ENGINE_NEITHER;
            continue;
        }

        // Step 2. A line from the interface; an empty line or one without a word does nothing.
        if (engine_read_line(line) == 0) return 0;
        if (line[0] == '\n') continue;
        if (!read_first_word(line, word)) continue;
        long long n;

        if (std::strcmp(word, "xboard") == 0) {
        } else if (std::strcmp(word, "new") == 0) {
            engine_new_game();
            engine_side = ENGINE_BLACK;
        } else if (std::strcmp(word, "quit") == 0) {
            return 0;
        } else if (std::strcmp(word, "force") == 0) {
            engine_side = ENGINE_NEITHER;
        } else if (std::strcmp(word, "white") == 0) {
            engine_set_side_to_move(ENGINE_WHITE);
            engine_side = ENGINE_BLACK;
        } else if (std::strcmp(word, "black") == 0) {
            engine_set_side_to_move(ENGINE_BLACK);
            engine_side = ENGINE_WHITE;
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
            engine_side = engine_side_to_move();
        } else if (std::strcmp(word, "hint") == 0) {
            if (engine_game_ply() <
                ENGINE_PLY_LIMIT) {  // a full game has no move to hint, and its search would find none
                EngineMove m = engine_search(&loop_limits, &SILENT_SEARCH);
                if (m != 0) engine_print("Hint: %s\n", engine_move_text(m, ENGINE_TEXT_COORDINATES));
            }
        } else if (std::strcmp(word, "undo") == 0) {
            engine_take_back();
        } else if (std::strcmp(word, "remove") == 0) {
            if (engine_game_ply() >= 2) {
                engine_take_back();
                engine_take_back();
            }
        } else if (std::strcmp(word, "post") == 0) {
            thinking = &xboard_thinking;
        } else if (std::strcmp(word, "nopost") == 0) {
            thinking = &SILENT_SEARCH;
        } else {
            // A move, read from the line's first character.
            EngineMove m = engine_parse_move(line, ENGINE_TEXT_COORDINATES);
            if (m != 0 && engine_game_ply() >= ENGINE_PLY_LIMIT) {
                engine_print("Illegal move (game too long): %s\n", word);
            } else {
                int outcome = engine_play(m);
                if (outcome == ENGINE_MOVE_REFUSED) engine_print("Error (unknown command): %s\n", word);
                print_game_result(outcome);
            }
        }
    }
}
