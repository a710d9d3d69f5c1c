// Searches of several root lines: the lines each iteration reports, their order and exact scores
// against the one-line search, what a time-out leaves to play, and the levels' seeded choice.
#include <set>
#include <string>
#include <vector>

#include "bench_record.h"
#include "board/makemove.h"
#include "fake_clock.h"
#include "search/strength.h"
#include "search_fixture.h"

namespace {

const char *const kBench = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1";
const char *const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char *const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// White in check with two legal moves, both king moves.
const char *const kTwoMoves = "7k/8/8/8/8/8/5PPq/6K1 w - - 0 1";

// One report as the hooks heard it.
struct Heard {
    int line;
    int depth;
    int score;
    std::int32_t nodes;
    std::string first_move;
};
std::vector<Heard> heard;

void hear(void *, const EngineIteration *r) {
    heard.push_back({r->line, r->depth, r->score, r->nodes, r->pv_length > 0 ? format_move(r->pv[0]) : ""});
}

const EngineHooks kListen = {nullptr, nullptr, hear, nullptr, 0};

class Lines : public SearchTest {
protected:
    // Searches depth plies deep with `lines` lines at elo and returns what the hooks heard.
    std::vector<Heard> search(int lines, std::int32_t depth, std::int32_t elo = 0, std::uint32_t seed = 0) {
        request_.lines = lines;
        request_.elo = elo;
        request_.seed = seed;
        heard.clear();
        think(depth, kListen);
        return heard;
    }
};

TEST_F(Lines, EachIterationReportsItsLinesBestFirstWithTheOneLineSearchsScoreOnTop) {
    struct Case {
        const char *fen;
        int lines;
        int expected_lines;  // fewer when the position has fewer legal moves
    } cases[] = {
        {kBench, 3, 3},
        {kKiwipete, 4, 4},
        {kTwoMoves, 4, 2},
    };
    for (const Case &c : cases) {
        set_fen(c.fen);
        std::vector<Heard> one_line = search(1, 3);
        set_fen(c.fen);
        std::vector<Heard> several = search(c.lines, 3);
        ASSERT_EQ(several.size(), one_line.size() * static_cast<std::size_t>(c.expected_lines)) << c.fen;
        for (std::size_t i = 0; i < several.size(); ++i) {
            const Heard &h = several[i];
            const std::size_t iteration = i / static_cast<std::size_t>(c.expected_lines);
            EXPECT_EQ(h.line, static_cast<int>(i % static_cast<std::size_t>(c.expected_lines)) + 1) << c.fen;
            EXPECT_EQ(h.depth, static_cast<int>(iteration) + 1) << c.fen;
            if (h.line == 1) {
                // The best line's score is exact, so it is the one-line search's.
                EXPECT_EQ(h.score, one_line[iteration].score) << c.fen << " depth " << h.depth;
                continue;
            }
            EXPECT_LE(h.score, several[i - 1].score) << c.fen << " depth " << h.depth;
            EXPECT_GE(h.nodes, several[i - 1].nodes);
            for (std::size_t j = i - static_cast<std::size_t>(h.line - 1); j < i; ++j)
                EXPECT_NE(h.first_move, several[j].first_move) << c.fen << " depth " << h.depth;
        }
        // The move played is the last iteration's best line.
        EXPECT_EQ(format_move(pv_table[0][0]),
                  several[several.size() - static_cast<std::size_t>(c.expected_lines)].first_move);
    }
}

TEST_F(Lines, OneLineAtFullStrengthIsTheBenchmarksSearchAndTheLinesAreClamped) {
    // One line (or none asked) at full strength searches the benchmark's tree.
    for (int lines : {1, 0, -3}) {
        set_fen(kBench);
        search(lines, 5);
        EXPECT_EQ(node_count, recorded_bench_nodes()) << lines << " lines";
        EXPECT_EQ(heard.size(), 5u) << lines << " lines";
    }
    // Beyond the most lines, the most: every legal move of the start position but the last few.
    set_fen(kStart);
    search(ENGINE_LINES_MAX + 5, 1);
    EXPECT_EQ(heard.size(), static_cast<std::size_t>(ENGINE_LINES_MAX));
}

TEST_F(Lines, ATimeOutInALaterLinePlaysTheBestLineOfItsIteration) {
    // Untimed, to learn where each line of depth 4 ends; then a clock that advances 1 ms per read
    // stops the search at node 256 * budget, inside line 2 of depth 4.
    set_fen(kBench);
    std::vector<Heard> full = search(3, 4);
    ASSERT_EQ(full.size(), 12u);
    const Heard &best4 = full[9], &second4 = full[10];
    std::string fen = position_to_fen();
    std::int32_t budget = (best4.nodes + second4.nodes) / 2 / 256;
    ASSERT_GT(budget * 256, best4.nodes);
    ASSERT_LT(budget * 256, second4.nodes);
    {
        FakeClockScope clock(1000, 1);
        request_.time_ms = budget;
        set_fen(kBench);
        search(3, 10);
    }
    EXPECT_EQ(search_aborted, 1);
    EXPECT_EQ(heard.size(), 10u);
    EXPECT_STREQ(format_move(pv_table[0][0]), best4.first_move.c_str());
    EXPECT_EQ(position_to_fen(), fen);
    EXPECT_EQ(search_ply, 0);
}

TEST_F(Lines, ALevelPlaysOneOfItsBestLinesTheSameEachTimeUnderItsSeed) {
    // Across seeds, the weakest level plays more than one move, each among the lines it weighed;
    // the same seed gives the same move again, after any other search.
    // An overlook weighs the lines of depth 1, else those of depth 2.
    set_fen(kStart);
    std::set<std::string> candidates;
    for (const Heard &h : search(STRENGTH_LINES_MAX, 2)) candidates.insert(h.first_move);
    std::set<std::string> played;
    for (std::uint32_t seed = 0; seed < 16; ++seed) {
        set_fen(kStart);
        search(1, 32, STRENGTH_ELO_MIN, seed);
        std::string move = format_move(pv_table[0][0]);
        played.insert(move);
        set_fen(kBench);
        search(2, 3);
        set_fen(kStart);
        search(1, 32, STRENGTH_ELO_MIN, seed);
        EXPECT_EQ(format_move(pv_table[0][0]), move) << "seed " << seed;
    }
    EXPECT_GT(played.size(), 1u);
    for (const std::string &move : played) EXPECT_TRUE(candidates.count(move)) << move;
}

TEST_F(Lines, TheTopOfTheLevelsRangeAndAboveIsFullStrengthItsTreeAndItsLines) {
    // Every report the same, nodes included: one line deeper than the strongest level's limits
    // go, and several lines.
    const struct {
        const char *fen;
        int lines;
        std::int32_t depth;
    } cases[] = {{kStart, 1, 7}, {kKiwipete, 3, 4}};
    for (const auto &c : cases) {
        set_fen(c.fen);
        std::vector<Heard> full = search(c.lines, c.depth);
        for (std::int32_t elo : {STRENGTH_ELO_MAX, STRENGTH_ELO_MAX + 200}) {
            set_fen(c.fen);
            std::vector<Heard> top = search(c.lines, c.depth, elo, 7);
            ASSERT_EQ(top.size(), full.size()) << c.fen << " elo " << elo;
            for (std::size_t i = 0; i < top.size(); ++i) {
                EXPECT_EQ(top[i].line, full[i].line) << c.fen << " elo " << elo;
                EXPECT_EQ(top[i].depth, full[i].depth) << c.fen << " elo " << elo;
                EXPECT_EQ(top[i].score, full[i].score) << c.fen << " elo " << elo;
                EXPECT_EQ(top[i].nodes, full[i].nodes) << c.fen << " elo " << elo;
                EXPECT_EQ(top[i].first_move, full[i].first_move) << c.fen << " elo " << elo;
            }
        }
    }
}

TEST_F(Lines, ALevelStopsAtItsNodeLimitAndTheCallersLimitIsKept) {
    set_fen(kKiwipete);
    StrengthPlan plan = strength_plan(STRENGTH_ELO_MIN, 0);
    search(1, 32, STRENGTH_ELO_MIN, 0);
    EXPECT_LE(static_cast<std::uint32_t>(node_count), plan.nodes + 256);
    EXPECT_EQ(search_state.request.nodes, 0u) << "the caller's request stays as it was";
    ASSERT_FALSE(heard.empty()) << node_count << " " << search_aborted;
    EXPECT_LE(heard.back().depth, plan.depth);
}

TEST(StrengthChoice, OnlyLinesWithinTheMarginAreEverPlayedAndNeverAMateAgainst) {
    const struct {
        std::vector<std::int32_t> scores;
        std::int32_t margin;
        std::set<int> allowed;
    } cases[] = {
        {{50, 40, 30, -100}, 25, {0, 1, 2}},
        {{50, 40, 30, -100}, 0, {0}},
        {{50, 50, 50}, 0, {0, 1, 2}},           // equal lines are all best
        {{0, -200, -9990}, 20000, {0, 1}},      // a mate against is never chosen
        {{-9990, -9992, -9994}, 5, {0, 1, 2}},  // unless every line is one
        {{300, 299, 298, 297, 296, 295}, 10, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto &c : cases) {
        StrengthPlan plan{};
        plan.margin = c.margin;
        std::set<int> chosen;
        std::vector<int> times(c.scores.size());
        for (std::uint32_t draw = 0; draw < 5000; ++draw) {
            plan.draw = draw * 2654435761u;
            int k = strength_choose_line(plan, c.scores.data(), static_cast<int>(c.scores.size()));
            chosen.insert(k);
            ++times[static_cast<std::size_t>(k)];
        }
        EXPECT_EQ(chosen, c.allowed) << "margin " << c.margin;
        // A line below the best is less likely than the best.
        for (std::size_t k = 1; k < times.size(); ++k)
            if (c.scores[k] < c.scores[0]) {
                EXPECT_LT(times[k], times[0]) << "margin " << c.margin << " line " << k;
            }
    }
}

TEST(StrengthPlanTest, AnEloBetweenTwoLevelsGetsLimitsBetweenTheirsAndOutsideTheRangeTheNearest) {
    auto within = [](std::int64_t x, std::int64_t p, std::int64_t q) {
        return x >= (p < q ? p : q) && x <= (p < q ? q : p);
    };
    for (int i = 0; i + 1 < STRENGTH_LEVEL_COUNT; ++i) {
        std::int32_t low = strength_level_elo[i], high = strength_level_elo[i + 1];
        StrengthPlan a = strength_limits(low), b = strength_limits(high);
        for (std::int32_t elo = low; elo <= high; elo += 25) {
            StrengthPlan m = strength_limits(elo);
            EXPECT_TRUE(within(m.depth, a.depth, b.depth)) << elo;
            EXPECT_TRUE(within(m.nodes, a.nodes, b.nodes)) << elo;
            EXPECT_TRUE(within(m.lines, a.lines, b.lines)) << elo;
            EXPECT_TRUE(within(m.margin, a.margin, b.margin)) << elo;
            EXPECT_TRUE(within(m.overlook, a.overlook, b.overlook)) << elo;
            EXPECT_TRUE(within(m.think_ms, a.think_ms, b.think_ms)) << elo;
            EXPECT_GE(m.lines, 1);
            EXPECT_LE(m.lines, STRENGTH_LINES_MAX);
        }
    }
    const struct {
        std::int32_t elo, same_as;
    } clamps[] = {{0, STRENGTH_ELO_MIN}, {-5, STRENGTH_ELO_MIN}, {STRENGTH_ELO_MAX + 1000, STRENGTH_ELO_MAX}};
    for (const auto &c : clamps) {
        StrengthPlan a = strength_limits(c.elo), b = strength_limits(c.same_as);
        EXPECT_EQ(a.depth, b.depth) << c.elo;
        EXPECT_EQ(a.nodes, b.nodes) << c.elo;
        EXPECT_EQ(a.margin, b.margin) << c.elo;
        EXPECT_EQ(a.overlook, b.overlook) << c.elo;
    }
}

TEST(StrengthPlanTest, AnOverlookHalvesTheSearchAndDoublesTheMarginAtItsRate) {
    // Over the draws of many positions (the fifty-move count varies them), the share of overlooks
    // is the level's rate, and each is the level's limits halved and doubled.
    init_zobrist_keys();
    engine_new_game();
    for (std::int32_t elo : strength_level_elo) {
        StrengthPlan limits = strength_limits(elo);
        int overlooks = 0;
        constexpr int kDraws = 2000;
        for (int n = 0; n < kDraws; ++n) {
            halfmove_clock = n % 100;
            StrengthPlan plan = strength_plan(elo, static_cast<std::uint32_t>(n / 100));
            if (plan.margin == limits.margin && plan.depth == limits.depth) continue;
            ++overlooks;
            EXPECT_EQ(plan.margin, 2 * limits.margin) << elo;
            EXPECT_EQ(plan.depth, limits.depth > 1 ? limits.depth / 2 : 1) << elo;
            EXPECT_EQ(plan.nodes, limits.nodes / 2) << elo;
        }
        EXPECT_NEAR(overlooks * 1000.0 / kDraws, limits.overlook, 25) << elo;
    }
    halfmove_clock = 0;
}

}  // namespace
