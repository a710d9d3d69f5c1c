// Attack tests, and the only legality test: making a move and taking it back.
#include "board/makemove.h"

#include <bit>
#include <cassert>

#include "board/position.h"

UndoRecord game_history[GAME_HISTORY_CAPACITY];

namespace {

// Empties square in both board arrays and in the square bits. Only castling and en passant use it
// and put_piece, so both stay out of line: the library is meant to fit in 64 KiB.
[[gnu::noinline]] void clear_square(int square) {
    if (board_color[square] != EMPTY) {
        color_squares[board_color[square]] &= ~(std::uint64_t{1} << square);
        piece_squares[board_color[square]][board_piece[square]] &= ~(std::uint64_t{1} << square);
        non_pawn_material[board_color[square]] -= non_pawn_values[board_piece[square]];
        piece_square_sum[board_color[square]] -=
            piece_square_values.of[board_color[square]][board_piece[square]][square];
    }
    board_color[square] = EMPTY;
    board_piece[square] = EMPTY;
}

// Puts a piece of color on square, replacing whatever stood there, in both board arrays and in the square bits.
[[gnu::noinline]] void put_piece(int square, int color, int piece) {
    clear_square(square);
    board_color[square] = color;
    board_piece[square] = piece;
    color_squares[color] |= std::uint64_t{1} << square;
    piece_squares[color][piece] |= std::uint64_t{1} << square;
    non_pawn_material[color] += non_pawn_values[piece];
    piece_square_sum[color] += piece_square_values.of[color][piece][square];
}

}  // namespace

int find_king(int color) {
    int kept = king_square[color];
    if (kept != NO_SQUARE && board_piece[kept] == KING && board_color[kept] == color) return kept;
    // The board was written directly and compute_position_key not called since: look for the king.
    for (int s = 0; s < 64; ++s)
        if (board_piece[s] == KING && board_color[s] == color) return s;
    return -1;
}

int square_attacked(int square, int by_color) {
    // Pawns, knights and kings: one step or leap away.
    const std::uint64_t *pieces = piece_squares[by_color];
    if ((pawn_attackers[by_color].of[square] & pieces[PAWN]) != 0 ||
        (knight_targets.of[square] & pieces[KNIGHT]) != 0 || (king_targets.of[square] & pieces[KING]) != 0)
        return 1;
    // Sliders on one of the target's lines: from the target toward each, up to the first piece; the
    // slider attacks when that piece is the slider itself.
    std::uint64_t sliders = ((pieces[BISHOP] | pieces[QUEEN]) & slider_lines.of[square].diagonal) |
                            ((pieces[ROOK] | pieces[QUEEN]) & slider_lines.of[square].straight);
    for (; sliders != 0; sliders &= sliders - 1) {
        const int s = lowest_square(sliders);
        // Rows and columns by shift and mask: the squares are never negative.
        const int dr = (s >> 3) - (square >> 3), dc = (s & 7) - (square & 7);
        const int d = 8 * ((dr > 0) - (dr < 0)) + ((dc > 0) - (dc < 0));  // one step on the line
        int t = square + d;
        while (t != s && board_color[t] == EMPTY) t += d;
        if (t == s) return 1;
    }
    return 0;
}

int in_check(int color) {
    int king = find_king(color);
    if (king < 0) return 1;
    return square_attacked(king, color ^ 1);
}

