// Pseudo-legal move generation with ordering scores into the shared move stack.
#pragma once

#include <cstdint>

// The engine's state and functions are the shared library's own (it exports only Run): declared
// hidden, they are reached directly rather than through the global offset table and the PLT.
#if defined(__ELF__)
#pragma GCC visibility push(hidden)
#endif

using Move = std::uint32_t;

constexpr int MOVE_CAPTURE = 1;
constexpr int MOVE_CASTLE = 2;
constexpr int MOVE_EN_PASSANT = 4;
constexpr int MOVE_PAWN_DOUBLE = 8;
constexpr int MOVE_PAWN = 16;
constexpr int MOVE_PROMOTION = 32;

constexpr int MOVE_STACK_CAPACITY = 1120;
constexpr int PLY_CAPACITY = 32;

struct ScoredMove {
    Move move;
    std::int32_t score;
};
static_assert(sizeof(Move) == 4);
static_assert(sizeof(ScoredMove) == 8);

// Returns the from-square of m.
constexpr int move_from(Move m) { return static_cast<int>(m & 0xffu); }
// Returns the to-square of m.
constexpr int move_to(Move m) { return static_cast<int>((m >> 8) & 0xffu); }
// Returns the promotion piece of m (0 when none).
constexpr int move_promotion(Move m) { return static_cast<int>((m >> 16) & 0xffu); }
// Returns the flag bits of m.
constexpr int move_flags(Move m) { return static_cast<int>(m >> 24); }
// Packs a move word.
constexpr Move make_move_word(int from, int to, int promotion, int flags) {
    return static_cast<Move>(from) | (static_cast<Move>(to) << 8) | (static_cast<Move>(promotion) << 16) |
           (static_cast<Move>(flags) << 24);
}

// Each square's knight or king targets as a square set; walking its bits lists them in square order.
struct SquareSets {
    std::uint64_t of[64];
};
extern const SquareSets knight_targets;
extern const SquareSets king_targets;
// Each square's attackers among the pawns of each colour: the squares a pawn of that colour takes from.
extern const SquareSets pawn_attackers[2];

// The squares from each square to the board's edge along each of the eight directions whose steps
// in square numbers are queen_steps.
struct RayLengths {
    std::int8_t to_edge[64][8];
};
extern const RayLengths ray_lengths;

// The same rays as square sets, [square][direction].
struct RaySets {
    std::uint64_t of[64][8];
};
extern const RaySets ray_squares;

// Each square's diagonals and straight lines to the board's edge, as square sets.
struct SliderLines {
    std::uint64_t diagonal, straight;
};
struct LineTable {
    SliderLines of[64];
};
extern const LineTable slider_lines;
constexpr int queen_steps[8] = {-9, -8, -7, -1, 1, 7, 8, 9};

// The lists of all plies, one run after another, and one entry more: the move picker's end marker.
extern ScoredMove move_stack[MOVE_STACK_CAPACITY + 1];
extern int ply_first_move[PLY_CAPACITY];
extern std::int32_t history_scores[64][64];

// Lists every pseudo-legal move of the side to move for ply search_ply.
void generate_moves();

// Lists the captures, straight promotions and en-passant captures for ply search_ply.
void generate_captures();

#if defined(__ELF__)
#pragma GCC visibility pop
#endif
