// The engine as every front end uses it: the one game, its moves as text, and its searches.
#include "engine/engine.h"

#include <climits>
#include <cstring>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movetext.h"
#include "board/position.h"
#include "book/book.h"
#include "platform/platform.h"
#include "search/alphabeta.h"

// Keeps one game in global board state and runs the searches on that same state, so no call takes
// a game handle. Each change of position here is followed by regenerating the root move list at
// the start of move_stack, because parsing, listing and searching moves all work from that list.
// engine_init comes before other calls; a search then leaves its answer in pv_table, and
// engine_play_turn passes it through engine_play_move like a move typed by a user.
static_assert(ENGINE_HISTORY_CAPACITY == GAME_HISTORY_CAPACITY);
static_assert(ENGINE_DEPTH_LIMIT == PLY_CAPACITY);
static_assert(ENGINE_FEN_CAPACITY == FEN_CAPACITY);
static_assert(ENGINE_WHITE == WHITE && ENGINE_BLACK == BLACK);

namespace {

// Rebuilds the root move list after a change of the game position, or after a search sorted it:
// move text is read from it in generation order.
void refresh_root_moves() {
    search_ply = 0;
    generate_moves();
}

}  // namespace

int clamp_to_int32(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void engine_init() {
    init_zobrist_keys();
    // The hash keys must exist before this, since the key of a position is built from them.
    engine_new_game();
    engine_set_limits(ENGINE_NO_LIMITS);
}

void engine_new_game() {
    reset_position();
    generate_moves();
}

const char *engine_set_fen(const char *fen) {
    const char *error = set_position_from_fen(fen);
    if (error == nullptr) generate_moves();
    return error;
}

const char *engine_fen() { return position_to_fen(); }

Move engine_parse_coordinates(const char *text) {
    std::int32_t index = parse_move_text(text);
    // The index is valid only for the current root list, so the move itself is handed out, with 0
    // for unmatched text.
    return index < 0 ? 0 : move_stack[index].move;
}

const char *engine_coordinates_text(Move m) { return format_move(m); }

int engine_is_legal(Move m) { return is_legal_move(m); }

Move engine_first_legal_move() { return first_legal_move(); }

int engine_legal_moves(Move *moves) {
    int count = 0;
    // The generated list can hold moves the rules refuse, so each is tested before it is copied.
    for (int i = 0; i < ply_first_move[1]; ++i)
        if (is_legal_move(move_stack[i].move)) moves[count++] = move_stack[i].move;
    return count;
}

int engine_play_move(Move m) {
    // The tests run left to right: make_move is reached only when a free record remains, and when
    // it refuses there is nothing to take back.
    if (m == 0 || engine_game_is_full() || !make_move(m)) return GAME_MOVE_REFUSED;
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
    // The newest records slide to the front: with game_ply 5 and kept 2, records 3 and 4 become 0
    // and 1. The ranges overlap when more are kept than dropped, hence memmove.
    std::memmove(game_history, game_history + dropped, static_cast<std::size_t>(kept) * sizeof(UndoRecord));
    game_ply = kept;
    return 1;
}

int engine_game_ply() { return game_ply; }

int engine_game_is_full() { return game_ply >= ENGINE_PLY_LIMIT; }

int engine_side_to_move() { return side_to_move; }

void engine_set_side_to_move(int color) {
    // The key must show who is to move; a stale en-passant square would belong to the other side.
    if (side_to_move != color) ep_square = NO_SQUARE;
    side_to_move = color;
    opponent_side = color ^ 1;
    // Computed after the side and en-passant square are settled, as the key covers both.
    compute_position_key();
    refresh_root_moves();
}

int engine_in_check() { return in_check(side_to_move); }

char engine_square_letter(int square) {
    if (board_color[square] == WHITE) return piece_letters[board_piece[square]];
    // In ASCII a lower-case letter lies 32 above its capital: 'N' (78) gives 'n' (110).
    if (board_color[square] == BLACK) return static_cast<char>(piece_letters[board_piece[square]] + 32);
    return '.';
}

int engine_result() { return game_result(); }

int engine_result_with_material() { return game_result_with_material(); }

int engine_side_cannot_mate(int color) { return side_cannot_mate(color == ENGINE_WHITE ? WHITE : BLACK); }

int engine_open_book() { return book_open(); }

int engine_open_book_file(const char *path) { return book_open_file(path); }

void engine_close_book() { book_close(); }

void engine_set_limits(const EngineLimits &limits) {
    depth_limit = limits.depth;
    time_limit_ms = limits.time_ms;
    search_node_limit = limits.nodes;
    search_clock_held = limits.clock_held ? 1 : 0;
}

void engine_limit_by_time(long long ms) {
    EngineLimits limits = ENGINE_NO_LIMITS;
    // A negative budget becomes 0, and 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number.
    limits.time_ms = ms < 0 ? 0 : clamp_to_int32(ms);
    engine_set_limits(limits);
}

void engine_limit_by_depth(long long depth) {
    EngineLimits limits = ENGINE_NO_LIMITS;
    limits.depth = clamp_to_int32(depth);
    engine_set_limits(limits);
}

Move engine_search(const SearchHooks &hooks) {
    node_count = 0;  // stays 0 when the book answers
    find_best_move(hooks);
    Move m = pv_table[0][0];
    refresh_root_moves();
    return m;
}

// The move is cleared first, so a caller that gets GAME_FULL reads 0 and not an old move.
int engine_play_turn(const SearchHooks &hooks, Move *move) {
    *move = 0;
    if (engine_game_is_full()) return GAME_FULL;
    *move = engine_search(hooks);
    if (*move == 0) return GAME_NO_MOVE;
    return engine_play_move(*move);
}

std::int32_t engine_nodes() { return node_count; }

void engine_stop() { search_stop_request = 1; }

void engine_clear_stop() { search_stop_request = 0; }

void engine_hold_clock(int held) { search_clock_held = held ? 1 : 0; }

void engine_start_clock(std::int32_t budget_ms) {
    // Unsigned addition lets the tick wrap: 4294967000 plus 1000 gives 704. The deadline is stored
    // before the hold is lifted; in the other order a clock poll in between could test the old
    // one.
    search_stop_ms = static_cast<std::int32_t>(platform_tick() + static_cast<std::uint32_t>(budget_ms));
    search_clock_held = 0;
}
