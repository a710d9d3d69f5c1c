// The game the front ends conduct: playing its moves, the engine's turn and the search limits.
#pragma once

#include "board/makemove.h"
#include "search/driver.h"

// The longest game: one history record always stays free for the result's legality trial.
constexpr int GAME_PLY_LIMIT = GAME_HISTORY_CAPACITY - 1;

// What play_game_move and play_engine_turn return besides a result of board/gameend.h
// (GAME_GOES_ON and up): the move was refused, the engine found no move, the game is full.
constexpr int GAME_MOVE_REFUSED = -1;
constexpr int GAME_NO_MOVE = -2;
constexpr int GAME_FULL = -3;

// Returns 1 when the history can record no further game move.
int game_is_full();

// Rebuilds the root move list after a change of the game position.
void refresh_root_moves();

// Starts a new game from the start position, its root list built.
void start_new_game();

// Starts a new game from the position of FEN text, its root list built; returns null, or the
// reader's message naming the bad field, and then the game is unchanged.
const char *start_game_from_fen(const char *fen);

// Plays m in the game and rebuilds the root list; returns the result the game now has
// (GAME_GOES_ON when it goes on), or GAME_MOVE_REFUSED when the game is full or the rules refuse m.
int play_game_move(Move m);

// Searches the game position under hooks and plays the move found, left in *move; returns what
// play_game_move returned, or GAME_FULL (no search) or GAME_NO_MOVE (the search found none).
int play_engine_turn(const SearchHooks &hooks, Move *move);

// Sets a time budget of ms milliseconds per move (none below 0, at most the 32-bit range) and depth 32.
void limit_by_time(long long ms);

// Sets a depth limit with no time budget.
void limit_by_depth(long long depth);

// Returns value limited to the 32-bit signed range.
int clamp_to_int32(long long value);
