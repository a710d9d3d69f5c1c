// Whole console transcripts of fixed-depth searches, compared with recorded golden files.
//
// A golden file starts with its input, one "> " line per line typed, followed by everything the
// console printed after its start-up lines. When a change to the search or the evaluation is meant
// to change these tables, rerun with POCKETKNIGHT_UPDATE_GOLDEN=1 to rewrite the files, and review
// the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "script_host.h"
#include "search_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(POCKETKNIGHT_SOURCE_DIR) / "tests" / "search" / "golden";

struct Golden {
    std::string input;
    std::string output;
};

Golden read_golden(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    Golden g;
    std::size_t at = 0;
    while (text.compare(at, 2, "> ") == 0) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size() - 1;
        g.input += text.substr(at + 2, end + 1 - (at + 2));
        at = end + 1;
    }
    g.output = text.substr(at);
    return g;
}

void write_golden(const fs::path &path, const Golden &g) {
    std::ofstream out(path, std::ios::binary);
    std::istringstream lines(g.input);
    for (std::string line; std::getline(lines, line);) out << "> " << line << "\n";
    out << g.output;
}

std::vector<std::string> golden_names() {
    std::vector<std::string> names;
    if (fs::is_directory(kGoldenDir))
        for (const auto &entry : fs::directory_iterator(kGoldenDir))
            if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenTranscript : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTranscript, MatchesTheRecording) {
    fs::path path = kGoldenDir / (GetParam() + ".txt");
    Golden g = read_golden(path);
    ASSERT_FALSE(g.input.empty()) << path;
    // The clock stands still, so the benchmark's times read 0; its start seeds the Zobrist keys,
    // and no result may depend on them, so a second start gives other keys and the same transcript
    // (the benchmark, the slowest file, runs once).
    std::vector<std::uint32_t> starts = {1000};
    if (GetParam() != "bench") starts.push_back(2654435769u);
    for (std::uint32_t start : starts) {
        std::string actual;
        {
            FakeClockScope clock(start, 0);
            NoBookScope no_book;
            actual = after_startup(run_conversation(g.input));
        }
        const char *update = std::getenv("POCKETKNIGHT_UPDATE_GOLDEN");
        if (update != nullptr && std::string(update) == "1") {
            write_golden(path, Golden{g.input, actual});
            return;
        }
        EXPECT_EQ(actual, g.output) << "transcript of " << path << " with the clock starting at " << start;
    }
}

TEST(GoldenFiles, ThereAreSome) { EXPECT_GE(golden_names().size(), 5u); }

INSTANTIATE_TEST_SUITE_P(Recorded, GoldenTranscript, ::testing::ValuesIn(golden_names()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

}  // namespace
