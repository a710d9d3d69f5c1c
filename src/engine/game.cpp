// The engine API's game: set up, played and taken back, and what it is.
#include <cstring>

#include "board/fen.h"
#include "board/gameend.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "board/position.h"
#include "pocketknight/engine.h"
#include "search/driver.h"

static_assert(ENGINE_PLY_LIMIT == GAME_HISTORY_CAPACITY - 1, "one record stays free for the result's trial move");
static_assert(ENGINE_DEPTH_LIMIT == PLY_CAPACITY);
static_assert(ENGINE_FEN_CAPACITY == FEN_CAPACITY);
static_assert(ENGINE_WHITE == WHITE && ENGINE_BLACK == BLACK);
static_assert(ENGINE_MOVE_LIST_CAPACITY >= 218, "the most legal moves of any position");

namespace {

// Rebuilds the root move list after a change of the game position: move text is read from it
// in generation order.
void refresh_root_moves() {
    search_ply = 0;
    generate_moves();
}

}  // namespace

void engine_init() {
    init_zobrist_keys();
    engine_new_game();
}

void engine_new_game() {
    reset_position();
    forget_searches();
    refresh_root_moves();
}

const char *engine_set_fen(const char *fen) {
    const char *error = set_position_from_fen(fen);
    if (error == nullptr) refresh_root_moves();
    return error;
}

const char *engine_set_fen_or_placement(const char *fen, int *completed) {
    const char *error = set_position_from_fen_or_placement(fen, completed);
    if (error == nullptr) refresh_root_moves();
    return error;
}

const char *engine_fen() { return position_to_fen(); }

int engine_legal_moves(EngineMove *moves) {
    int count = 0;
    for (int i = 0; i < ply_first_move[1]; ++i)
        if (is_legal_move(move_stack[i].move)) moves[count++] = move_stack[i].move;
    return count;
}

int engine_play(EngineMove m) {
    if (m == 0 || game_ply >= ENGINE_PLY_LIMIT || !make_move(m)) return ENGINE_MOVE_REFUSED;
    refresh_root_moves();
    return game_result();
}

int engine_take_back() {
    if (game_ply == 0) return 0;
    unmake_move();
    refresh_root_moves();
    return 1;
}

int engine_keep_latest_moves(int kept) {
    if (kept < 0 || game_ply <= kept) return 0;
    int dropped = game_ply - kept;
    std::memmove(game_history, game_history + dropped, static_cast<std::size_t>(kept) * sizeof(UndoRecord));
    game_ply = kept;
    return 1;
}

int engine_game_ply() { return game_ply; }

int engine_side_to_move() { return side_to_move; }

void engine_set_side_to_move(int color) {
    // The key must show who is to move; a stale en-passant square would belong to the other side.
    if (side_to_move != color) ep_square = NO_SQUARE;
    side_to_move = color;
    opponent_side = color ^ 1;
    compute_position_key();
    refresh_root_moves();
}

char engine_square(int square) {
    if (board_color[square] == WHITE) return piece_letters[board_piece[square]];
    if (board_color[square] == BLACK) return static_cast<char>(piece_letters[board_piece[square]] + 32);
    return '.';
}

int engine_in_check() { return in_check(side_to_move); }

int engine_result(int rules) {
#if POCKETKNIGHT_LOOPS_ONLY  // the shared library's loops never ask for the material rule: its build leaves it out
    static_cast<void>(rules);
    return game_result();
#else
    return rules == ENGINE_RULES_WITH_MATERIAL ? game_result_with_material() : game_result();
#endif
}

int engine_side_cannot_mate(int color) { return side_cannot_mate(color == ENGINE_WHITE ? WHITE : BLACK); }
