// King safety: the middlegame table plus the pawn shelter, scaled by the opponent's pieces.
#include "eval/king_safety.h"

#include "board/position.h"
#include "eval/evaluate.h"

namespace {

// Shelter penalties by the row of the rearmost pawn on the file, [king's colour][row]: of the
// king's own pawn (unmoved 0, one step -10, none -25, further -20) and of the enemy's (none -15,
// on the king's third rank -10, on its fourth -5). A file without a white pawn reads row 0, a file
// without a black pawn row 7.
constexpr int own_shelter_penalty[2][8] = {
    {-25, -20, -20, -20, -20, -10, 0, -20},
    {-20, 0, -10, -20, -20, -20, -20, -25},
};
constexpr int enemy_shelter_penalty[2][8] = {
    {0, 0, 0, 0, -5, -10, 0, -15},
    {-15, 0, -10, -5, 0, 0, 0, 0},
};

// A file's shelter penalty for a king of each colour, [king's colour][white row][black row], by the rows
// of its rearmost white and black pawns: the own and the enemy penalty in one entry, one load each.
// 16-bit entries, 256 bytes: 32-bit ones were a little faster on x86-64 and took a 512-byte sector more
// of the x86-64 Windows DLL, which must fit in 64 KiB; bytes were slower.
struct ColumnShelters {
    std::int16_t of[2][8][8];
};

constexpr ColumnShelters make_column_shelters() {
    ColumnShelters t{};
    for (int w = 0; w < 8; ++w) {
        for (int b = 0; b < 8; ++b) {
            t.of[WHITE][w][b] =
                static_cast<std::int16_t>(own_shelter_penalty[WHITE][w] + enemy_shelter_penalty[WHITE][b]);
            t.of[BLACK][w][b] =
                static_cast<std::int16_t>(own_shelter_penalty[BLACK][b] + enemy_shelter_penalty[BLACK][w]);
        }
    }
    return t;
}

constexpr ColumnShelters column_shelters = make_column_shelters();

}  // namespace

void find_wing_shelters(std::uint64_t white, std::uint64_t black, std::int8_t shelter[4]) {
    for (int wing = 0; wing < 2; ++wing) {
        int sum[2] = {0, 0};
        for (int i = 0; i < 3; ++i) {
            const int column = wing == 0 ? i : 7 - i;  // the inner column last: c, then f
            const std::uint64_t white_on = white & (EVERY_ROW << column), black_on = black & (EVERY_ROW << column);
            const int white_row = white_on != 0 ? highest_square(white_on) / 8 : 0;
            const int black_row = black_on != 0 ? lowest_square(black_on) / 8 : 7;
            for (int c = WHITE; c <= BLACK; ++c) {
                const int k = column_shelters.of[c][white_row][black_row];
                sum[c] += i < 2 ? k : k / 2;
            }
        }
        shelter[2 * wing + WHITE] = static_cast<std::int8_t>(sum[WHITE]);
        shelter[2 * wing + BLACK] = static_cast<std::int8_t>(sum[BLACK]);
    }
}

int centre_shelter(int column, unsigned bare_files) {
    const unsigned three = bare_files >> (column - 1);
    return -10 * static_cast<int>((three & 1u) + ((three >> 1) & 1u) + ((three >> 2) & 1u));
}
