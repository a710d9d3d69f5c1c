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
