// Playing moves in the game, shared by both command loops.
#pragma once

#include "board/makemove.h"

// The longest game: one history record always stays free for the result report's legality trial.
constexpr int GAME_PLY_LIMIT = GAME_HISTORY_CAPACITY - 1;

// Returns 1 when the history can record no further game move.
int game_is_full();

// Rebuilds the root move list after a change of the game position.
void refresh_root_moves();

// Plays m in the game; on success rebuilds the root list, reports a game end and returns 1, else returns 0.
int play_game_move(Move m);

// Sets a time budget of ms milliseconds per move (none below 0, at most the 32-bit range) and depth 32.
void limit_by_time(long long ms);

// Sets a depth limit with no time budget.
void limit_by_depth(long long depth);
