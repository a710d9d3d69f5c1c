// Static evaluation: material, piece-square tables, pawn structure, rooks and the king.
#include "eval/evaluate.h"

#include <bit>
#include <cstring>

#include "board/position.h"
#include "eval/king_safety.h"

namespace {

// clang-format off
constexpr int pawn_square_bonus[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
      5,  10,  15,  20,  20,  15,  10,   5,
      4,   8,  12,  16,  16,  12,   8,   4,
      3,   6,   9,  12,  12,   9,   6,   3,
      2,   4,   6,   8,   8,   6,   4,   2,
      1,   2,   3, -10, -10,   3,   2,   1,
      0,   0,   0, -40, -40,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
};
// clang-format on

// clang-format off
constexpr int king_middlegame_bonus[64] = {
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -20, -20, -20, -20, -20, -20, -20, -20,
      0,  20,  40, -20,   0, -20,  40,  20,
};
// clang-format on

// clang-format off
constexpr int king_endgame_bonus[64] = {
      0,  10,  20,  30,  30,  20,  10,   0,
     10,  20,  30,  40,  40,  30,  20,  10,
     20,  30,  40,  50,  50,  40,  30,  20,
     30,  40,  50,  60,  60,  50,  40,  30,
     30,  40,  50,  60,  60,  50,  40,  30,
     20,  30,  40,  50,  50,  40,  30,  20,
     10,  20,  30,  40,  40,  30,  20,  10,
      0,  10,  20,  30,  30,  20,  10,   0,
};
// clang-format on

constexpr int KING_SAFETY_THRESHOLD = 1200;

// The pawn terms depend on the pawns alone, and the same few pawn placements come back again and
// again in a search: a small table of them, indexed by a hash of both pawn sets and verified on both.
// Each entry holds what evaluate needs from the pawns in 32 bytes: the pawn-term sums, each file's
// rook term and the shelter a king would get on each column. 8192 of them, 256 KiB: the doubling from
// 4096 spares bench's search 7 instructions a node on x86-64 and 9 on 32-bit ARM, and the engine
// stays under 2 MiB; the next doubling would spare 6 and 7 and take it over.
constexpr int PAWN_TABLE_BITS = 13;
constexpr int PAWN_PAIR_BITS = PAWN_TABLE_BITS - 1;  // the entries go in pairs that share a hash

struct PawnEntry {
    // White's pawns and black's complemented: no position has 56 black pawns, so a zeroed entry holds
    // nothing and needs no flag.
    std::uint64_t pawns[2];
    std::int16_t terms;           // white's pawn terms less black's
    std::uint8_t open_files[2];   // [colour]: the columns without an own pawn, bit c for column c
    std::uint8_t bare_files;      // the columns without a pawn of either colour
    std::int8_t king_shelter[7];  // the wings of each colour, columns d and e, and 0: see shelter_slot
    std::uint8_t last_used;       // in the first entry of each pair: which of the two was used last
};
static_assert(sizeof(PawnEntry) == 32);

PawnEntry pawn_table[1 << PAWN_PAIR_BITS][2];

// The open-file part of the rook term: 10 on a file without an own pawn, 5 more with no enemy pawn
// either.
constexpr int ROOK_OPEN_FILE_BONUS = 10;
constexpr int ROOK_BARE_FILE_BONUS = 5;

// Where a king's shelter is in an entry's king_shelter, [colour][column]: the three columns of each
// wing share one value, and the two centre columns count only open files, the same for both kings.
// The wings' slots are those find_wing_shelters writes, 2 * wing + colour.
// clang-format off
constexpr std::int8_t shelter_slot[2][8] = {
    {0, 0, 0, 4, 5, 2, 2, 2},
    {1, 1, 1, 4, 5, 3, 3, 3},
};
// clang-format on
static_assert(shelter_slot[WHITE][0] == 2 * 0 + WHITE && shelter_slot[BLACK][0] == 2 * 0 + BLACK &&
              shelter_slot[WHITE][7] == 2 * 1 + WHITE && shelter_slot[BLACK][7] == 2 * 1 + BLACK);

// The shelter slot that reads 0 in every entry, for a side without a king.
constexpr int NO_KING_SLOT = 6;

// Each colour's king tables by the king's square + 1, [colour][square + 1], black reading white's
// tables mirrored: the middlegame and endgame bonuses and the shelter slot. Entry 0, for NO_SQUARE,
// gives a side without a king no term: bonuses 0 and the slot that reads 0.
struct KingTables {
    std::int8_t middlegame[2][65];
    std::int8_t endgame[2][65];
    std::int8_t slot[2][65];
};

constexpr KingTables make_king_tables() {
    KingTables t{};
    for (int c = WHITE; c <= BLACK; ++c) {
        t.slot[c][0] = NO_KING_SLOT;
        for (int s = 0; s < 64; ++s) {
            const int mirrored = c == WHITE ? s : s ^ 56;  // s ^ 56 mirrors the row
            t.middlegame[c][s + 1] = static_cast<std::int8_t>(king_middlegame_bonus[mirrored]);
            t.endgame[c][s + 1] = static_cast<std::int8_t>(king_endgame_bonus[mirrored]);
            t.slot[c][s + 1] = shelter_slot[c][s % 8];
        }
    }
    return t;
}

constexpr KingTables king_tables = make_king_tables();

// Returns the squares beside the squares in bits, on the columns to either side (EVERY_ROW is column
// a, and shifted by 7 column h).
inline std::uint64_t beside(std::uint64_t bits) {
    return ((bits >> 1) & ~(EVERY_ROW << 7)) | ((bits << 1) & ~EVERY_ROW);
}

// Returns bits with every square spread over the rows in front of it toward row 0 (fill_up) or toward
// row 7 (fill_down), itself included.
inline std::uint64_t fill_up(std::uint64_t bits) {
    bits |= bits >> 8;
    bits |= bits >> 16;
    return bits | (bits >> 32);
}
inline std::uint64_t fill_down(std::uint64_t bits) {
    bits |= bits << 8;
    bits |= bits << 16;
    return bits | (bits << 32);
}

// Returns 1 when entry holds the terms of the pawns white and, complemented, black.
inline bool holds(const PawnEntry &entry, std::uint64_t white, std::uint64_t black_complement) {
    return entry.pawns[WHITE] == white && entry.pawns[BLACK] == black_complement;
}

// Returns the pair of pawn_table that holds the entry of the pawn sets white and black: the top bits
// of the golden ratio's multiplicative hash of white plus black a row lower, which a 32-bit processor
// works out in a long multiply and two multiply-adds.
inline unsigned pawn_pair(std::uint64_t white, std::uint64_t black) {
    return static_cast<unsigned>(((white + (black >> 8)) * 0x9e3779b97f4a7c15u) >> (64 - PAWN_PAIR_BITS));
}

// Returns the columns of the squares in bits as a set, bit c for column c.
inline unsigned pawn_files(std::uint64_t bits) {
    auto half = static_cast<std::uint32_t>(bits | (bits >> 32));
    half |= half >> 16;
    return (half | (half >> 8)) & 0xffu;
}

// Returns the squares of the columns in files, bit c for column c. A 32-bit processor builds both
// halves from one 32-bit product, since they are the same.
inline std::uint64_t file_squares(unsigned files) {
    if constexpr (sizeof(void *) >= 8) {
        return files * EVERY_ROW;
    } else {
        const std::uint32_t half = files * 0x01010101u;
        return (std::uint64_t{half} << 32) | half;
    }
}

// Returns the columns beside the columns in files, bit c for column c.
inline unsigned side_files(unsigned files) { return ((files << 1) | (files >> 1)) & 0xffu; }

// The pawn table's entries by column weight: on rows 1 to 5 an entry is its column's weight (1, 2, 3, 4,
// 4, 3, 2, 1 from column a) times 6 - row, but -10 on d3 and e3 (14 less) and -40 on d2 and e2.
constexpr int column_weight(int column) { return column < 4 ? column + 1 : 8 - column; }
constexpr int CENTRE_THIRD_RANK_LESS = 14;
constexpr int CENTRE_SECOND_RANK = -40;
constexpr std::uint64_t WHITE_CENTRE_THIRD_RANK = std::uint64_t{0x18} << 40;   // d3 and e3
constexpr std::uint64_t WHITE_CENTRE_SECOND_RANK = std::uint64_t{0x18} << 48;  // d2 and e2

// Returns 1 when the column weights and the centre squares give every entry of pawn_square_bonus.
constexpr bool column_weights_give_the_table() {
    for (int s = 0; s < 64; ++s) {
        const int r = s / 8, bit = (s % 8 == 3 || s % 8 == 4) ? 1 : 0;
        int entry = r >= 1 && r <= 5 ? column_weight(s % 8) * (6 - r) : 0;
        if (r == 5) entry -= CENTRE_THIRD_RANK_LESS * bit;
        if (r == 6) entry += CENTRE_SECOND_RANK * bit;
        if (entry != pawn_square_bonus[s]) return false;
    }
    return ((WHITE_CENTRE_THIRD_RANK >> 43) & 3) == 3 && ((WHITE_CENTRE_SECOND_RANK >> 51) & 3) == 3;
}
static_assert(column_weights_give_the_table());

// The column weights of a row's pawns summed, by the row's pawns as a column set (bit c for column c).
struct ColumnWeights {
    std::uint8_t of[256];
};

constexpr ColumnWeights make_column_weights() {
    ColumnWeights t{};
    for (int columns = 0; columns < 256; ++columns) {
        int sum = 0;
        for (int c = 0; c < 8; ++c)
            if ((columns >> c) & 1) sum += column_weight(c);
        t.of[columns] = static_cast<std::uint8_t>(sum);
    }
    return t;
}

constexpr ColumnWeights column_weights = make_column_weights();

// Returns the number of squares of bits on the two centre squares of mask, a d and an e square.
inline int centre_count(std::uint64_t bits, std::uint64_t mask) {
    const auto pair = static_cast<unsigned>((bits & mask) >> std::countr_zero(mask));
    return static_cast<int>((pair + 1) >> 1);  // the two bits 00, 01, 10, 11 count 0, 1, 1, 2
}

// Returns white's pawn terms less black's for the pawns white and black, from their square sets. Each
// pawn scores its table entry; a pawn with an own pawn behind it on its file -10 (doubled); one with
// no own pawn on either side column -20 (isolated), or else, when no pawn beside it stands level with
// it or behind it, -8 (backward); one with no enemy pawn ahead of it on its own or a side column 20
// for each row it has come (passed). Behind, beside and ahead of a pawn, only the pawns white_seen and
// black_seen count.
int pawn_terms(std::uint64_t white, std::uint64_t black, std::uint64_t white_seen, std::uint64_t black_seen) {
    // The table entries by rows' column weights; black's row r reads white's row 7 - r.
    int terms = 0;
    for (int r = 1; r <= 5; ++r) {
        terms += (6 - r) * (column_weights.of[static_cast<std::uint8_t>(white >> (8 * r))] -
                            column_weights.of[static_cast<std::uint8_t>(black >> (8 * (7 - r)))]);
    }
    const std::uint64_t black_third = WHITE_CENTRE_THIRD_RANK >> 24, black_second = WHITE_CENTRE_SECOND_RANK >> 40;
    terms -= CENTRE_THIRD_RANK_LESS * (centre_count(white, WHITE_CENTRE_THIRD_RANK) - centre_count(black, black_third));
    terms += CENTRE_SECOND_RANK * (centre_count(white, WHITE_CENTRE_SECOND_RANK) - centre_count(black, black_second));

    // White moves toward row 0, the lower squares; black toward row 7.
    const std::uint64_t white_isolated = white & file_squares(~side_files(pawn_files(white_seen)) & 0xffu);
    const std::uint64_t black_isolated = black & file_squares(~side_files(pawn_files(black_seen)) & 0xffu);
    terms -= 10 * (count_squares(white & fill_up(white_seen >> 8)) - count_squares(black & fill_down(black_seen << 8)));
    terms -= 20 * (count_squares(white_isolated) - count_squares(black_isolated));
    terms -= 8 * (count_squares(white & ~white_isolated & ~fill_up(beside(white_seen))) -
                  count_squares(black & ~black_isolated & ~fill_down(beside(black_seen))));
    const std::uint64_t white_passed = white & ~fill_down((black_seen | beside(black_seen)) << 8);
    const std::uint64_t black_passed = black & ~fill_up((white_seen | beside(white_seen)) >> 8);
    for (std::uint64_t bits = white_passed; bits != 0; bits &= bits - 1) terms += 20 * (7 - lowest_square(bits) / 8);
    for (std::uint64_t bits = black_passed; bits != 0; bits &= bits - 1) terms -= 20 * (lowest_square(bits) / 8);
    return terms;
}

// Fills entry from the current pawns, white and black. A white pawn on row 0 and a black pawn on row 7
// stand behind, beside and ahead of nothing, and shelter nothing.
[[gnu::noinline]] void fill_pawn_entry(PawnEntry &entry, std::uint64_t white, std::uint64_t black) {
    const std::uint64_t white_seen = white & ~std::uint64_t{0xff}, black_seen = black & ~(std::uint64_t{0xff} << 56);
    find_wing_shelters(white_seen, black_seen, entry.king_shelter);
    // A file is open to a rook when no own pawn stands on it. Bit c of a file set for column c.
    const unsigned white_open = ~pawn_files(white_seen) & 0xffu;
    const unsigned black_open = ~pawn_files(black_seen) & 0xffu;
    const unsigned bare = white_open & black_open;
    for (int column = 3; column <= 4; ++column)
        entry.king_shelter[shelter_slot[WHITE][column]] = static_cast<std::int8_t>(centre_shelter(column, bare));
    entry.king_shelter[NO_KING_SLOT] = 0;
    entry.open_files[WHITE] = static_cast<std::uint8_t>(white_open);
    entry.open_files[BLACK] = static_cast<std::uint8_t>(black_open);
    entry.bare_files = static_cast<std::uint8_t>(bare);
    entry.terms = static_cast<std::int16_t>(pawn_terms(white, black, white_seen, black_seen));
    entry.pawns[WHITE] = white;
    entry.pawns[BLACK] = ~black;
}

// Returns the entry of the current pawns, white and black, in pair, the two entries of their hash:
// refills the one not used last and marks it used. Out of line, so that evaluate's path through the
// table saves no registers.
[[gnu::noinline]] const PawnEntry &refill_pair(PawnEntry *pair, std::uint64_t white, std::uint64_t black) {
    const int slot = pair[0].last_used ^ 1;
    fill_pawn_entry(pair[slot], white, black);
    pair[0].last_used = static_cast<std::uint8_t>(slot);
    return pair[slot];
}

// Returns the rook term of the rooks on open files, white_rooks and black_rooks (either set may be
// empty), white's less black's: ROOK_OPEN_FILE_BONUS for each, ROOK_BARE_FILE_BONUS more on a bare file.
inline int rook_file_terms(const PawnEntry &entry, std::uint64_t white_rooks, std::uint64_t black_rooks) {
    const std::uint64_t bare = file_squares(entry.bare_files);
    int score = 0;
    for (std::uint64_t bits = white_rooks; bits != 0; bits &= bits - 1)
        score += (bits & (0 - bits) & bare) != 0 ? ROOK_OPEN_FILE_BONUS + ROOK_BARE_FILE_BONUS : ROOK_OPEN_FILE_BONUS;
    for (std::uint64_t bits = black_rooks; bits != 0; bits &= bits - 1)
        score -= (bits & (0 - bits) & bare) != 0 ? ROOK_OPEN_FILE_BONUS + ROOK_BARE_FILE_BONUS : ROOK_OPEN_FILE_BONUS;
    return score;
}

// Returns the king term of color's king (0 when it has none) against opposing_material of the
// opponent's pieces: above KING_SAFETY_THRESHOLD the middlegame table and the shelter of entry,
// scaled, else the endgame table. Inline, so that each colour's tables fold to constants; the endgame
// table out of the way, since most of a game's nodes, and nearly all of bench's, scale the king term.
[[gnu::always_inline]] inline int king_term(int color, const PawnEntry &entry, int opposing_material) {
    const auto i = static_cast<unsigned>(king_square[color] + 1);  // unsigned: no sign extension
    if (opposing_material <= KING_SAFETY_THRESHOLD) [[unlikely]]
        return king_tables.endgame[color][i];
    return scale_king_term(king_tables.middlegame[color][i] + entry.king_shelter[king_tables.slot[color][i]],
                           opposing_material);
}

}  // namespace

