// Perft of the published positions to their full published depths, every make/unmake checked.
#include <gtest/gtest.h>

#include "board_support.h"
#include "perft/perft_walk.h"
#include "perft_positions.h"

namespace {

using PerftDeep = BoardTest;

TEST_F(PerftDeep, PublishedCountsAtFullDepth) {
    ASSERT_EQ(perft_positions.size(), PERFT_POSITION_COUNT);
    for (const PerftPosition &p : perft_positions) {
        set_fen(p.fen);
        const int depth = static_cast<int>(p.leaves.size());
        const PerftResult r = perft_walk(depth, true);
        EXPECT_EQ(r.fault, "") << p.name;
        EXPECT_FALSE(r.out_of_room) << p.name;
        EXPECT_EQ(r.leaves, p.leaves.back()) << p.name << " depth " << depth;
    }
}

}  // namespace
