// The search driver: book probe, iterative deepening, progress reports and the time-out exit.
#include "search/driver.h"

#include <cstring>

#include "board/gameend.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "platform/platform.h"
#include "search/alphabeta.h"

std::int32_t time_limit_ms;
std::int32_t depth_limit;
std::int32_t search_start_ms;
const DeepeningMethod *deepening_method;
Move finished_line[2];
std::int32_t iteration_depth;

void report_line(const SearchHooks &hooks, std::int32_t line, std::int32_t depth, std::int32_t score, const Move *pv,
                 std::int32_t pv_length) {
    if (line == 1) {
        finished_line[0] = pv_length > 0 ? pv[0] : 0;
        finished_line[1] = pv_length > 1 ? pv[1] : 0;
    }
    if (hooks.iteration == nullptr) return;
    IterationReport report;
    report.line = line;
    report.depth = depth;
    report.score = score;
    report.nodes = node_count;
    report.elapsed_ms =
        hooks.timed ? static_cast<std::int32_t>(platform_tick() - static_cast<std::uint32_t>(search_start_ms)) : -1;
    report.pv = pv;
    report.pv_length = pv_length;
    hooks.iteration(report);
}

void find_best_move(const SearchHooks &hooks) {
    // Step 1. The book answers first.
    std::int32_t book_move = book_choose_move();
    pv_table[0][0] = static_cast<Move>(book_move);
    if (book_move != -1) return;

    // Step 2. The time-out lands here (from the clock poll deep in the tree, with the moves
    // of the abandoned line still on the board): take them back and keep the best move so far.
    search_aborted = 0;
    if (setjmp(abort_context) != 0) {
        while (search_ply > 0) unmake_move();
        if (deepening_method != nullptr) deepening_method->settle();
        // A search stopped before any root move raised alpha still plays a legal move: the first
        // root move searched to its end, or else the first legal one of the root list.
        if (pv_table[0][0] == 0) pv_table[0][0] = first_root_move_done;
        if (pv_table[0][0] == 0) pv_table[0][0] = first_legal_move();
        return;
    }

    // Step 3. A fresh search.
    std::uint32_t now = platform_tick();
    search_start_ms = static_cast<std::int32_t>(now);
    search_stop_ms = static_cast<std::int32_t>(now + static_cast<std::uint32_t>(time_limit_ms));
    search_ply = 0;
    node_count = 0;
    first_root_move_done = 0;
    finished_line[0] = finished_line[1] = 0;
    std::memset(pv_table, 0, sizeof pv_table);
    std::memset(history_scores, 0, sizeof history_scores);

    // Step 4. Iterative deepening until the depth limit or a mate; a progress report, when one is
    // asked for (search_progress_hook), first comes a report interval after the start.
    if (hooks.started != nullptr) hooks.started();
    search_progress_ms = static_cast<std::int32_t>(now + static_cast<std::uint32_t>(SEARCH_PROGRESS_INTERVAL_MS));
    if (deepening_method != nullptr) {
        deepening_method->deepen(hooks);
        return;
    }
    for (std::int32_t d = 1; d <= depth_limit && d < INT32_MAX; ++d) {  // d + 1 and a check extension must not overflow
        iteration_depth = d;
        pv_follow = 1;
        std::int32_t score = alpha_beta(-MATE_SCORE, MATE_SCORE, d);
        report_line(hooks, 1, d, score, pv_table[0], pv_length[0]);
        if (score > MATE_BOUND || score < -MATE_BOUND) break;
    }
}
