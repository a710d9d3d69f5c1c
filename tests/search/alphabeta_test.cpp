// Alpha-beta and quiescence: mate and draw scores, the caps, history credit and move ordering.
#include <cstdint>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "eval/evaluate.h"
#include "search/move_picker.h"
#include "search_fixture.h"

namespace {

using AlphaBeta = SearchTest;

const char *const kBench = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1";
const char *const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(AlphaBeta, DepthZeroIsQuiescenceAndCountsOneNode) {
    const char *fens[] = {kStart, kBench, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
    for (const char *fen : fens) {
        set_fen(fen);
        start_direct_search();
        std::int32_t via_alpha_beta = alpha_beta(-300, 300, 0);
        std::int32_t nodes = node_count;
        start_direct_search();
        EXPECT_EQ(quiescence(-300, 300), via_alpha_beta) << fen;
        EXPECT_EQ(node_count, nodes) << fen;
    }
    set_fen(kStart);  // no capture at all: the one quiescence node
    start_direct_search();
    EXPECT_EQ(alpha_beta(-10000, 10000, 0), 0);
    EXPECT_EQ(node_count, 1);
}

TEST_F(AlphaBeta, QuiescenceWithoutMovesReturnsStandPatClampedToTheWindow) {
    set_fen("7k/8/8/8/8/8/8/K3R3 w - - 0 1");  // evaluates to 515, no capture
    start_direct_search();
    EXPECT_EQ(quiescence(-10000, 10000), 515);
    EXPECT_EQ(quiescence(600, 700), 600);  // fail-hard: alpha, not the evaluation
    EXPECT_EQ(quiescence(100, 200), 200);  // stand pat at or above beta returns beta
}

// Repeats the start position: 1. Nf3 Nf6 2. Ng1 Ng8.
void play_knight_shuffle() {
    for (Move m : {make_move_word(62, 45, 0, 0), make_move_word(6, 21, 0, 0), make_move_word(45, 62, 0, 0),
                   make_move_word(21, 6, 0, 0)})
        ASSERT_EQ(make_move(m), 1);
    search_ply = 0;
    generate_moves();
}

TEST_F(AlphaBeta, RepetitionBelowTheRootScoresZeroButTheRootIsSearched) {
    set_fen(kStart);
    start_direct_search();
    std::int32_t fresh = alpha_beta(-10000, 10000, 2);
    std::int32_t fresh_nodes = node_count;

    set_fen(kStart);
    play_knight_shuffle();
    start_direct_search();
    EXPECT_EQ(alpha_beta(-10000, 10000, 2), fresh);  // the root repeats, and is searched as usual
    EXPECT_GT(node_count, 1);

    // One ply down, 1. Nf3 has been seen before: 0 at once, one node.
    ASSERT_EQ(make_move(make_move_word(62, 45, 0, 0)), 1);
    start_direct_search();
    EXPECT_EQ(alpha_beta(-10000, 10000, 3), 0);
    EXPECT_EQ(node_count, 1);
    // Without the earlier occurrence the same node is searched in full.
    unmake_move();
    set_fen(kStart);
    ASSERT_EQ(make_move(make_move_word(62, 45, 0, 0)), 1);
    start_direct_search();
    alpha_beta(-10000, 10000, 3);
    EXPECT_GT(node_count, fresh_nodes);
}

TEST_F(AlphaBeta, FiftyMoveCounterScoresZeroOnlyWhenAMoveExists) {
    // Queen up, clock at 100: every move is searched, then the node scores 0 (the replies are
    // quiescence nodes, which know no fifty-move rule and score the queen).
    set_fen("7k/8/8/8/8/8/8/KQ6 w - - 100 80");
    start_direct_search();
    EXPECT_EQ(alpha_beta(-10000, 10000, 1), 0);
    EXPECT_GT(node_count, 20);
    set_fen("7k/8/8/8/8/8/8/KQ6 w - - 99 80");
    start_direct_search();
    EXPECT_GT(alpha_beta(-10000, 10000, 1), 800);

    // Clock at 99: the quiet mate Ra8 reaches 100 in the mated node, and the mate still counts.
    set_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80");
    start_direct_search();
    EXPECT_EQ(alpha_beta(-10000, 10000, 2), 9999);

    // Checkmate and stalemate at clock 100 keep their own scores.
    set_fen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80");
    start_direct_search();
    EXPECT_EQ(alpha_beta(-10000, 10000, 3), -10000);
    set_fen("k7/8/1Q6/8/8/8/8/7K b - - 100 80");
    start_direct_search();
    EXPECT_EQ(alpha_beta(-10000, 10000, 3), 0);
    EXPECT_EQ(node_count, 1);
}

TEST_F(AlphaBeta, NodesBeyondThePlyOrGameCapReturnTheEvaluation) {
    // In check, yet not expanded: the evaluation comes back as it is, outside the window too.
    set_fen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    std::int32_t static_score = evaluate();
    search_ply = PLY_CAPACITY - 1;
    ply_first_move[search_ply] = 0;
    start_direct_search();
    EXPECT_EQ(alpha_beta(10, 20, 5), static_score);
    EXPECT_EQ(quiescence(10, 20), static_score);
    EXPECT_EQ(node_count, 2);

    // At ply 30 the node expands; its children at ply 31 are leaves.
    set_fen(kBench);
    search_ply = PLY_CAPACITY - 2;
    ply_first_move[search_ply] = 0;
    start_direct_search();
    alpha_beta(-10000, 10000, 6);
    EXPECT_EQ(search_ply, PLY_CAPACITY - 2);
    EXPECT_LE(pv_length[PLY_CAPACITY - 2], PLY_CAPACITY);

    set_fen(kBench);
    game_ply = GAME_HISTORY_CAPACITY - 1;
    start_direct_search();
    EXPECT_EQ(alpha_beta(-10000, 10000, 5), evaluate());
    EXPECT_EQ(node_count, 1);
    game_ply = 0;
}

TEST_F(AlphaBeta, HistoryCreditIsTheExtendedDepthAndComesBeforeTheCutoff) {
    // WHITE in check at depth 1: the replies are searched at depth 1 and a reply that raises
    // alpha earns 2. Only the white king moves from e1, so no black move shares its counters.
    set_fen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    start_direct_search();
    alpha_beta(-10000, 10000, 1);
    Move best = pv_table[0][0];
    ASSERT_NE(best, 0u);
    EXPECT_EQ(history_scores[move_from(best)][move_to(best)], 2);

    // The same king out of check at depth 1: the credit is 1.
    set_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    start_direct_search();
    alpha_beta(-10000, 10000, 1);
    best = pv_table[0][0];
    ASSERT_NE(best, 0u);
    EXPECT_EQ(history_scores[move_from(best)][move_to(best)], 1);

    // A window the first legal move beats: beta comes back, and that move is credited anyway.
    set_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    start_direct_search();
    EXPECT_EQ(alpha_beta(-9000, -8000, 1), -8000);
    int credited = 0;
    for (auto &row : history_scores)
        for (std::int32_t h : row) credited += h;
    EXPECT_EQ(credited, 1);
    EXPECT_EQ(pv_table[0][0], 0u);  // a cutoff does not touch the principal variation
}

// Fills the root run with moves 1, 2, ... carrying the given ordering scores.
void fill_run(std::initializer_list<std::int32_t> scores) {
    search_ply = 0;
    ply_first_move[0] = 0;
    int n = 0;
    for (std::int32_t s : scores) {
        move_stack[n].move = static_cast<Move>(n + 1);
        move_stack[n].score = s;
        ++n;
    }
    ply_first_move[1] = n;
}

TEST_F(AlphaBeta, PickNextMoveTakesTheFirstBestAndNeverLiftsNegativeScores) {
    struct Case {
        std::initializer_list<std::int32_t> scores;
        int from;
        std::vector<Move> order;  // the moves of the run afterwards; move n started in entry n - 1
    } cases[] = {
        {{5, 7, 7, 3}, 0, {2, 1, 3, 4}},                                // the first of two equal best scores
        {{7, 7}, 0, {1, 2}},                                            // a tie keeps the entry in place
        {{-1, -5, -1}, 0, {1, 2, 3}},                                   // -1 or less is never moved ahead
        {{-5, -2}, 0, {1, 2}},                                          // not even ahead of a lower score
        {{-3, -1, 0}, 0, {3, 2, 1}},                                    // 0 beats the start value -1
        {{9}, 0, {1}},                                                  // a run of one
        {{9, 1, 4, 4}, 1, {1, 3, 2, 4}},                                // the scan starts at entry i
        {{3, INT32_MAX, INT32_MAX, 1, 2, 0}, 0, {2, 1, 3, 4, 5, 6}},    // the highest score there is, tied
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, {9, 2, 3, 4, 5, 6, 7, 8, 1}},  // the best score last
    };
    for (const Case &c : cases) {
        fill_run(c.scores);
        const ScoredMove past = move_stack[c.scores.size()];
        pick_move(move_stack + c.from, move_stack + ply_first_move[1]);
        for (std::size_t k = 0; k < c.order.size(); ++k) {
            EXPECT_EQ(move_stack[k].move, c.order[k]) << "entry " << k;
            EXPECT_EQ(move_stack[k].score, *(c.scores.begin() + (c.order[k] - 1))) << "score travels with its move";
        }
        EXPECT_EQ(move_stack[c.scores.size()].move, past.move) << "the entry past the run is left alone";
        EXPECT_EQ(move_stack[c.scores.size()].score, past.score) << "the entry past the run is left alone";
    }
}

TEST_F(AlphaBeta, RunPickerPicksAWholeRunInTheOrderOfPickMove) {
    // Every run of up to six entries over five scores: ties, the highest score there is, and
    // negative scores, which are never lifted.
    const std::int32_t levels[] = {-2, -1, 0, 3, INT32_MAX};
    for (int length = 1; length <= 6; ++length) {
        int runs = 1;
        for (int k = 0; k < length; ++k) runs *= 5;
        for (int code = 0; code < runs; ++code) {
            std::vector<std::int32_t> scores;
            for (int k = 0, c = code; k < length; ++k, c /= 5) scores.push_back(levels[c % 5]);
            const auto fill = [&] {
                for (int k = 0; k < length; ++k) move_stack[k] = {static_cast<Move>(k + 1), scores[k]};
                move_stack[length] = {99, 7};
                search_ply = 0;
                ply_first_move[0] = 0;
                ply_first_move[1] = length;
            };
            fill();
            for (int i = 0; i < length; ++i) pick_move(move_stack + i, move_stack + length);
            std::vector<Move> expected;
            for (int k = 0; k < length; ++k) expected.push_back(move_stack[k].move);

            fill();
            RunPicker picker;
            for (int i = 0; i < length; ++i) picker.pick(move_stack + i, move_stack + length);
            std::vector<Move> picked;
            for (int k = 0; k < length; ++k) picked.push_back(move_stack[k].move);
            ASSERT_EQ(picked, expected) << "run " << code << " of length " << length;
            ASSERT_EQ(move_stack[length].move, 99u) << "the entry past the run is left alone";
            ASSERT_EQ(move_stack[length].score, 7);
        }
    }
}

TEST_F(AlphaBeta, BoostPvMoveLiftsTheFirstMatchOrClearsTheFlag) {
    fill_run({5, 0, 0});
    for (auto &row : pv_table)
        for (Move &m : row) m = 0;
    pv_follow = 1;
    boost_pv_move();  // target cell 0 matches nothing
    EXPECT_EQ(pv_follow, 0);
    EXPECT_EQ(move_stack[0].score, 5);

    pv_table[0][0] = 2;
    move_stack[2].move = 2;  // two entries with the target word: only the first is lifted
    boost_pv_move();
    EXPECT_EQ(pv_follow, 1);
    EXPECT_EQ(move_stack[1].score, PV_BONUS);
    EXPECT_EQ(move_stack[2].score, 0);

    pv_table[0][0] = 77;
    boost_pv_move();
    EXPECT_EQ(pv_follow, 0);
}

}  // namespace
