// The search driver: iterative deepening, its stops, its thinking lines and what it leaves behind.
#include <string>
#include <vector>

#include "board/makemove.h"
#include "fake_clock.h"
#include "search_fixture.h"

namespace {

using Driver = SearchTest;

// With every callback null the search reports nothing, yet it still leaves its best move in
// pv_table.
constexpr EngineHooks kSilent = {nullptr, nullptr, nullptr, nullptr, 0};

const char *const kHeader = "ply      nodes  score  pv\n";
const char *const kBench = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1";

TEST_F(Driver, MatesAreFoundWithTheirRootScoresAndEndTheSearch) {
    struct Case {
        const char *fen;
        const char *move;
        // A mate scores 10000 less its distance in plies from the root: 9999 is mate on the first
        // ply, 9997 on the third (a2a7 g8f8 b1b8).
        const char *last_line;
        int iterations;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "  2         84   9999  a1a8\n", 2},
        {"6k1/8/8/8/8/8/R7/1R4K1 w - - 0 1", "a2a7", "  4      10928   9997  a2a7 g8f8 b1b8\n", 4},
    };
    for (const Case &c : cases) {
        set_fen(c.fen);
        std::string out = think(8);
        // One header line plus one line per iteration; finding the mate ends the deepening at
        // depth 2 or 4, well short of the 8 allowed.
        EXPECT_EQ(count_lines(out), 1 + c.iterations) << out;
        EXPECT_EQ(out.substr(out.size() - std::string(c.last_line).size()), c.last_line) << out;
        EXPECT_STREQ(format_move(pv_table[0][0]), c.move);
    }
}

TEST_F(Driver, CheckmateAtTheRootPrintsOneLineAndLeavesNoMove) {
    set_fen("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
    // Being mated at ply 0 gives the full -10000, and the remaining four iterations are not run.
    // The line ends in a space because the principal variation is empty.
    EXPECT_EQ(think(5), std::string(kHeader) + "  1          1  -10000 \n");
    EXPECT_EQ(pv_table[0][0], 0u);
}

TEST_F(Driver, StalemateScoresZeroAtEveryDepth) {
    set_fen("k7/8/1Q6/8/8/8/8/7K b - - 0 1");
    // A score of zero does not stop the deepening as a mate does, so all three depths print, and
    // the node column grows by one root node each time.
    EXPECT_EQ(think(3), std::string(kHeader) +
                            "  1          1      0 \n"
                            "  2          2      0 \n"
                            "  3          3      0 \n");
    EXPECT_EQ(pv_table[0][0], 0u);
}

TEST_F(Driver, DepthBelowOnePrintsTheHeaderAndLeavesNoMove) {
    set_fen(kBench);
    EXPECT_EQ(think(0), kHeader);
    EXPECT_EQ(pv_table[0][0], 0u);
    EXPECT_EQ(think(-7), kHeader);
    EXPECT_EQ(pv_table[0][0], 0u);
    // The xboard format has no header, so with no iteration run nothing is printed at all.
    EXPECT_EQ(think(0, xboard_thinking), "");
}

TEST_F(Driver, XboardLineHasDepthScoreCentisecondsAndNodes) {
    FakeClockScope clock(5000, 0);
    set_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    fake_clock::on_read(2, [] { fake_clock::set(5999); });  // the first line is printed 999 ms after the start
    // The 999 ms are cut, not rounded, to 99 centiseconds; the clock then stands still, so the
    // second line shows 99 too.
    EXPECT_EQ(think(3, xboard_thinking), "1 175 99 18 a1a7\n2 9999 99 84 a1a8\n");
    EXPECT_EQ(think(3, kSilent), "");
    EXPECT_STREQ(format_move(pv_table[0][0]), "a1a8");
}

// What a caller's hooks heard of one search, as text: "start" and "depth score nodes elapsed: pv".
std::vector<std::string> heard;

void hear_start(void *) { heard.emplace_back("start"); }

void hear_iteration(void *, const EngineIteration *r) {
    std::string line = std::to_string(r->depth) + " " + std::to_string(r->score) + " " + std::to_string(r->nodes) +
                       " " + std::to_string(r->elapsed_ms) + ":";
    // A space goes before each move, so an empty variation would end the text at the colon.
    for (int i = 0; i < r->pv_length; ++i) line += std::string(" ") + format_move(r->pv[i]);
    heard.push_back(line);
}

TEST_F(Driver, HooksHearTheStartThenEachIterationAndTheClockOnlyWhenTimed) {
    FakeClockScope clock(5000, 0);
    set_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    const struct {
        EngineHooks hooks;
        std::vector<std::string> heard;
        // With the last hook field at 0 the elapsed time is reported as -1 and only the start
        // reads the clock. At 1, two reports make 1 + 2 = 3 reads, but without an iteration hook
        // there is still just one.
        std::uint64_t clock_reads;  // the start, and one per timed report
    } cases[] = {
        {{nullptr, hear_start, hear_iteration, nullptr, 0}, {"start", "1 175 18 -1: a1a7", "2 9999 84 -1: a1a8"}, 1},
        {{nullptr, nullptr, hear_iteration, nullptr, 1}, {"1 175 18 0: a1a7", "2 9999 84 0: a1a8"}, 3},
        {{nullptr, hear_start, nullptr, nullptr, 1}, {"start"}, 1},
    };
    for (const auto &c : cases) {
        heard.clear();
        // The read counter runs on across cases, so each case is judged by the difference.
        const std::uint64_t reads = fake_clock::reads();
        EXPECT_EQ(think(3, c.hooks), "") << "the search prints nothing itself";
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(fake_clock::reads() - reads, c.clock_reads);
    }
}

TEST_F(Driver, SuccessiveSearchesAreIndependent) {
    set_fen(kBench);
    std::string first = think(4);
    Move first_move = pv_table[0][0];
    // Another search in between leaves history and principal variation behind.
    set_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    think(3);
    set_fen(kBench);
    EXPECT_EQ(think(4), first);
    EXPECT_EQ(pv_table[0][0], first_move);
    // Comparing the two runs only shows that they agree; the fixed count also catches a change
    // that alters both alike.
    EXPECT_EQ(node_count, 141367);
}

TEST_F(Driver, NodeCountsNeverDecreaseAndThePositionIsRestored) {
    set_fen(kBench);
    std::string before = position_to_fen();
    std::string out = think(4);
    EXPECT_EQ(position_to_fen(), before);
    EXPECT_EQ(search_ply, 0);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(search_aborted, 0);
    long previous = 0;
    // Skips the header, whose text would not parse as a number.
    std::size_t at = out.find('\n') + 1;
    while (at < out.size()) {
        // Depth fills the first three columns and the node count is right-aligned to end at column
        // 14, so nine characters from offset 5 hold it; stol skips the leading blanks.
        long nodes = std::stol(out.substr(at + 5, 9));
        EXPECT_GE(nodes, previous);
        previous = nodes;
        // Relies on every line ending in a newline: after the last one, at equals out.size() and
        // the loop ends, whereas a failed find would wrap to 0 and start over.
        at = out.find('\n', at) + 1;
    }
}

}  // namespace
