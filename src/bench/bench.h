// The built-in benchmark.
#pragma once

// Searches the benchmark position three times to depth 5 and reports the speed.
void run_benchmark();
