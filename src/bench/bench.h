// The built-in benchmark.
#pragma once

#include <cstdint>

// Searches the benchmark position three times to depth 5 and reports the speed.
void run_benchmark();

// Prints the report for nodes searched in a best time of best_ms; returns 0 when the time is 0 (invalid).
int print_benchmark_report(std::int32_t nodes, std::int32_t best_ms);
