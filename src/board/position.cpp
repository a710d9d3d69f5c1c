// The one game position, its constant geometry tables and its Zobrist keys.
#include "board/position.h"

#include <cstdlib>

#include "board/movegen.h"
#include "platform/platform.h"

int board_color[64];
int board_piece[64];
PositionState position_state;

// clang-format off
const int start_colors[64] = {
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

// clang-format off
const int start_pieces[64] = {
    3, 1, 2, 4, 5, 2, 1, 3,
    0, 0, 0, 0, 0, 0, 0, 0,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    0, 0, 0, 0, 0, 0, 0, 0,
    3, 1, 2, 4, 5, 2, 1, 3,
};
// clang-format on

namespace {

// Returns the castling rights each square keeps: every right but those whose king or rook starts there.
constexpr CastleKeepMasks keep_masks() {
    CastleKeepMasks masks{};
    for (int &mask : masks.of) mask = CASTLE_WHITE_KING | CASTLE_WHITE_QUEEN | CASTLE_BLACK_KING | CASTLE_BLACK_QUEEN;
    for (const Castling &c : castlings) {
        masks.of[c.king_from] &= ~c.bit;
        masks.of[c.rook_from] &= ~c.bit;
    }
    return masks;
}

}  // namespace

const CastleKeepMasks castle_keep_mask = keep_masks();

bool stands_at_home(const Castling &c, const int colors[64], const int pieces[64]) {
    return colors[c.king_from] == c.color && pieces[c.king_from] == KING && colors[c.rook_from] == c.color &&
           pieces[c.rook_from] == ROOK;
}

const char piece_letters[7] = "PNBRQK";

namespace {

// clang-format off
constexpr int knight_square_bonus[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -30, -10, -10, -10, -10, -30, -10,
};
// clang-format on

// clang-format off
constexpr int bishop_square_bonus[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -10, -20, -10, -10, -20, -10, -10,
};
// clang-format on

// Returns the table of piece_square_values: material everywhere, the knight and bishop tables, and
// the rook's seventh-row bonus, each read for black from the mirrored square.
constexpr PieceSquareValues piece_square_table() {
    PieceSquareValues table{};
    for (int c = WHITE; c <= BLACK; ++c)
        for (int s = 0; s < 64; ++s) {
            const int w = c == WHITE ? s : (7 - s / 8) * 8 + s % 8;  // the square seen from white's side
            for (int p = PAWN; p <= KING; ++p) table.of[c][p][s] = static_cast<std::int16_t>(piece_values[p]);
            table.of[c][KNIGHT][s] = static_cast<std::int16_t>(table.of[c][KNIGHT][s] + knight_square_bonus[w]);
            table.of[c][BISHOP][s] = static_cast<std::int16_t>(table.of[c][BISHOP][s] + bishop_square_bonus[w]);
            if (w / 8 == 1) table.of[c][ROOK][s] = static_cast<std::int16_t>(table.of[c][ROOK][s] + 20);
        }
    return table;
}

// Returns 32 calls of rand folded into one 32-bit value.
std::uint32_t random32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 32; ++i) value ^= static_cast<std::uint32_t>(std::rand()) << i;
    return value;
}

}  // namespace

const PieceSquareValues piece_square_values = piece_square_table();

void init_zobrist_keys() {
    std::srand(platform_tick());
    for (auto &color_keys : piece_keys)
        for (auto &square_keys : color_keys)
            for (auto &key : square_keys) key = random32();
    side_key = random32();
    for (auto &key : ep_keys) key = random32();
}

void reset_position() {
    for (int s = 0; s < 64; ++s) board_piece[s] = start_pieces[s];
    for (int s = 0; s < 64; ++s) board_color[s] = start_colors[s];
    side_to_move = WHITE;
    game_ply = 0;
    opponent_side = BLACK;
    castle_rights = 15;
    ep_square = NO_SQUARE;
    halfmove_clock = 0;
    search_ply = 0;
    compute_position_key();
    ply_first_move[0] = 0;
}

