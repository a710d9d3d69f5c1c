// Shared set-up of the board tests: keys, positions from FEN, root lists and state snapshots.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "perft/perft_walk.h"

// The 10x12 frame the reference move generator steps on, independent of the engine's square sets:
// each square's cell, each cell's square (OFF_BOARD outside the board), and each piece's steps in
// cells and whether it slides.
constexpr int OFF_BOARD = -1;
// clang-format off
constexpr int square_to_frame[64] = {
    21, 22, 23, 24, 25, 26, 27, 28,
    31, 32, 33, 34, 35, 36, 37, 38,
    41, 42, 43, 44, 45, 46, 47, 48,
    51, 52, 53, 54, 55, 56, 57, 58,
    61, 62, 63, 64, 65, 66, 67, 68,
    71, 72, 73, 74, 75, 76, 77, 78,
    81, 82, 83, 84, 85, 86, 87, 88,
    91, 92, 93, 94, 95, 96, 97, 98,
};
constexpr int frame_to_square[120] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1,  0,  1,  2,  3,  4,  5,  6,  7, -1,
    -1,  8,  9, 10, 11, 12, 13, 14, 15, -1,
    -1, 16, 17, 18, 19, 20, 21, 22, 23, -1,
    -1, 24, 25, 26, 27, 28, 29, 30, 31, -1,
    -1, 32, 33, 34, 35, 36, 37, 38, 39, -1,
    -1, 40, 41, 42, 43, 44, 45, 46, 47, -1,
    -1, 48, 49, 50, 51, 52, 53, 54, 55, -1,
    -1, 56, 57, 58, 59, 60, 61, 62, 63, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};
constexpr int piece_slides[6] = {0, 0, 1, 1, 1, 0};
constexpr int piece_direction_count[6] = {0, 8, 4, 4, 8, 8};
constexpr int piece_directions[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {-21, -19, -12, -8, 8, 12, 19, 21},
    {-11, -9, 9, 11, 0, 0, 0, 0},
    {-10, -1, 1, 10, 0, 0, 0, 0},
    {-11, -10, -9, -1, 1, 9, 10, 11},
    {-11, -10, -9, -1, 1, 9, 10, 11},
};
// clang-format on

// Everything make_move and unmake_move may change.
using BoardState = PositionSnapshot;

// Each test starts from the start position at ply 0, with the keys made and the history counters at 0.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool keys_made = [] {
            init_zobrist_keys();
            return true;
        }();
        (void)keys_made;
        std::memset(history_scores, 0, sizeof history_scores);
        reset_position();
        generate_moves();
    }
};

// Sets the position from fen and builds its root list.
inline void set_fen(const std::string &fen) {
    ASSERT_EQ(set_position_from_fen(fen.c_str()), nullptr) << fen;
    generate_moves();
}

// Returns the run of ply p as the last generator call at that ply left it.
inline std::vector<ScoredMove> run_of_ply(int p) {
    return std::vector<ScoredMove>(move_stack + ply_first_move[p], move_stack + ply_first_move[p + 1]);
}

// Returns the move texts of a list, in order.
inline std::vector<std::string> texts(const std::vector<ScoredMove> &list) {
    std::vector<std::string> out;
    for (const ScoredMove &m : list) out.push_back(format_move(m.move));
    return out;
}

// Returns the root move written as text (e7e8=q for a promotion), or 0 when the list has none.
inline Move root_move(const std::string &text) {
    for (int i = 0; i < ply_first_move[1]; ++i)
        if (text == format_move(move_stack[i].move)) return move_stack[i].move;
    return 0;
}

// Plays the moves of a space-separated text as the command loops do: make, ply 0, new root list.
inline void play(const std::string &moves) {
    std::size_t at = 0;
    while (at < moves.size()) {
        std::size_t end = moves.find(' ', at);
        if (end == std::string::npos) end = moves.size();
        const std::string text = moves.substr(at, end - at);
        at = end + 1;
        if (text.empty()) continue;
        const Move m = root_move(text);
        ASSERT_NE(m, 0u) << text << " is not in the root list of " << position_to_fen();
        ASSERT_EQ(make_move(m), 1) << text << " refused in " << position_to_fen();
        search_ply = 0;
        generate_moves();
    }
}
