// Playing moves in the game, shared by both command loops.
#include "frontend/game_moves.h"

#include "board/gameend.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/command_line.h"
#include "search/driver.h"

// Works directly on the shared game and search-limit variables; a played move passes the capacity
// check, then make_move, then a rebuild of the root list before the end report.
int game_is_full() { return game_ply >= GAME_PLY_LIMIT; }

void refresh_root_moves() {
    search_ply = 0;
    generate_moves();
}

int play_game_move(Move m) {
    // The capacity test short-circuits, so make_move is never tried on a full history.
    if (game_is_full() || !make_move(m)) return 0;
    refresh_root_moves();
    report_game_end();
    return 1;
}

void limit_by_time(long long ms) {
    time_limit_ms = ms < 0 ? 0 : clamp_to_int32(ms);
    depth_limit = 32;
}

void limit_by_depth(long long depth) {
    depth_limit = clamp_to_int32(depth);
    time_limit_ms = UNLIMITED_TIME_MS;
}
