// The benchmark's signature as the recorded bench conversation, tests/transcripts/bench.out, holds
// it: the one place of its node count and thinking table, which the tests read from there.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Returns the recorded output of the bench conversation.
inline std::string recorded_bench_output() {
    std::ifstream in(POCKETKNIGHT_SOURCE_DIR "/tests/transcripts/bench.out", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the first recorded thinking table of the benchmark: the header and one line per iteration.
inline std::string recorded_bench_table() {
    const std::string out = recorded_bench_output(), header = "ply      nodes  score  pv\n";
    std::size_t at = out.find(header), end = at + header.size();
    if (at == std::string::npos) return "";
    while (end < out.size() && out[end] == ' ') end = out.find('\n', end) + 1;
    return out.substr(at, end - at);
}

// Returns the node count of each iteration of the recorded benchmark, in order.
inline std::vector<std::int32_t> recorded_bench_iteration_nodes() {
    std::istringstream lines(recorded_bench_table());
    std::vector<std::int32_t> nodes;
    std::string line;
    std::getline(lines, line);  // the header
    for (int depth, count; lines >> depth >> count && std::getline(lines, line);) nodes.push_back(count);
    return nodes;
}

// Returns the benchmark's node count, its search signature: the recorded "Nodes:" line, or 0.
inline std::int32_t recorded_bench_nodes() {
    const std::string out = recorded_bench_output();
    const std::size_t at = out.find("\nNodes: ");
    return at == std::string::npos ? 0 : static_cast<std::int32_t>(std::atol(out.c_str() + at + 8));
}
