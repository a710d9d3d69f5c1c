// The benchmark command: the report in order, the best of three times under a clock the test
// moves, the speed arithmetic, and the game and book it leaves behind.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_record.h"
#include "board/fen.h"
#include "fake_clock.h"
#include "frontend/bench.h"
#include "host/port.h"
#include "platform/platform.h"
#include "script_host.h"

namespace {

const char *const kBenchBoard =
    "\n8  . r b . . r k ."
    "\n7  p . . . . p p p"
    "\n6  . p . q p . n ."
    "\n5  . . . n . . N ."
    "\n4  . . p P . . . ."
    "\n3  . . P . . . P ."
    "\n2  P P Q . . P B P"
    "\n1  R . B . R . K ."
    "\n\n   a b c d e f g h\n\n";

const char *const kHeader = "ply      nodes  score  pv\n";

// One depth-5 search of the benchmark position: the same on every run, as recorded.
const std::string kThinking = recorded_bench_table();

// Each search takes as long as the test says: the clock jumps when the search prints its header,
// right after it noted its start.
EnginePrintFormatted recorded_print = nullptr;
std::vector<std::uint32_t> search_times;
std::size_t next_search = 0;

int32_t print_and_time(void *context, const char *format, va_list args) {
    if (std::strcmp(format, kHeader) == 0 && next_search < search_times.size())
        fake_clock::set(fake_clock::now() + search_times[next_search++]);
    return recorded_print(context, format, args);
}

class Benchmark : public ::testing::Test {
protected:
    void SetUp() override {
        // A directory of each test's own: CTest may run the tests at the same time.
        dir_ = std::string(POCKETKNIGHT_BINARY_DIR) + "/tests/bench/book-dir-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir_);
        std::filesystem::remove(dir_ + "/book.txt");
        platform_set_executable_directory(dir_.c_str());
    }
    void TearDown() override { platform_set_executable_directory(nullptr); }

    // A book whose one line for the benchmark position, g5e6, would be played at once if it were open.
    void write_book() const { std::ofstream(dir_ + "/book.txt") << "e2e4 e7e5\ng5e6\nc1e3 d6c7\n"; }

    // Runs a console conversation whose searches take the given times; returns its output.
    static std::string run_timed(const std::string &input, std::vector<std::uint32_t> times) {
        FakeClockScope clock(100000);
        search_times = std::move(times);
        next_search = 0;
        ScriptHost host(input);
        recorded_print = host.record.print_formatted;
        host.record.print_formatted = print_and_time;
        host.run();
        return host.output();
    }

    static std::string report(const std::vector<int> &times) {
        std::string text = kBenchBoard;
        for (int t : times) text += kThinking + "Time: " + std::to_string(t) + " ms\n";
        return text;
    }

    // Returns the closing lines the report prints for the recorded node count and the best time
    // (their arithmetic is BenchmarkReport's concern).
    static std::string summary(std::int32_t best_ms) {
        ScriptHost capture;
        active_host = &capture.record;
        print_benchmark_report(recorded_bench_nodes(), best_ms);
        active_host = nullptr;
        return capture.output();
    }

    std::string dir_;
};

TEST_F(Benchmark, RightAfterStartUpReportsInOrderThenStartsANewGameWithTheBookReopened) {
    std::string out = after_startup(run_timed("bench\ne2e4\n", {120, 100, 110}));
    EXPECT_EQ(out, report({120, 100, 110}) + summary(100) + "Opening book missing.\n");
    // The new game: the start position with a fresh root list, so e2e4 was played.
    EXPECT_STREQ(position_to_fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

TEST_F(Benchmark, AfterAGameInProgressCountsTheSameNodesAndReopensTheBook) {
    write_book();
    // A game with a search of its own first; its header takes the first time.
    std::string out = after_startup(run_timed("e2e4\nd7d5\nsd 2\non\noff\nbench\non\n", {0, 130, 140, 90}));
    std::size_t board = out.find(kBenchBoard);
    ASSERT_NE(board, std::string::npos) << out;
    EXPECT_EQ(out.substr(board), report({130, 140, 90}) + summary(90) + "Computer's move: e2e4\n")
        << "the engine's move after the benchmark comes from the reopened book";
}

TEST_F(Benchmark, AZeroTimeIsInvalidAndLeavesTheBenchmarkPositionWithItsRootListAndNoBook) {
    write_book();
    std::string out = after_startup(run_timed("bench\nd\nc1e3\nsd 1\non\n", {0, 5, 7}));
    std::string expected = report({0, 5, 7}) + summary(0) + kBenchBoard;  // d: still the benchmark position
    // c1e3 is played from the root list the searches left; Black's reply is searched, not the book's
    // d6c7, so the book stayed closed.
    ASSERT_EQ(out.substr(0, expected.size()), expected);
    std::string after = out.substr(expected.size());
    EXPECT_EQ(after.substr(0, std::strlen(kHeader)), kHeader) << after;
    EXPECT_EQ(after.find("Illegal move."), std::string::npos) << after;
    EXPECT_NE(after.find("Computer's move: "), std::string::npos) << after;
}

TEST(BenchmarkReport, NodesPerSecondAreTruncatedAndTheScoreIsScaledTo243169) {
    struct Case {
        std::int32_t nodes;
        std::int32_t best_ms;
        const char *speed;
    };
    const Case cases[] = {
        {243169, 1000, "Nodes per second: 243169 (Score: 1.000)\n"},
        {1000000, 3000, "Nodes per second: 333333 (Score: 1.371)\n"},
        {2000000, 3000, "Nodes per second: 666666 (Score: 2.742)\n"},
        {550000, 1, "Nodes per second: 550000000 (Score: 2261.801)\n"},
        {2147483647, 1, "Nodes per second: 2147483647 (Score: 8831239.377)\n"},
        {550000, 0, "(invalid)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        ScriptHost capture;
        active_host = &capture.record;
        int valid = print_benchmark_report(c.nodes, c.best_ms);
        active_host = nullptr;
        EXPECT_EQ(valid, c.best_ms != 0);
        EXPECT_EQ(capture.output(), "\nNodes: " + std::to_string(c.nodes) +
                                        "\nBest time: " + std::to_string(c.best_ms) + " ms\n" + c.speed);
    }
}

}  // namespace
