// The built-in benchmark: three depth-5 searches of one middlegame position.
#include "bench/bench.h"

#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "frontend/notation.h"
#include "host/bridge.h"
#include "platform/platform.h"
#include "search/alphabeta.h"
#include "search/driver.h"

namespace {

// clang-format off
const int bench_colors[64] = {
    6, 1, 1, 6, 6, 1, 1, 6,
    1, 6, 6, 6, 6, 1, 1, 1,
    6, 1, 6, 1, 1, 6, 1, 6,
    6, 6, 6, 1, 6, 6, 0, 6,
    6, 6, 1, 0, 6, 6, 6, 6,
    6, 6, 0, 6, 6, 6, 0, 6,
    0, 0, 0, 6, 6, 0, 0, 0,
    0, 6, 0, 6, 0, 6, 0, 6,
};
// clang-format on

// clang-format off
const int bench_pieces[64] = {
    6, 3, 2, 6, 6, 3, 5, 6,
    0, 6, 6, 6, 6, 0, 0, 0,
    6, 0, 6, 4, 0, 6, 1, 6,
    6, 6, 6, 1, 6, 6, 1, 6,
    6, 6, 0, 0, 6, 6, 6, 6,
    6, 6, 0, 6, 6, 6, 0, 6,
    0, 0, 4, 6, 6, 0, 2, 0,
    3, 6, 2, 6, 3, 6, 5, 6,
};
// clang-format on

constexpr int BENCH_DEPTH = 5;
constexpr double SCORE_PER_NPS = 4.112366296690779e-06;  // 1.000 stands for 243169 nodes per second

}  // namespace

// For example, 500000 nodes in 2000 ms give 250000 nodes per second and a score of 1.028.
int print_benchmark_report(std::int32_t nodes, std::int32_t best_ms) {
    engine_print("\n");
    engine_print("Nodes: %d\n", nodes);
    engine_print("Best time: %d ms\n", best_ms);
    // Leaves before the division below, which a time of 0 would break.
    if (best_ms == 0) {
        engine_print("(invalid)\n");
        return 0;
    }
    double nps = static_cast<double>(nodes) / static_cast<double>(best_ms) * 1000.0;
    // The score uses the rate rounded to float precision, while the printed rate comes from the
    // unrounded double.
    double score = static_cast<double>(static_cast<float>(nps)) * SCORE_PER_NPS;
    // Converting a double beyond int's range is undefined, so a huge rate is capped first.
    int nps_shown = nps < 2147483647.0 ? static_cast<int>(nps) : 2147483647;  // truncated toward zero
    engine_print("Nodes per second: %d (Score: %.3f)\n", nps_shown, score);
    return 1;
}

void run_benchmark() {
    // Step 1. No book, and the benchmark position with an empty history.
    book_close();
    for (int s = 0; s < 64; ++s) board_piece[s] = bench_pieces[s];
    for (int s = 0; s < 64; ++s) board_color[s] = bench_colors[s];
    side_to_move = WHITE;
    opponent_side = BLACK;
    castle_rights = 0;
    ep_square = NO_SQUARE;
    halfmove_clock = 0;
    search_ply = 0;
    game_ply = 0;
    compute_position_key();
    show_board();

    // Step 2. Three timed searches.
    time_limit_ms = UNLIMITED_TIME_MS;
    depth_limit = BENCH_DEPTH;
    std::int32_t times[3];
    for (std::int32_t &elapsed : times) {
        find_best_move(OUTPUT_CONSOLE);
        elapsed = static_cast<std::int32_t>(platform_tick() - static_cast<std::uint32_t>(search_start_ms));
        engine_print("Time: %d ms\n", elapsed);
    }
    std::int32_t best = times[0];
    if (times[1] < best) best = times[1];
    if (times[2] < best) best = times[2];

    // Step 3. The report; a time of 0 leaves the benchmark position on the board.
    if (!print_benchmark_report(node_count, best)) return;

    // Step 4. A new game, with the book open again.
    reset_position();
    book_open();
    generate_moves();
}
