// Counting the leaves of the legal move tree with the engine's own generator and make/unmake.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "board/movegen.h"

// The deepest walk: each ply's moves need a run of ply_first_move, and the walk starts at ply 0.
constexpr int PERFT_MAX_DEPTH = PLY_CAPACITY - 2;

// Everything make_move and unmake_move may change, for before/after comparisons.
struct PositionSnapshot {
    int color[64], piece[64];
    int side, opponent, rights, ep, clock, search, game;
    std::uint32_t key;

    // Returns the current position and state words.
    static PositionSnapshot now();
    bool operator==(const PositionSnapshot &) const = default;
};

struct PerftResult {
    std::uint64_t leaves = 0;
    bool out_of_room = false;  // a move list reached the end of move_stack or the history could not
                               // hold the walk, so the count may be short
    std::string fault;         // with checking on: the first make/unmake fault found, else empty
};

// Receives each legal root move with the leaves below it, in the order of the root list.
using PerftRootReport = std::function<void(Move move, std::uint64_t leaves)>;

// Counts the leaves depth (0..PERFT_MAX_DEPTH) plies below the current position, which must be at
// search_ply 0; with check set it also verifies after every make_move and unmake_move that the
// position, every state word and the key are exactly what they must be, and stops at the first fault.
// Without check, the last ply below the root is counted rather than walked: out of check only its
// castling and en-passant moves are made, the others judged by the pins and the king's targets.
PerftResult perft_walk(int depth, bool check, const PerftRootReport &report = nullptr);
