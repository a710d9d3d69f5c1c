// The time-out path under a clock the test controls: where the search stops, what it prints,
// what it leaves in pv_table[0][0], and that the position always comes back to the root.
#include <string>
#include <vector>

#include "bench_record.h"
#include "board/makemove.h"
#include "fake_clock.h"
#include "search_fixture.h"

namespace {

const char *const kBench = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1";
const char *const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The benchmark position's node counts at the end of iterations 1 to 5, as recorded.
const std::vector<std::int32_t> kBenchIterationNodes = recorded_bench_iteration_nodes();

class TimeOut : public SearchTest {
protected:
    // Searches with a clock that advances 1 ms per read: read 1 starts the search and the poll
    // reads it at every multiple of 256 nodes, so the stop tick start + budget is reached by the
    // poll at node 256 * budget.
    std::string think_with_budget(std::int32_t budget_ms, std::int32_t depth) {
        FakeClockScope clock(1000, 1);
        request_.time_ms = budget_ms;
        fen_before_ = position_to_fen();
        key_before_ = position_key;
        game_ply_before_ = game_ply;
        return think(depth);
    }

    void expect_back_at_the_root() {
        EXPECT_EQ(position_to_fen(), fen_before_);
        EXPECT_EQ(position_key, key_before_);
        EXPECT_EQ(search_ply, 0);
        EXPECT_EQ(game_ply, game_ply_before_);
    }

