// The built-in benchmark: three depth-5 searches of one middlegame position.
#include "bench.h"

#include "platform.h"
#include "port.h"

namespace {

// Times one fixed search three times and scores the fastest run. set_benchmark_position comes
// first, since run_benchmark searches whatever position is on the board; the node count is the
// last search's, the time the best of three.
constexpr int BENCH_DEPTH = 5;
constexpr double SCORE_PER_NPS = 4.112366296690779e-06;  // 1.000 stands for 243169 nodes per second

}  // namespace

int print_benchmark_report(std::int32_t nodes, std::int32_t best_ms) {
    engine_print("\n");
    engine_print("Nodes: %d\n", nodes);
    engine_print("Best time: %d ms\n", best_ms);
    if (best_ms == 0) {
        engine_print("(invalid)\n");
        return 0;
    }
    // The zero time has returned above, so the division is defined: 500000 nodes in 2000 ms give
    // 250000 nodes per second, score 1.028.
    double nps = static_cast<double>(nodes) / static_cast<double>(best_ms) * 1000.0;
    double score = static_cast<double>(static_cast<float>(nps)) * SCORE_PER_NPS;
    int nps_shown = nps < 2147483647.0 ? static_cast<int>(nps) : 2147483647;  // truncated toward zero
    engine_print("Nodes per second: %d (Score: %.3f)\n", nps_shown, score);
    return 1;
}

void set_benchmark_position() {
    // An open book could answer the search without visiting a node.
    engine_close_book();
    engine_set_fen(BENCH_FEN);
}

int run_benchmark(EngineSearch &limits, const EngineHooks &hooks) {
    // Step 1. Three timed searches.
    limits = ENGINE_SEARCH_DEFAULTS;
    limits.depth = BENCH_DEPTH;
    std::int32_t times[3];
    for (std::int32_t &elapsed : times) {
        std::uint32_t start = platform_tick();
        engine_search(&limits, &hooks);
        // Unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        elapsed = static_cast<std::int32_t>(platform_tick() - start);
        engine_print("Time: %d ms\n", elapsed);
    }
    std::int32_t best = times[0];
    if (times[1] < best) best = times[1];
    if (times[2] < best) best = times[2];

    // Step 2. The report.
    return print_benchmark_report(engine_nodes(), best);
}
