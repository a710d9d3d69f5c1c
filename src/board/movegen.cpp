// Pseudo-legal move generation. The order of appending is behaviour: the
// search breaks score ties by list order and move text relies on it.
#include "board/movegen.h"

#include <bit>

#include "board/position.h"

ScoredMove move_stack[MOVE_STACK_CAPACITY + 1];
int ply_first_move[PLY_CAPACITY];
std::int32_t history_scores[64][64];

namespace {

constexpr int row_steps[8] = {-1, -1, -1, 0, 0, 1, 1, 1};  // queen_steps as row and column steps
constexpr int column_steps[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

// Returns each square's targets one leap of (row, column) steps away, on the board.
constexpr SquareSets leap_targets(const int (&rows)[8], const int (&columns)[8]) {
    SquareSets sets{};
    for (int s = 0; s < 64; ++s)
        for (int k = 0; k < 8; ++k) {
            const int r = s / 8 + rows[k], c = s % 8 + columns[k];
            if (r >= 0 && r < 8 && c >= 0 && c < 8) sets.of[s] |= std::uint64_t{1} << (r * 8 + c);
        }
    return sets;
}

// Returns how many steps each square's rays run before they leave the board.
constexpr RayLengths edge_distances() {
    RayLengths rays{};
    for (int s = 0; s < 64; ++s)
        for (int k = 0; k < 8; ++k) {
            int n = 0;
            for (int r = s / 8 + row_steps[k], c = s % 8 + column_steps[k]; r >= 0 && r < 8 && c >= 0 && c < 8;
                 r += row_steps[k], c += column_steps[k])
                ++n;
            rays.to_edge[s][k] = static_cast<std::int8_t>(n);
        }
    return rays;
}

// Returns the squares of each square's rays.
constexpr RaySets ray_sets() {
    RaySets rays{};
    for (int s = 0; s < 64; ++s)
        for (int k = 0; k < 8; ++k)
            for (int r = s / 8 + row_steps[k], c = s % 8 + column_steps[k]; r >= 0 && r < 8 && c >= 0 && c < 8;
                 r += row_steps[k], c += column_steps[k])
                rays.of[s][k] |= std::uint64_t{1} << (r * 8 + c);
    return rays;
}

// Returns each square's diagonals and straight lines, the unions of its rays.
constexpr LineTable line_table() {
    constexpr RaySets rays = ray_sets();
    LineTable table{};
    for (int s = 0; s < 64; ++s)
        for (int k = 0; k < 8; ++k)
            (row_steps[k] != 0 && column_steps[k] != 0 ? table.of[s].diagonal : table.of[s].straight) |= rays.of[s][k];
    return table;
}

// White pawns take toward row 0, so a white attacker stands a row below its target; black, a row above.
constexpr int white_pawn_rows[8] = {1, 1, 1, 1, 1, 1, 1, 1};
constexpr int black_pawn_rows[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
constexpr int pawn_columns[8] = {-1, 1, -1, 1, -1, 1, -1, 1};
constexpr int knight_rows[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
constexpr int knight_columns[8] = {-1, 1, -2, 2, -2, 2, -1, 1};

// Which of the eight ray directions a bishop, rook and queen slides along, in their direction order.
constexpr int bishop_rays[4] = {0, 2, 5, 7};
constexpr int rook_rays[4] = {1, 3, 4, 6};
constexpr int queen_rays[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// The end of the run being filled, in a register while a whole list is generated.
struct ListEnd {
    ScoredMove *next;

    // Appends one entry; a full stack drops it.
    void append(Move m, std::int32_t score) {
        if (next == move_stack + MOVE_STACK_CAPACITY) return;
        next->move = m;
        next->score = score;
        ++next;
    }
};

// Returns the ordering score of a capture from `from` to the occupied square `to`.
inline std::int32_t capture_score(int from, int to) { return 1000000 + 10 * board_piece[to] - board_piece[from]; }

// Returns the ordering score of a non-promotion move from `from` to `to`.
inline std::int32_t order_score(int from, int to) {
    if (board_color[to] == EMPTY) return history_scores[from][to];
    return capture_score(from, to);
}

// Appends the four promotions (knight, bishop, rook, queen) of one pawn move.
inline void append_promotions(ListEnd &list, int from, int to, int flags) {
    const int promotion_flags = flags | MOVE_PROMOTION;
    list.append(make_move_word(from, to, KNIGHT, promotion_flags), 1000010);
    list.append(make_move_word(from, to, BISHOP, promotion_flags), 1000020);
    list.append(make_move_word(from, to, ROOK, promotion_flags), 1000030);
    list.append(make_move_word(from, to, QUEEN, promotion_flags), 1000040);
}

// Appends a pawn move, or its four promotions when it reaches the last row.
inline void append_pawn_move(ListEnd &list, int from, int to, int flags, bool last_row) {
    if (last_row)
        append_promotions(list, from, to, flags);
    else
        list.append(make_move_word(from, to, 0, flags), order_score(from, to));
}

// Returns the ordering score of a capture by `piece` of whatever stands on square `to`.
template <int piece>
inline std::int32_t capture_score_by(int to) {
    return 1000000 - piece + 10 * board_piece[to];
}

// Appends the captures of the `piece` on square i of the opposing pieces on the squares of targets,
// in square order.
template <int piece>
inline void append_leap_captures(ListEnd &list, int i, std::uint64_t targets) {
    for (; targets != 0; targets &= targets - 1) {
        const int t = lowest_square(targets);
        list.append(make_move_word(i, t, 0, MOVE_CAPTURE), capture_score_by<piece>(t));
    }
}

// Appends the captures of the slider `piece` on square i along the given rays: on each ray the
// nearest piece, when it is the opponent's. The first four directions step toward lower squares.
template <int piece, int N>
inline void append_slide_captures(ListEnd &list, int i, const int (&rays)[N], std::uint64_t occupied,
                                  std::uint64_t theirs) {
    const std::uint64_t *ray = ray_squares.of[i];
    for (int k : rays) {
        const std::uint64_t on_ray = ray[k] & occupied;
        if ((on_ray & theirs) == 0) continue;
        const int t = k < 4 ? highest_square(on_ray) : lowest_square(on_ray);
        if ((theirs >> t) & 1) list.append(make_move_word(i, t, 0, MOVE_CAPTURE), capture_score_by<piece>(t));
    }
}

// Appends a pawn's step from `from` to the empty square `to`, or its four promotions when it reaches
// the last row.
inline void append_pawn_step(ListEnd &list, int from, int to, int flags, bool last_row) {
    if (last_row)
        append_promotions(list, from, to, flags);
    else
        list.append(make_move_word(from, to, 0, flags), history_scores[from][to]);
}

// Appends a pawn's capture from `from` to `to`, or its four promotions when it reaches the last row.
inline void append_pawn_capture(ListEnd &list, int from, int to, bool last_row) {
    if (last_row)
        append_promotions(list, from, to, MOVE_PAWN | MOVE_CAPTURE);
    else
        list.append(make_move_word(from, to, 0, MOVE_PAWN | MOVE_CAPTURE), capture_score_by<PAWN>(to));
}

// Appends the diagonal captures of side us's pawn on square i, toward the a-file first; last_row
// when they reach the last row.
inline void append_pawn_captures(ListEnd &list, int us, int i, std::uint64_t theirs, bool last_row) {
    const int toward_a = us == WHITE ? i - 9 : i + 7;
    if (i % 8 != 0 && ((theirs >> toward_a) & 1)) append_pawn_capture(list, i, toward_a, last_row);
    if (i % 8 != 7 && ((theirs >> (toward_a + 2)) & 1)) append_pawn_capture(list, i, toward_a + 2, last_row);
}

// Appends the moves of the `piece` on square i to the squares of targets (none of its own side's),
// in square order.
template <int piece>
inline void append_leaps(ListEnd &list, int i, std::uint64_t targets, std::uint64_t theirs) {
    for (; targets != 0; targets &= targets - 1) {
        const int t = lowest_square(targets);
        if ((theirs >> t) & 1)
            list.append(make_move_word(i, t, 0, MOVE_CAPTURE), capture_score_by<piece>(t));
        else
            list.append(make_move_word(i, t, 0, 0), history_scores[i][t]);
    }
}

// Appends the moves of the slider `piece` on square i along the given rays, each ray outward to the
// first piece.
template <int piece, int N>
inline void append_slides(ListEnd &list, int i, const int (&rays)[N], int them) {
    const std::int8_t *to_edge = ray_lengths.to_edge[i];
    for (int k : rays) {
        const int step = queen_steps[k];
        int t = i;
        for (int n = to_edge[k]; n > 0; --n) {
            t += step;
            const int color = board_color[t];
            if (color == EMPTY) {
                list.append(make_move_word(i, t, 0, 0), history_scores[i][t]);
                continue;
            }
            if (color == them) list.append(make_move_word(i, t, 0, MOVE_CAPTURE), capture_score_by<piece>(t));
            break;
        }
    }
}

// Returns 1 when square holds a pawn of color.
inline int holds_pawn(int square, int color) { return board_color[square] == color && board_piece[square] == PAWN; }

// Appends the en-passant captures onto ep_square.
inline void append_en_passant(ListEnd &list) {
    const int e = ep_square;
    if (e == NO_SQUARE) return;
    const int column = e % 8;
    const int flags = MOVE_PAWN | MOVE_EN_PASSANT | MOVE_CAPTURE;
    if (side_to_move == WHITE) {
        if (column != 0 && holds_pawn(e + 7, WHITE)) append_pawn_move(list, e + 7, e, flags, e <= 7);
        if (column != 7 && holds_pawn(e + 9, WHITE)) append_pawn_move(list, e + 9, e, flags, e <= 7);
    } else {
        if (column != 0 && holds_pawn(e - 9, BLACK)) append_pawn_move(list, e - 9, e, flags, e >= 56);
        if (column != 7 && holds_pawn(e - 7, BLACK)) append_pawn_move(list, e - 7, e, flags, e >= 56);
    }
}

// Appends the castlings of color that castle_rights still allows, the king's wing first: each an
// entry for its king's move.
template <int color>
inline void append_castles(ListEnd &list) {
    for (int wing = KING_WING; wing <= QUEEN_WING; ++wing) {
        const Castling &c = castlings[2 * color + wing];
        if (castle_rights & c.bit)
            list.append(make_move_word(c.king_from, c.king_to, 0, MOVE_CASTLE), order_score(c.king_from, c.king_to));
    }
}

// Returns the end of the current ply's run as a fresh, empty list.
inline ListEnd start_list() {
    ply_first_move[search_ply + 1] = ply_first_move[search_ply];
    return ListEnd{move_stack + ply_first_move[search_ply]};
}

// Records where the current ply's run ends.
inline void finish_list(const ListEnd &list) {
    ply_first_move[search_ply + 1] = static_cast<int>(list.next - move_stack);
}

}  // namespace

const SquareSets knight_targets = leap_targets(knight_rows, knight_columns);
const SquareSets king_targets = leap_targets(row_steps, column_steps);
const SquareSets pawn_attackers[2] = {leap_targets(white_pawn_rows, pawn_columns),
                                      leap_targets(black_pawn_rows, pawn_columns)};
const RayLengths ray_lengths = edge_distances();
const RaySets ray_squares = ray_sets();
const LineTable slider_lines = line_table();

void generate_moves() {
    ListEnd list = start_list();
    const int us = side_to_move, them = opponent_side;
    const std::uint64_t theirs = color_squares[them], not_mine = ~color_squares[us];
    const std::uint64_t empty = not_mine & ~theirs;
    for (std::uint64_t own = color_squares[us]; own != 0; own &= own - 1) {
        const int i = lowest_square(own);  // the side's pieces in square order
        switch (board_piece[i]) {
        case PAWN:
            if (us == WHITE) {
                const bool last_row = i < 16;
                append_pawn_captures(list, WHITE, i, theirs, last_row);
                if ((empty >> (i - 8)) & 1) {
                    append_pawn_step(list, i, i - 8, MOVE_PAWN, last_row);
                    if (i >= 48 && ((empty >> (i - 16)) & 1))
                        append_pawn_step(list, i, i - 16, MOVE_PAWN | MOVE_PAWN_DOUBLE, false);
                }
            } else {
                const bool last_row = i >= 48;
                append_pawn_captures(list, BLACK, i, theirs, last_row);
                if ((empty >> (i + 8)) & 1) {
                    append_pawn_step(list, i, i + 8, MOVE_PAWN, last_row);
                    if (i <= 15 && ((empty >> (i + 16)) & 1))
                        append_pawn_step(list, i, i + 16, MOVE_PAWN | MOVE_PAWN_DOUBLE, false);
                }
            }
            break;
        case KNIGHT: append_leaps<KNIGHT>(list, i, knight_targets.of[i] & not_mine, theirs); break;
        case BISHOP: append_slides<BISHOP>(list, i, bishop_rays, them); break;
        case ROOK: append_slides<ROOK>(list, i, rook_rays, them); break;
        case QUEEN: append_slides<QUEEN>(list, i, queen_rays, them); break;
        default: append_leaps<KING>(list, i, king_targets.of[i] & not_mine, theirs); break;
        }
    }
    if (us == WHITE)
        append_castles<WHITE>(list);
    else
        append_castles<BLACK>(list);
    append_en_passant(list);
    finish_list(list);
}

void generate_captures() {
    ListEnd list = start_list();
    const int us = side_to_move;
    const std::uint64_t theirs = color_squares[opponent_side];
    const std::uint64_t occupied = theirs | color_squares[us];
    const std::uint64_t *mine = piece_squares[us];
    // Only the pieces that may take something or promote: pawns beside an opposing piece or on the
    // row before the last, the king when an opposing piece stands among its targets, the bishops that
    // have one on a diagonal, and every knight, rook and queen: a test of theirs seldom spares a visit.
    constexpr std::uint64_t file_a = 0x0101010101010101u, file_h = file_a << 7;
    std::uint64_t candidates =
        us == WHITE ? mine[PAWN] & (((theirs & ~file_h) << 9) | ((theirs & ~file_a) << 7) | 0xff00u)
                    : mine[PAWN] & (((theirs & ~file_h) >> 7) | ((theirs & ~file_a) >> 9) | 0x00ff000000000000u);
    candidates |= mine[KNIGHT] | mine[ROOK] | mine[QUEEN];
    const int king = king_square[us];
    if (king >= 0 && (king_targets.of[king] & theirs)) candidates |= std::uint64_t{1} << king;
    for (std::uint64_t bits = mine[BISHOP]; bits != 0; bits &= bits - 1)
        if (slider_lines.of[lowest_square(bits)].diagonal & theirs) candidates |= bits & -bits;
    for (std::uint64_t own = candidates; own != 0; own &= own - 1) {
        const int i = lowest_square(own);  // the side's pieces in square order
        switch (board_piece[i]) {
        case PAWN:
            if (us == WHITE) {
                const bool last_row = i < 16;
                append_pawn_captures(list, WHITE, i, theirs, last_row);
                if (last_row && !((occupied >> (i - 8)) & 1)) append_promotions(list, i, i - 8, MOVE_PAWN);
            } else {
                const bool last_row = i >= 48;
                append_pawn_captures(list, BLACK, i, theirs, last_row);
                if (last_row && !((occupied >> (i + 8)) & 1)) append_promotions(list, i, i + 8, MOVE_PAWN);
            }
            break;
        case KNIGHT: append_leap_captures<KNIGHT>(list, i, knight_targets.of[i] & theirs); break;
        case BISHOP: append_slide_captures<BISHOP>(list, i, bishop_rays, occupied, theirs); break;
        case ROOK: append_slide_captures<ROOK>(list, i, rook_rays, occupied, theirs); break;
        case QUEEN: append_slide_captures<QUEEN>(list, i, queen_rays, occupied, theirs); break;
        default: append_leap_captures<KING>(list, i, king_targets.of[i] & theirs); break;
        }
    }
    append_en_passant(list);
    finish_list(list);
}