namespace {

// Plays a castling, en-passant or promotion move, the general way: every square through clear_square
// and put_piece.
// Kept out of line, so that the common moves of make_move need no registers saved for it.
[[gnu::noinline]] int make_special_move(Move move) {
    int from = move_from(move), to = move_to(move), promotion = move_promotion(move), flags = move_flags(move);
    int side = side_to_move;
    // The key follows every change below, in step with what compute_position_key would give.
    std::uint32_t key = position_key ^ side_key;
    const KeptState before = kept_state;

    // Step 1. Castling rules, before anything changes.
    if (flags & MOVE_CASTLE) {
        int king = find_king(side);
        if (king < 0 || square_attacked(king, side ^ 1)) return 0;
        const int which = castling_to(to);
        if (which < 0) return 0;
        // The squares between king and rook empty; those the king passes and lands on not attacked.
        const Castling &c = castlings[which];
        const int step = c.king_to > c.king_from ? 1 : -1;
        for (int s = c.king_from + step; s != c.rook_from; s += step)
            if (board_color[s] != EMPTY) return 0;
        for (int s = c.king_from + step; s != c.king_to + step; s += step)
            if (square_attacked(s, opponent_side)) return 0;
        if (board_color[c.rook_from] != EMPTY) {
            const std::uint32_t *rook_keys = piece_keys[board_color[c.rook_from]][board_piece[c.rook_from]];
            key ^= rook_keys[c.rook_from] ^ rook_keys[c.rook_to];
        }
        int rook_color = board_color[c.rook_from], rook_piece = board_piece[c.rook_from];
        clear_square(c.rook_from);
        if (rook_color != EMPTY) put_piece(c.rook_to, rook_color, rook_piece);
    }

    // Step 2. Record what the move changes: the kept state as it was before the rook moved.
    UndoRecord &record = game_history[game_ply];
    static_cast<KeptState &>(record) = before;
    record.move = move;
    record.captured_piece = board_piece[to];

    // Step 3. The state words.
    ++search_ply;
    ++game_ply;
    castle_rights &= castle_keep_mask.of[from] & castle_keep_mask.of[to];
    if (ep_square != NO_SQUARE) key ^= ep_keys[ep_square];
    ep_square = (flags & MOVE_PAWN_DOUBLE) ? (side == WHITE ? to + 8 : to - 8) : NO_SQUARE;
    if (ep_square != NO_SQUARE) key ^= ep_keys[ep_square];
    halfmove_clock = (flags & (MOVE_CAPTURE | MOVE_PAWN)) ? 0 : halfmove_clock + 1;

    // Step 4. The pieces.
    int moved = board_piece[from];
    int placed = (flags & MOVE_PROMOTION) ? promotion : moved;
    if (board_color[to] != EMPTY) {
        key ^= piece_keys[board_color[to]][board_piece[to]][to];
        if (board_piece[to] == KING) king_square[board_color[to]] = NO_SQUARE;
    }
    key ^= piece_keys[side][moved][from] ^ piece_keys[side][placed][to];
    if (moved == KING) king_square[side] = to;
    put_piece(to, side, placed);
    clear_square(from);
    if (flags & MOVE_EN_PASSANT) {
        int captured = side == WHITE ? to + 8 : to - 8;
        if (board_color[captured] != EMPTY) key ^= piece_keys[board_color[captured]][board_piece[captured]][captured];
        clear_square(captured);
    }
    side_to_move ^= 1;
    opponent_side ^= 1;

    // Step 5. A move that leaves the own king attacked is taken back.
    int king = find_king(side);
    if (king < 0 || square_attacked(king, side_to_move)) {
        unmake_move();
        return 0;
    }
    position_key = key;
    assert(position_ok());
    return 1;
}

// Copies back the kept state of record, whose move has just been taken back on the board, and gives
// the turn back to mover.
inline void restore_state(const UndoRecord &record, int mover) {
    kept_state = record;
    side_to_move = mover;
    opponent_side = mover ^ 1;
}

// Takes back the castling, en-passant or promotion move of record, whose history entry is already
// released, the general way.
[[gnu::noinline]] void unmake_special_move(const UndoRecord &record, int mover) {
    const int from = move_from(record.move), to = move_to(record.move), flags = move_flags(record.move);
    put_piece(from, mover, (flags & MOVE_PROMOTION) ? PAWN : board_piece[to]);
    if (record.captured_piece == EMPTY)
        clear_square(to);
    else
        put_piece(to, mover ^ 1, record.captured_piece);
    if (flags & MOVE_CASTLE) {
        const Castling &c = castlings[castling_to(to)];
        put_piece(c.rook_from, mover, ROOK);
        clear_square(c.rook_to);
    }
    if (flags & MOVE_EN_PASSANT) put_piece(mover == WHITE ? to + 8 : to - 8, mover ^ 1, PAWN);
    restore_state(record, mover);
    assert(position_ok());
}

// The moves that make_special_move and unmake_special_move play and take back.
constexpr unsigned SPECIAL_FLAGS = MOVE_CASTLE | MOVE_EN_PASSANT | MOVE_PROMOTION;

// The ray index of queen_steps (and of ray_squares) for each step, [row step + 1][column
// step + 1]; the centre is no direction.
// clang-format off
const std::int8_t ray_of_step[3][3] = {
    {0, 1, 2},
    {3, -1, 4},
    {5, 6, 7},
};
// clang-format on

// Returns 1 when a slider of by_color attacks king through the now empty square from, the one check a
// move of another piece than the king can uncover when its side was not in check before.
inline int uncovered_check(int king, int from, int by_color) {
    const std::uint64_t from_bit = std::uint64_t{1} << from;
    const std::uint64_t *pieces = piece_squares[by_color];
    const SliderLines &lines = slider_lines.of[king];
    std::uint64_t sliders;  // by_color's sliders on the king's line through from, of that line's kind
    if (lines.diagonal & from_bit)
        sliders = (pieces[BISHOP] | pieces[QUEEN]) & lines.diagonal;
    else if (lines.straight & from_bit)
        sliders = (pieces[ROOK] | pieces[QUEEN]) & lines.straight;
    else
        return 0;
    if (sliders == 0) return 0;
    const int dr = (from >> 3) - (king >> 3), dc = (from & 7) - (king & 7);  // squares are never negative
    const int k = ray_of_step[(dr > 0) - (dr < 0) + 1][(dc > 0) - (dc < 0) + 1];
    const std::uint64_t ray = ray_squares.of[king][k];
    if ((ray & sliders) == 0) return 0;
    // The nearest piece on the ray: the first four directions step toward lower squares.
    const std::uint64_t on_ray = ray & (color_squares[WHITE] | color_squares[BLACK]);
    return static_cast<int>((sliders >> (k < 4 ? highest_square(on_ray) : lowest_square(on_ray))) & 1);
}

}  // namespace

