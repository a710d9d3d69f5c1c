// Repetition counting and which result, if any, ends the game.
#pragma once

// The results a game position can have; GAME_GOES_ON when none applies.
constexpr int GAME_GOES_ON = 0;
constexpr int GAME_WHITE_MATES = 1;
constexpr int GAME_BLACK_MATES = 2;
constexpr int GAME_STALEMATE = 3;
constexpr int GAME_DRAW_BY_REPETITION = 4;
constexpr int GAME_DRAW_BY_FIFTY_MOVES = 5;

// Returns how many earlier positions since the last capture or pawn move have the current key.
int count_repetitions();

// Returns the result that ends the game in the current position, or GAME_GOES_ON; needs a fresh
// root list at search_ply 0.
int game_result();
