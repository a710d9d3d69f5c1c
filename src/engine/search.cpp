// The engine API's searches: the book, one search under one request, its stop and its clock.
#include "board/position.h"
#include "book/book.h"
#include "pocketknight/engine.h"
#include "search/alphabeta.h"
#include "search/driver.h"
#include "search/strength.h"

int engine_open_book(const char *path) { return path == nullptr ? book_open() : book_open_file(path); }

void engine_close_book() { book_close(); }

EngineMove engine_search(const EngineSearch *search, const EngineHooks *hooks) {
    constexpr EngineHooks silent = {nullptr, nullptr, nullptr, nullptr, 0};
    node_count = 0;  // stays 0 when the book answers
    find_best_move(*search, hooks != nullptr ? *hooks : silent);
    Move m = pv_table[0][0];
    // The search sorted the root list; move text is read from it in generation order.
    search_ply = 0;
    generate_moves();
    return m;
}

int engine_play_turn(const EngineSearch *search, const EngineHooks *hooks, EngineMove *move) {
    *move = 0;
    if (engine_game_ply() >= ENGINE_PLY_LIMIT) return ENGINE_GAME_FULL;
    *move = engine_search(search, hooks);
    if (*move == 0) return ENGINE_NO_MOVE;
    return engine_play(*move);
}

EngineMove engine_expected_reply(EngineMove m) {
    if (m == 0) return 0;
    if (node_count != 0) {
        // The search's: m's line, from the iteration that stopped once it had chosen m (its row of
        // the line then holds m's line), else from the last iteration finished.
        if (pv_table[0][0] == m && pv_length[0] >= 2) return pv_table[0][1];
        return finished_line[0] == m ? finished_line[1] : 0;
    }
    // The book's: its likeliest move after m.
    if (engine_play(m) == ENGINE_MOVE_REFUSED) return 0;
    std::int32_t reply = book_likeliest_move();
    engine_take_back();
    return reply > 0 ? static_cast<Move>(reply) : 0;
}

std::int32_t engine_nodes() { return node_count; }

void engine_stop() { search_clock.stop_request.store(1); }

void engine_clear_stop() { search_clock.stop_request.store(0); }

void engine_start_clock(std::int32_t budget_ms) { schedule_stop(budget_ms); }

std::int32_t engine_level_elo(int i) {
    return i >= 0 && i < ENGINE_LEVEL_COUNT ? strength_level_elo[i] : ENGINE_FULL_STRENGTH;
}
