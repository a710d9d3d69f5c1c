// Perft of the published positions to their full published depths, and one ply less with every
// make/unmake checked on the way (checking each of the tens of millions of leaves is slower than
// it is worth: the quick run already checks them at shallow depths).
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
        const PerftResult full = perft_walk(depth, false);
        EXPECT_FALSE(full.out_of_room) << p.name;
        EXPECT_EQ(full.leaves, p.leaves[depth - 1]) << p.name << " depth " << depth;
        const PerftResult checked = perft_walk(depth - 1, true);
        EXPECT_EQ(checked.fault, "") << p.name;
        EXPECT_EQ(checked.leaves, p.leaves[depth - 2]) << p.name << " depth " << depth - 1;
    }
}

}  // namespace
