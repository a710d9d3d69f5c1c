// The benchmark's node count is the engine's search signature: any change to move generation,
// ordering, evaluation or search shows up here first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_record.h"
#include "fake_clock.h"
#include "script_host.h"
#include "search_fixture.h"

namespace {

// Returns each thinking table (header to the last iteration line) of a benchmark transcript.
std::vector<std::string> thinking_tables(const std::string &out) {
    std::vector<std::string> tables;
    const std::string header = "ply      nodes  score  pv\n";
    for (std::size_t at = out.find(header); at != std::string::npos; at = out.find(header, at + 1))
        tables.push_back(out.substr(at, out.find("Time: ", at) - at));
    return tables;
}

// The clock's start seeds the Zobrist keys, and no result may depend on them: each start gives other
// keys and the same signature.
void expect_signature(const std::string &input, std::uint32_t clock_start) {
    SCOPED_TRACE("the clock starting at " + std::to_string(clock_start));
    FakeClockScope clock(clock_start, 0);
    NoBookScope no_book;
    std::string out = run_conversation(input);
    std::size_t bench_at = out.rfind("\n8  . r b . . r k .\n");  // the benchmark's board
    ASSERT_NE(bench_at, std::string::npos) << out;
    std::string bench = out.substr(bench_at);
    ASSERT_NE(recorded_bench_nodes(), 0);
    EXPECT_NE(bench.find("\nNodes: " + std::to_string(recorded_bench_nodes()) + "\n"), std::string::npos) << bench;
    std::vector<std::string> tables = thinking_tables(bench);
    ASSERT_EQ(tables.size(), 3u) << bench;
    EXPECT_EQ(tables[1], tables[0]);
    EXPECT_EQ(tables[2], tables[0]);
    EXPECT_EQ(tables[0], recorded_bench_table());
}

TEST(BenchSignature, NodeCountStraightAfterStartUp) {
    for (const std::uint32_t start : {1000u, 2654435769u}) expect_signature("bench\n", start);
}

TEST(BenchSignature, NodeCountAfterAGameInProgress) {
    // A game with searches of its own first: the benchmark must not inherit anything from it.
    expect_signature("e2e4\ne7e5\nsd 3\non\ng8f6\nbench\n", 1000);
}

}  // namespace
