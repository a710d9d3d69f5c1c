// The one game position: codes, board geometry, state words and Zobrist keys.
#pragma once

#include <bit>
#include <cstdint>

// The engine's state and functions are the shared library's own (it exports only Run): declared
// hidden, they are reached directly rather than through the global offset table and the PLT.
#if defined(__ELF__)
#pragma GCC visibility push(hidden)
#endif

constexpr int WHITE = 0;
constexpr int BLACK = 1;

constexpr int PAWN = 0;
constexpr int KNIGHT = 1;
constexpr int BISHOP = 2;
constexpr int ROOK = 3;
constexpr int QUEEN = 4;
constexpr int KING = 5;
constexpr int EMPTY = 6;

constexpr int NO_SQUARE = -1;

constexpr int CASTLE_WHITE_KING = 1;
constexpr int CASTLE_WHITE_QUEEN = 2;
constexpr int CASTLE_BLACK_KING = 4;
constexpr int CASTLE_BLACK_QUEEN = 8;

// The four castlings, [colour * 2 + wing], the king's wing (O-O) first: each right's bit and FEN
// letter, its colour, and the squares its king and rook move from and to. The one statement of
// them: move generation, making and taking back, the FEN text, SAN and the rights each square
// keeps all read it. Bytes, so that each file's copy stays small.
struct Castling {
    std::int8_t bit;
    char letter;
    std::int8_t color, king_from, king_to, rook_from, rook_to;
};
constexpr int KING_WING = 0;
constexpr int QUEEN_WING = 1;
constexpr Castling castlings[4] = {
    {CASTLE_WHITE_KING, 'K', WHITE, 60, 62, 63, 61},
    {CASTLE_WHITE_QUEEN, 'Q', WHITE, 60, 58, 56, 59},
    {CASTLE_BLACK_KING, 'k', BLACK, 4, 6, 7, 5},
    {CASTLE_BLACK_QUEEN, 'q', BLACK, 4, 2, 0, 3},
};

// Returns the index in castlings of the castling whose king moves to king_to, or -1.
constexpr int castling_to(int king_to) {
    for (int k = 0; k < 4; ++k)
        if (castlings[k].king_to == king_to) return k;
    return -1;
}

// Square index 0 = a8 ... 63 = h1; row 0 is rank 8.
extern int board_color[64];
extern int board_piece[64];
// The state words and the kept state that make_move saves whole in its history record and
// unmake_move copies back, rather than working out again what the move changed.
struct KeptState {
    int castle_rights;
    int ep_square;
    int halfmove_clock;
    std::uint32_t position_key;
    // Each colour's occupied squares, bit s for square s: kept in step with board_color by
    // make_move and unmake_move, rebuilt by compute_position_key. Walking the bits visits squares
    // in index order.
    std::uint64_t color_squares[2];
    // Each colour's sum of piece_square_values over its pieces: kept and rebuilt with color_squares.
    int piece_square_sum[2];
    // Each colour's sum of non_pawn_values over its pieces: the evaluation reads the pieces'
    // material without summing the counts.
    std::uint16_t non_pawn_material[2];
    // Each colour's king square (NO_SQUARE when it has none): kept and rebuilt with color_squares.
    std::int16_t king_square[2];
};
// 48 bytes: three vector moves on a 64-bit processor, three four-word moves on a 32-bit one. The
// material of 64 queens fits 16 bits unsigned, a square 16 bits signed.
static_assert(sizeof(KeptState) == 48);

// The position's state words, kept state and keys in one object, so that one base address
// reaches all of them (a 32-bit processor loads each separate object's address on its own). Each
// member is reached by its own name below.
struct PositionState {
    KeptState kept;
    int side_to_move;
    int opponent_side;
    int search_ply;
    int game_ply;
    // Each colour's squares of each piece, [colour][piece]: kept and rebuilt with color_squares.
    std::uint64_t piece_squares[2][6];
    std::uint32_t side_key;
    std::uint32_t ep_keys[64];
    std::uint32_t piece_keys[2][6][64];
};
extern PositionState position_state;
inline constexpr KeptState &kept_state = position_state.kept;
inline constexpr int &side_to_move = position_state.side_to_move;
inline constexpr int &opponent_side = position_state.opponent_side;
inline constexpr int &search_ply = position_state.search_ply;
inline constexpr int &game_ply = position_state.game_ply;
inline constexpr int &castle_rights = kept_state.castle_rights;
inline constexpr int &ep_square = kept_state.ep_square;
inline constexpr int &halfmove_clock = kept_state.halfmove_clock;
inline constexpr std::uint32_t &position_key = kept_state.position_key;
inline constexpr std::uint64_t (&color_squares)[2] = kept_state.color_squares;
inline constexpr std::int16_t (&king_square)[2] = kept_state.king_square;
inline constexpr int (&piece_square_sum)[2] = kept_state.piece_square_sum;
inline constexpr std::uint16_t (&non_pawn_material)[2] = kept_state.non_pawn_material;
inline constexpr std::uint64_t (&piece_squares)[2][6] = position_state.piece_squares;
inline constexpr std::uint32_t &side_key = position_state.side_key;
inline constexpr std::uint32_t (&ep_keys)[64] = position_state.ep_keys;
inline constexpr std::uint32_t (&piece_keys)[2][6][64] = position_state.piece_keys;

