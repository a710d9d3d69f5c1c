// The built-in benchmark.
#pragma once

#include <cstdint>

#include "pocketknight/engine.h"

// The benchmark's middlegame position.
constexpr const char *BENCH_FEN = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1";

// Closes the book and sets the benchmark position with an empty history.
void set_benchmark_position();

// Sets limits to the benchmark's and searches the position three times under them and hooks,
// printing each time and the report; returns 0 when the best time is 0 (invalid), and then the
// benchmark position stays on the board.
int run_benchmark(EngineSearch &limits, const EngineHooks &hooks);

// Prints the report for nodes searched in a best time of best_ms; returns 0 when the time is 0 (invalid).
int print_benchmark_report(std::int32_t nodes, std::int32_t best_ms);