namespace {

// Returns the Zobrist key of the position, computed from scratch.
std::uint32_t key_from_scratch() {
    std::uint32_t key = 0;
    for (int s = 0; s < 64; ++s)
        if (board_color[s] != EMPTY) key ^= piece_keys[board_color[s]][board_piece[s]][s];
    if (side_to_move == BLACK) key ^= side_key;
    if (ep_square != NO_SQUARE) key ^= ep_keys[ep_square];
    return key;
}

// Returns the bits of the squares whose board_color is color (and board_piece is piece, unless EMPTY).
std::uint64_t squares_of(int color, int piece = EMPTY) {
    std::uint64_t bits = 0;
    for (int s = 0; s < 64; ++s)
        if (board_color[s] == color && (piece == EMPTY || board_piece[s] == piece)) bits |= std::uint64_t{1} << s;
    return bits;
}

// Returns the sum of piece_square_values over color's pieces.
int sum_of_values(int color) {
    int sum = 0;
    for (int s = 0; s < 64; ++s)
        if (board_color[s] == color && board_piece[s] != EMPTY) sum += piece_square_values.of[color][board_piece[s]][s];
    return sum;
}

// Returns the first square holding color's king, or NO_SQUARE.
int scan_for_king(int color) {
    for (int s = 0; s < 64; ++s)
        if (board_piece[s] == KING && board_color[s] == color) return s;
    return NO_SQUARE;
}

}  // namespace

void compute_position_key() {
    position_key = key_from_scratch();
    king_square[WHITE] = scan_for_king(WHITE);
    king_square[BLACK] = scan_for_king(BLACK);
    for (int c = WHITE; c <= BLACK; ++c) {
        color_squares[c] = squares_of(c);
        for (int p = PAWN; p <= KING; ++p) piece_squares[c][p] = squares_of(c, p);
        piece_square_sum[c] = sum_of_values(c);
        non_pawn_material[c] = 0;
        for (int p = KNIGHT; p <= QUEEN; ++p)
            non_pawn_material[c] += non_pawn_values[p] * count_squares(piece_squares[c][p]);
    }
}

int position_ok() {
    // The state words first: each must be in range before it indexes anything.
    if ((side_to_move != WHITE && side_to_move != BLACK) || opponent_side != (side_to_move ^ 1) || castle_rights < 0 ||
        castle_rights > 15 || halfmove_clock < 0)
        return 0;
    // An en-passant square lies behind the pawn that just made its double step, on the row the side to
    // move would capture to, with the squares the pawn passed empty.
    if (ep_square != NO_SQUARE) {
        const int pawn = side_to_move == WHITE ? ep_square + 8 : ep_square - 8;
        const int start = side_to_move == WHITE ? ep_square - 8 : ep_square + 8;
        if (ep_square < 0 || ep_square >= 64 || ep_square / 8 != (side_to_move == WHITE ? 2 : 5) ||
            board_color[ep_square] != EMPTY || board_color[start] != EMPTY || board_color[pawn] != opponent_side ||
            board_piece[pawn] != PAWN)
            return 0;
    }
    // A castling right stays only while its king and rook are on their starting squares.
    for (const Castling &c : castlings)
        if ((castle_rights & c.bit) && !stands_at_home(c, board_color, board_piece)) return 0;

    // One pass over the board: make_move and unmake_move assert this after every move, so it sets
    // the speed of every build with assertions on.
    std::uint64_t colors[2] = {0, 0};
    std::uint64_t pieces[2][6] = {};
    int kings[2] = {NO_SQUARE, NO_SQUARE};
    std::uint32_t key = side_to_move == BLACK ? side_key : 0;
    if (ep_square != NO_SQUARE) key ^= ep_keys[ep_square];
    for (int s = 0; s < 64; ++s) {
        const int c = board_color[s], p = board_piece[s];
        if ((c == EMPTY) != (p == EMPTY)) return 0;
        if (c == EMPTY) continue;
        if ((c != WHITE && c != BLACK) || p < PAWN || p > KING) return 0;
        const std::uint64_t bit = std::uint64_t{1} << s;
        colors[c] |= bit;
        pieces[c][p] |= bit;
        if (p == KING && kings[c] == NO_SQUARE) kings[c] = s;
        key ^= piece_keys[c][p][s];
    }
    for (int c = WHITE; c <= BLACK; ++c) {
        if (color_squares[c] != colors[c] || king_square[c] != kings[c] || piece_square_sum[c] != sum_of_values(c))
            return 0;
        int material = 0;
        for (int p = PAWN; p <= KING; ++p) {
            if (piece_squares[c][p] != pieces[c][p]) return 0;
            material += non_pawn_values[p] * count_squares(pieces[c][p]);
        }
        if (non_pawn_material[c] != material) return 0;
    }
    return position_key == key;
}
