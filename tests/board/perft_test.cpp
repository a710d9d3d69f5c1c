// Perft of the published positions at shallow depths, every make/unmake checked on the way,
// and the FEN reader that sets them up.
#include <gtest/gtest.h>

#include "board_support.h"
#include "perft/perft_walk.h"
#include "perft_positions.h"

namespace {

// The quick run walks each position to the deepest depth whose count stays under this; builds with
// assertions on (Debug, and the sanitizer builds of make sanitize and CI's fuzz step), where
// make_move and unmake_move check the whole position after every move, walk less.
#ifdef NDEBUG
constexpr std::uint64_t QUICK_LEAF_BUDGET = 200000;
#else
constexpr std::uint64_t QUICK_LEAF_BUDGET = 10000;
#endif

using PerftQuick = BoardTest;

// The checked walk makes every move; the unchecked one counts the last ply's legal moves by the pins
// and the king's targets, without making them, so pins, checks and en passant must come out the same.
TEST_F(PerftQuick, PublishedCountsAtShallowDepthsCheckedAndCountedAtTheLastPly) {
    ASSERT_EQ(perft_positions.size(), PERFT_POSITION_COUNT);
    for (const PerftPosition &p : perft_positions) {
        set_fen(p.fen);
        for (std::size_t d = 1; d <= p.leaves.size() && p.leaves[d - 1] <= QUICK_LEAF_BUDGET; ++d) {
            const PerftResult r = perft_walk(static_cast<int>(d), true);
            EXPECT_EQ(r.fault, "") << p.name;
            EXPECT_FALSE(r.out_of_room) << p.name;
            EXPECT_EQ(r.leaves, p.leaves[d - 1]) << p.name << " depth " << d;
            EXPECT_EQ(perft_walk(static_cast<int>(d), false).leaves, p.leaves[d - 1]) << p.name << " depth " << d;
        }
        EXPECT_EQ(BoardState::now().game, 0) << p.name << ": the walk left moves on the board";
    }
}

TEST_F(PerftQuick, DivideReportsEachLegalRootMoveOnceInListOrderAndTheCountsAddUp) {
    set_fen(perft_positions[1].fen);
    std::vector<std::string> seen;
    std::uint64_t sum = 0;
    const PerftResult r = perft_walk(2, false, [&](Move m, std::uint64_t leaves) {
        seen.push_back(format_move(m));
        sum += leaves;
    });
    EXPECT_EQ(seen.size(), 48u);
    EXPECT_EQ(seen.front(), "d5e6");  // the first white piece in scan order is the pawn on d5
    EXPECT_EQ(sum, r.leaves);
    EXPECT_EQ(r.leaves, 2039u);
}

TEST_F(PerftQuick, DepthZeroIsOneLeafAndAPositionWithNoMoveHasNone) {
    set_fen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // stalemate
    EXPECT_EQ(perft_walk(0, true).leaves, 1u);
    EXPECT_EQ(perft_walk(1, true).leaves, 0u);
    EXPECT_EQ(perft_walk(3, true).leaves, 0u);
}

}  // namespace
