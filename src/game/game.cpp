// The game the front ends conduct: playing its moves, the engine's turn and the search limits.
#include "game/game.h"

#include <climits>

#include "board/fen.h"
#include "board/gameend.h"
#include "board/movegen.h"
#include "board/position.h"
#include "search/alphabeta.h"

// Conducts a game on the shared board state. Opponent and engine moves both go through
// play_game_move, which rebuilds the root list before asking for the result. The engine's move is
// the head of the principal variation left by the search. Both limit setters write depth and time
// together, so the latest call wins.
int game_is_full() { return game_ply >= GAME_PLY_LIMIT; }

void refresh_root_moves() {
    search_ply = 0;
    generate_moves();
}

void start_new_game() {
    reset_position();
    generate_moves();
}

const char *start_game_from_fen(const char *fen) {
    const char *error = set_position_from_fen(fen);
    if (error == nullptr) generate_moves();
    return error;
}

int play_game_move(Move m) {
    // The full test comes first so that make_move never runs without a free history record.
    if (game_is_full() || !make_move(m)) return GAME_MOVE_REFUSED;
    refresh_root_moves();
    return game_result();
}

int play_engine_turn(const SearchHooks &hooks, Move *move) {
    *move = 0;
    if (game_is_full()) return GAME_FULL;
    find_best_move(hooks);
    *move = pv_table[0][0];
    if (*move == 0) return GAME_NO_MOVE;
    return play_game_move(*move);
}

int clamp_to_int32(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void limit_by_time(long long ms) {
    // A request for 3000000000 ms becomes 2147483647 instead of wrapping.
    time_limit_ms = ms < 0 ? 0 : clamp_to_int32(ms);
    depth_limit = 32;
}

void limit_by_depth(long long depth) {
    depth_limit = clamp_to_int32(depth);
    time_limit_ms = UNLIMITED_TIME_MS;
}