int evaluate() {
    // Step 1. The terms that depend on the pawns alone, from the pawn table when it holds these pawns.
    const std::uint64_t white_pawns = piece_squares[WHITE][PAWN], black_pawns = piece_squares[BLACK][PAWN];
    // Two entries share each hash: the one used last stays, the other is refilled on a miss.
    PawnEntry *pair = pawn_table[pawn_pair(white_pawns, black_pawns)];
    const PawnEntry *found = pair;
    if (holds(pair[0], white_pawns, ~black_pawns)) {
        pair[0].last_used = 0;
    } else if (holds(pair[1], white_pawns, ~black_pawns)) {
        pair[0].last_used = 1;
        found = pair + 1;
    } else {
        found = &refill_pair(pair, white_pawns, black_pawns);
    }
    const PawnEntry &entry = *found;

    // Step 2. White's score less black's: material and the piece tables from the board's kept sums,
    // the pawn terms, the rooks on open files (most often none, found through the files' squares) and
    // the kings.
    int score = piece_square_sum[WHITE] - piece_square_sum[BLACK] + entry.terms;
    const std::uint64_t white_rooks = piece_squares[WHITE][ROOK] & file_squares(entry.open_files[WHITE]);
    const std::uint64_t black_rooks = piece_squares[BLACK][ROOK] & file_squares(entry.open_files[BLACK]);
    if ((white_rooks | black_rooks) != 0) score += rook_file_terms(entry, white_rooks, black_rooks);
    score += king_term(WHITE, entry, non_pawn_material[BLACK]) - king_term(BLACK, entry, non_pawn_material[WHITE]);

    // Step 3. The score for the side to move.
    return side_to_move == WHITE ? score : -score;
}

void clear_pawn_table() { std::memset(pawn_table, 0, sizeof pawn_table); }