int make_move(Move move) { return make_search_move(move, 1); }

int make_search_move(Move move, int checked) {
    const int ply = game_ply;
    if (ply >= GAME_HISTORY_CAPACITY) return 0;  // no record left: refuse rather than overrun
    const unsigned flags = move >> 24;
    if (flags & SPECIAL_FLAGS) return make_special_move(move);

    // Every other move takes one piece from `from` to `to`, perhaps taking what stands there; the
    // key and the kept state follow each change directly. Unsigned indexes need no widening on a
    // 64-bit processor.
    const unsigned from = move & 0xffu, to = (move >> 8) & 0xffu;
    const auto side = static_cast<unsigned>(side_to_move);
    const auto moved = static_cast<unsigned>(board_piece[from]);
    const auto captured = static_cast<unsigned>(board_piece[to]);

    UndoRecord &record = game_history[ply];
    static_cast<KeptState &>(record) = kept_state;
    record.move = move;
    record.captured_piece = static_cast<int>(captured);
    game_ply = ply + 1;
    ++search_ply;

    std::uint32_t key = position_key ^ side_key;
    castle_rights &= castle_keep_mask.of[from] & castle_keep_mask.of[to];
    if (ep_square != NO_SQUARE) {
        key ^= ep_keys[ep_square];
        ep_square = NO_SQUARE;
    }
    if (flags & MOVE_PAWN_DOUBLE) {
        ep_square = static_cast<int>(side == WHITE ? to + 8 : to - 8);
        key ^= ep_keys[ep_square];
    }
    halfmove_clock = (flags & (MOVE_CAPTURE | MOVE_PAWN)) ? 0 : halfmove_clock + 1;

    // The piece keys and values share one index, (colour * 6 + piece) * 64 + square, and the piece
    // sets the index colour * 6 + piece.
    const std::uint32_t *keys = piece_keys[0][0];
    const std::int16_t *values = piece_square_values.of[0][0];
    std::uint64_t *sets = piece_squares[0];
    const unsigned moved_set = side * 6 + moved;
    const unsigned from_index = moved_set * 64 + from, to_index = moved_set * 64 + to;
    const std::uint64_t from_bit = square_bit(from), to_bit = square_bit(to);
    key ^= keys[from_index] ^ keys[to_index];
    piece_square_sum[side] += values[to_index] - values[from_index];
    sets[moved_set] ^= from_bit | to_bit;
    color_squares[side] ^= from_bit | to_bit;
    board_color[to] = static_cast<int>(side);
    board_piece[to] = static_cast<int>(moved);
    board_color[from] = EMPTY;
    board_piece[from] = EMPTY;

    const unsigned opponent = side ^ 1;
    if (captured != EMPTY) {
        const unsigned captured_set = opponent * 6 + captured;
        const unsigned captured_index = captured_set * 64 + to;
        key ^= keys[captured_index];
        color_squares[opponent] &= ~to_bit;
        sets[captured_set] &= ~to_bit;
        non_pawn_material[opponent] -= non_pawn_values[captured];
        piece_square_sum[opponent] -= values[captured_index];
        if (captured == KING) king_square[opponent] = NO_SQUARE;
    }
    position_key = key;
    side_to_move = static_cast<int>(opponent);
    opponent_side = static_cast<int>(side);

    // A move that leaves the own king attacked is taken back. Out of check, a move of another piece
    // than the king can only open the line through `from`. The kept king square is read as it is:
    // this move has just kept it, with the square sets, in step with the board.
    int king = king_square[side];
    if (moved == KING) king = king_square[side] = static_cast<int>(to);
    if (king < 0 ||
        (checked || moved == KING ? square_attacked(king, static_cast<int>(opponent))
                                  : uncovered_check(king, static_cast<int>(from), static_cast<int>(opponent)))) {
        unmake_move();
        return 0;
    }
    assert(position_ok());
    return 1;
}

void unmake_move() {
    --search_ply;
    const UndoRecord &record = game_history[--game_ply];
    const Move move = record.move;
    const unsigned from = move & 0xffu, to = (move >> 8) & 0xffu;
    // The mover's piece stands on `to`: its colour is the mover's even when an interface has handed
    // the turn over since.
    const auto mover = static_cast<unsigned>(board_color[to]), opponent = mover ^ 1;
    if (move & (SPECIAL_FLAGS << 24)) return unmake_special_move(record, static_cast<int>(mover));

    const int captured = record.captured_piece;
    const std::uint64_t from_bit = square_bit(from), to_bit = square_bit(to);
    const auto moved = static_cast<unsigned>(board_piece[to]);
    piece_squares[mover][moved] ^= from_bit | to_bit;
    board_color[from] = static_cast<int>(mover);
    board_piece[from] = static_cast<int>(moved);
    board_piece[to] = captured;
    restore_state(record, static_cast<int>(mover));
    if (captured == EMPTY) {
        board_color[to] = EMPTY;
    } else {
        board_color[to] = static_cast<int>(opponent);
        piece_squares[opponent][captured] |= to_bit;
    }
    assert(position_ok());
}
