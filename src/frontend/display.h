// What both command loops show of the game: the board diagram and the result line.
#pragma once

// Prints the board diagram of the current position.
void show_board();

// Prints the result line of a game result (engine_result); prints nothing for ENGINE_GOES_ON.
void print_game_result(int result);