// The square set of each square alone, for square_bit. Not inline: each file that reads it has its
// own copy, reached directly rather than through the global offset table.
constexpr struct SquareBits {
    std::uint64_t of[64];
} square_bits = [] {
    SquareBits bits{};
    for (int s = 0; s < 64; ++s) bits.of[s] = std::uint64_t{1} << s;
    return bits;
}();

// Returns the square set of square alone. A 32-bit processor shifts a 64-bit word in several
// instructions, so there it reads a table; WebAssembly shifts 64-bit words as one instruction.
inline std::uint64_t square_bit(unsigned square) {
#if defined(__wasm__)
    return std::uint64_t{1} << square;
#else
    if constexpr (sizeof(void *) >= 8)
        return std::uint64_t{1} << square;
    else
        return square_bits.of[square];
#endif
}

// Whether a 64-bit bit scan is a single step. A 32-bit processor has none (its compiler calls a
// library routine for one), but WebAssembly has: the browser compiles it to one instruction on a
// 64-bit processor, and to the scan by halves below on a 32-bit one.
#ifdef __wasm__
constexpr bool WIDE_BIT_SCAN = true;
#else
constexpr bool WIDE_BIT_SCAN = sizeof(void *) >= 8;
#endif

// Returns the lowest square of a non-empty square set, by halves where the scan is not wide.
inline int lowest_square(std::uint64_t bits) {
    if constexpr (WIDE_BIT_SCAN) {
        return std::countr_zero(bits);
    } else {
        const auto low = static_cast<std::uint32_t>(bits);
        return low != 0 ? std::countr_zero(low) : 32 + std::countr_zero(static_cast<std::uint32_t>(bits >> 32));
    }
}

// Returns the highest square of a non-empty square set, by halves where the scan is not wide.
inline int highest_square(std::uint64_t bits) {
    if constexpr (WIDE_BIT_SCAN) {
        return 63 - std::countl_zero(bits);
    } else {
        const auto high = static_cast<std::uint32_t>(bits >> 32);
        return high != 0 ? 63 - std::countl_zero(high) : 31 - std::countl_zero(static_cast<std::uint32_t>(bits));
    }
}

// Returns the number of squares in bits, one step for each: the sets counted hold few squares, and
// a processor without a population count would call a library routine.
inline int count_squares(std::uint64_t bits) {
    int n = 0;
    for (; bits != 0; bits &= bits - 1) ++n;
    return n;
}

// What each piece is worth on each square, [colour][piece][square]: its material value (piece_values)
// plus its placement bonus (the knight and bishop tables, and 20 for a rook on the seventh row), black
// reading white's tables mirrored.
struct PieceSquareValues {
    std::int16_t of[2][6][64];
};
constexpr int piece_values[6] = {100, 300, 300, 500, 900, 0};
extern const PieceSquareValues piece_square_values;

// The material values without the pawn's (non_pawn_material sums them).
constexpr int non_pawn_values[6] = {
    0, piece_values[1], piece_values[2], piece_values[3], piece_values[4], piece_values[5]};

extern const int start_colors[64];
extern const int start_pieces[64];

// The castling rights a move from or to each square keeps: all but those whose king or rook starts there.
struct CastleKeepMasks {
    int of[64];
};
extern const CastleKeepMasks castle_keep_mask;

// Returns 1 when the king and rook of the castling stand on their starting squares of the board.
bool stands_at_home(const Castling &c, const int colors[64], const int pieces[64]);

// The piece letters, PNBRQK, by piece code (white's; black's are the lower-case ones).
extern const char piece_letters[7];

// Seeds rand from the tick and fills piece_keys, side_key and ep_keys.
void init_zobrist_keys();

// Sets the start position and a fresh game state.
void reset_position();

// Recomputes position_key from scratch (board, side to move, en-passant square) and rebuilds the
// rest of the kept state (king squares, color_squares, piece_squares, piece_square_sum and
// non_pawn_material); call it whenever the board arrays or the side to move were written directly.
void compute_position_key();

// Returns 1 when the state words are in range and agree with the board (the side to move and its
// opponent, castling rights with their king and rook at home, an en-passant square behind a pawn that
// just stepped twice), both board arrays agree, and the kept state (king squares, square sets,
// piece-square sums, non-pawn material, key) matches a fresh computation; a debug check for make_move
// and unmake_move.
int position_ok();

#if defined(__ELF__)
#pragma GCC visibility pop
#endif