    std::string fen_before_;
    std::uint32_t key_before_ = 0;
    int game_ply_before_ = 0;
};

TEST_F(TimeOut, AbandonedAtTheFirstPollAfterTheStopTick) {
    // Stop tick reached at node 256 * 35 = 8960, the first poll of iteration 4 (iteration 3 ends at 8911).
    set_fen(kBench);
    std::string out = think_with_budget(35, 10);
    EXPECT_EQ(search_aborted, 1);
    EXPECT_EQ(node_count, 8960);
    EXPECT_EQ(count_lines(out), 1 + 3) << out;  // the header and iterations 1 to 3
    EXPECT_EQ(out.substr(out.rfind("  3 ")), "  3       8911     30  g5e4 d6c7 c1e3\n");
    // Iteration 4 completed no root move: the move is the first of iteration 3's line.
    EXPECT_STREQ(format_move(pv_table[0][0]), "g5e4");
    expect_back_at_the_root();
}

TEST_F(TimeOut, TheUnfinishedIterationsBestRootMoveIsPlayed) {
    // Stop at the last poll before iteration 5 would end (node 550656, 122 nodes before): its best
    // root move so far is c2a4, not g5e4 of iteration 4.
    ASSERT_EQ(kBenchIterationNodes.size(), 5u);
    const std::int32_t last_poll = (kBenchIterationNodes[4] - 1) / 256 * 256;
    set_fen(kBench);
    std::string out = think_with_budget(last_poll / 256, 10);
    EXPECT_EQ(node_count, last_poll);
    EXPECT_EQ(count_lines(out), 1 + 4) << out;
    EXPECT_STREQ(format_move(pv_table[0][0]), "c2a4");
    expect_back_at_the_root();
}

TEST_F(TimeOut, EveryPollUpToTheStopTickLetsTheSearchGoOn) {
    // Each budget stops the search in the iteration after the one it lets complete.
    ASSERT_EQ(kBenchIterationNodes.size(), 5u);
    for (int completed = 1; completed <= 3; ++completed) {
        set_fen(kBench);
        std::int32_t stop_node = (kBenchIterationNodes[completed - 1] / 256 + 1) * 256;
        std::string out = think_with_budget(stop_node / 256, 10);
        EXPECT_EQ(node_count, stop_node);
        EXPECT_EQ(count_lines(out), 1 + completed) << out;
        expect_back_at_the_root();
    }
}

TEST_F(TimeOut, ATinyBudgetStillYieldsALegalMove) {
    // With no time at all the search stops at its first poll, node 256, before the first root
    // move of iteration 1 (more than 256 nodes here) is done: the first legal root move is played.
    set_fen(kKiwipete);
    std::string out = think_with_budget(0, 10);
    EXPECT_EQ(out, "ply      nodes  score  pv\n");
    EXPECT_EQ(search_aborted, 1);
    EXPECT_EQ(node_count, 256);
    EXPECT_EQ(first_root_move_done, 0u);
    Move m = pv_table[0][0];
    ASSERT_NE(m, 0u);
    ASSERT_NE(root_move(format_move(m)), 0u);
    EXPECT_EQ(make_move(m), 1);
    unmake_move();
    expect_back_at_the_root();

    // A budget below 0 (the stop tick already behind) behaves the same.
    set_fen(kKiwipete);
    think_with_budget(-5, 10);
    EXPECT_EQ(pv_table[0][0], m);
}

TEST_F(TimeOut, AnExplodingFirstRootMoveStillStopsOnTime) {
    // Sixteen queens: the quiescence search below the first root move runs to well over a hundred
    // million nodes, so the budget must stop it there and a legal move must still come out.
    set_fen("k7/pp6/8/QqQqQqQq/qQqQqQqQ/8/6PP/7K w - - 0 1");
    think_with_budget(10, 10);
    EXPECT_EQ(search_aborted, 1);
    EXPECT_EQ(node_count, 2560);
    Move m = pv_table[0][0];
    ASSERT_NE(m, 0u);
    EXPECT_EQ(make_move(m), 1);
    unmake_move();
    expect_back_at_the_root();
}

TEST_F(TimeOut, TickComparisonsSurviveTheWrap) {
    // The stop tick lies past 2^31 (signed wrap) or past 2^32 (unsigned wrap) while the clock
    // stands still before it: the search must run to its depth limit.
    for (std::uint32_t start : {0x7FFFFFF0u, 0xFFFFFF00u}) {
        FakeClockScope clock(start, 0);
        set_fen(kBench);
        request_.time_ms = 1000;
        std::string out = think(3);
        EXPECT_EQ(search_aborted, 0) << std::hex << start;
        EXPECT_EQ(count_lines(out), 1 + 3) << out;
    }
    // And once the clock passes such a stop tick, the search stops.
    FakeClockScope clock(0xFFFFFF00u, 0);
    set_fen(kBench);
    request_.time_ms = 1000;
    fake_clock::on_read(2, [] { fake_clock::set(0x00000300u); });
    think(10);
    EXPECT_EQ(search_aborted, 1);
    EXPECT_EQ(node_count, 256);  // read 2 is the first poll
}

TEST_F(TimeOut, DeepDepthLimitsStayWithinTheTables) {
    // A depth limit far past the ply capacity, under a time budget, near the end of the game record.
    const char *fens[] = {kKiwipete, "8/2k5/8/8/8/8/5K2/8 w - - 0 1", "6k1/8/8/8/8/8/8/Q5K1 w - - 0 1"};
    for (const char *fen : fens) {
        set_fen(fen);
        game_ply = GAME_HISTORY_CAPACITY - 8;
        std::string out = think_with_budget(400, 100000);
        EXPECT_EQ(search_aborted, 1) << fen;
        EXPECT_NE(pv_table[0][0], 0u) << fen;
        for (int p = 0; p < PLY_CAPACITY; ++p) EXPECT_LE(pv_length[p], PLY_CAPACITY);
        expect_back_at_the_root();
        game_ply = 0;
    }
}

// The other ways out of a search that a front end asks for: a node limit, a stop request from
// another thread, and a held clock that ignores the stop tick until it is released.
class StopRequests : public TimeOut {
protected:
    void TearDown() override {
        search_clock.stop_request = 0;
        TimeOut::TearDown();
    }
};

TEST_F(StopRequests, ANodeLimitStopsAtTheFirstPollAtOrPastIt) {
    struct Case {
        std::uint32_t limit;
        std::int32_t stop_node;
    } cases[] = {{1, 256}, {512, 512}, {513, 768}, {8911, 8960}};
    for (const Case &c : cases) {
        set_fen(kBench);
        request_.nodes = c.limit;
        think_with_budget(UNLIMITED_TIME_MS, 10);
        EXPECT_EQ(search_aborted, 1) << c.limit;
        EXPECT_EQ(node_count, c.stop_node) << c.limit;
        EXPECT_NE(pv_table[0][0], 0u) << c.limit;
        expect_back_at_the_root();
    }
    // A limit the search never reaches changes nothing: the same nodes as without one.
    set_fen(kBench);
    request_.nodes = 1000000;
    think_with_budget(UNLIMITED_TIME_MS, 4);
    EXPECT_EQ(search_aborted, 0);
    EXPECT_EQ(node_count, kBenchIterationNodes[3]);
}

TEST_F(StopRequests, AStopRequestEndsTheSearchAtTheNextPoll) {
    // Raised before the search: the first poll stops it, and a legal move still comes out.
    set_fen(kKiwipete);
    search_clock.stop_request = 1;
    think_with_budget(UNLIMITED_TIME_MS, 10);
    EXPECT_EQ(node_count, 256);
    ASSERT_NE(pv_table[0][0], 0u);
    EXPECT_EQ(make_move(pv_table[0][0]), 1);
    unmake_move();
    expect_back_at_the_root();

    // Raised while it runs (at the clock's fifth read, the fourth poll): it stops there.
    search_clock.stop_request = 0;
    set_fen(kBench);
    FakeClockScope clock(1000, 0);
    fake_clock::on_read(5, [] { search_clock.stop_request = 1; });
    think(10);
    EXPECT_EQ(search_aborted, 1);
    EXPECT_EQ(node_count, 4 * 256);
}

TEST_F(StopRequests, AHeldClockIgnoresTheStopTickUntilReleased) {
    // Held with no budget at all: the search runs to its depth limit.
    set_fen(kBench);
    request_.clock_held = 1;
    std::string out = think_with_budget(0, 3);
    EXPECT_EQ(search_aborted, 0);
    EXPECT_EQ(count_lines(out), 1 + 3) << out;

    // Released at the clock's tenth read with the stop tick behind it: that poll stops the search.
    set_fen(kBench);
    request_.clock_held = 1;
    fake_clock::install(1000, 0);
    fake_clock::on_read(10, [] {
        search_clock.stop_ms = 500;
        search_clock.held = 0;
    });
    think(10);
    fake_clock::uninstall();
    EXPECT_EQ(search_aborted, 1);
    EXPECT_EQ(node_count, 9 * 256);
}

}  // namespace
