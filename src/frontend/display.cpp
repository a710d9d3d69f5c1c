// What both command loops show of the game: the board diagram and the result line.
#include "display.h"

#include "pocketknight/engine.h"
#include "port.h"

// Prints the game's board and result through engine_print. Square 0 is a8 and square 63 is h1, so
// counting upwards draws the top rank first.
void show_board() {
    engine_print("\n8 ");
    for (int i = 0; i < 64; ++i) {
        engine_print(" %c", engine_square(i));
        // Each row's end starts the next rank's label, except after h1: i = 7 gives 7, i = 55
        // gives 1.
        if ((i + 1) % 8 == 0 && i != 63) engine_print("\n%d ", 7 - i / 8);
    }
    engine_print("\n\n   a b c d e f g h\n\n");
}

void print_game_result(int result) {
    switch (result) {
    case ENGINE_WHITE_MATES: engine_print("1-0 {White mates}\n"); break;
    case ENGINE_BLACK_MATES: engine_print("0-1 {Black mates}\n"); break;
    case ENGINE_STALEMATE: engine_print("1/2-1/2 {Stalemate}\n"); break;
    case ENGINE_DRAW_BY_REPETITION: engine_print("1/2-1/2 {Draw by repetition}\n"); break;
    case ENGINE_DRAW_BY_FIFTY_MOVES: engine_print("1/2-1/2 {Draw by fifty move rule}\n"); break;
    default: break;
    }
}
