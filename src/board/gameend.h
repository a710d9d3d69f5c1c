// Repetition counting and the game-result lines.
#pragma once

// Returns how many earlier positions since the last capture or pawn move have the current key.
int count_repetitions();

// Prints the result line when the game has just ended; needs a fresh root list at search_ply 0.
void report_game_end();
