// The engine API's calls that only some front ends make (a placement-only FEN, the reply expected
// to a move, a search that reports its progress), in a file of their own so that the shared library, whose loops make neither, leaves
// them out.
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "engine/engine.h"
#include "search/alphabeta.h"

namespace {

// The hooks of the search under way, for its progress reports.
const SearchHooks *progress_hooks = nullptr;

// Reports the search's progress at the tick now, from the clock poll, and sets the next report's tick.
void report_progress(std::uint32_t now) {
    search_progress_ms = static_cast<std::int32_t>(now + static_cast<std::uint32_t>(SEARCH_PROGRESS_INTERVAL_MS));
    ProgressReport report;
    report.depth = iteration_depth;
    report.nodes = node_count;
    report.elapsed_ms = static_cast<std::int32_t>(now - static_cast<std::uint32_t>(search_start_ms));
    // The root move is the one recorded where the game stood at the root.
    report.move = search_ply > 0 ? game_history[game_ply - search_ply].move : 0;
    report.move_number = 0;
    for (int i = ply_first_move[0]; i < ply_first_move[1] && report.move != 0; ++i)
        if (move_stack[i].move == report.move) report.move_number = i - ply_first_move[0] + 1;
    progress_hooks->progress(report);
}

}  // namespace

Move engine_search_reporting_progress(const SearchHooks &hooks) {
    progress_hooks = &hooks;
    search_progress_hook = hooks.progress != nullptr ? &report_progress : nullptr;
    Move m = engine_search(hooks);  // the time-out's long jump lands inside, so this always runs on
    search_progress_hook = nullptr;
    return m;
}

const char *engine_set_fen_or_placement(const char *fen, int *completed) {
    const char *error = set_position_from_fen_or_placement(fen, completed);
    if (error == nullptr) generate_moves();
    return error;
}

Move engine_expected_reply(Move m) {
    if (m == 0) return 0;
    if (engine_nodes() != 0) {
        // The search's: m's line, from the iteration that stopped once it had chosen m (its row of
        // the line then holds m's line), else from the last iteration finished.
        if (pv_table[0][0] == m && pv_length[0] >= 2) return pv_table[0][1];
        return finished_line[0] == m ? finished_line[1] : 0;
    }
    // The book's: its likeliest move after m.
    if (engine_play_move(m) == GAME_MOVE_REFUSED) return 0;
    std::int32_t reply = book_likeliest_move();
    engine_take_back();
    return reply > 0 ? static_cast<Move>(reply) : 0;
}
