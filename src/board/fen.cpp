// Positions as FEN text: a reader that checks everything in locals before it sets the position,
// and a writer.
#include "board/fen.h"

#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "platform/platform.h"

namespace {

constexpr int FIELD_LIMIT = 6;
constexpr int ERROR_CAPACITY = 128;
constexpr int QUOTED_LIMIT = 24;  // the longest piece of a bad field quoted back
constexpr int HALFMOVE_LIMIT = 10000;

char error_text[ERROR_CAPACITY];
char fen_text[FEN_CAPACITY];

// One blank-separated field of the text.
struct Field {
    const char *text;
    int length;
};

// Appends text to error_text at *at, as much as fits.
void append(int *at, const char *text, int length = -1) {
    for (int i = 0; (length < 0 || i < length) && text[i] != '\0' && *at < ERROR_CAPACITY - 1; ++i)
        error_text[(*at)++] = text[i];
    error_text[*at] = '\0';
}

// Returns "bad FEN: <field>: <reason>".
const char *fail(const char *field, const char *reason) {
    int at = 0;
    append(&at, "bad FEN: ");
    append(&at, field);
    append(&at, ": ");
    append(&at, reason);
    return error_text;
}

// Returns "bad FEN: <field>: '<text>' <reason>", the text cut short when it is long.
const char *fail_quoting(const char *field, const char *text, int length, const char *reason) {
    int at = 0;
    append(&at, "bad FEN: ");
    append(&at, field);
    append(&at, ": '");
    append(&at, text, length < QUOTED_LIMIT ? length : QUOTED_LIMIT);
    if (length > QUOTED_LIMIT) append(&at, "...");
    append(&at, "' ");
    append(&at, reason);
    return error_text;
}

// Returns 1 when the field is exactly text.
bool field_is(const Field &f, const char *text) { return word_is(f.text, f.text + f.length, text); }

// Reads the field as a whole number (digits only, however many, saturated to the 32-bit range)
// into value; returns 0 when it is not one.
bool read_whole_number(const Field &f, std::int32_t *value) {
    const char *end = f.text + f.length;
    return f.length > 0 && is_digit(f.text[0]) && read_integer(f.text, end, value) == end;
}

// Reads the board field into colors and pieces; returns null or the error.
const char *read_board(const Field &f, int colors[64], int pieces[64]) {
    const char *const name = "board field";
    int square = 0, rank = 0;  // rank 0 is the eighth, written first
    for (int i = 0; i < f.length; ++i) {
        const char c = f.text[i];
        if (c == '/') {
            if (square != 8 * (rank + 1)) return fail_quoting(name, f.text, f.length, "has a rank without 8 squares");
            if (++rank > 7) return fail_quoting(name, f.text, f.length, "has more than 8 ranks");
            continue;
        }
        const int piece = piece_of_letter(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
        if (piece < 0 && (c < '1' || c > '8'))
            return fail_quoting(name, &f.text[i], 1, "is neither a piece letter nor a digit 1 to 8");
        const int count = piece < 0 ? c - '0' : 1;
        if (square + count > 8 * (rank + 1))
            return fail_quoting(name, f.text, f.length, "has a rank without 8 squares");
        for (int k = 0; k < count; ++k, ++square) {
            colors[square] = piece < 0 ? EMPTY : (c >= 'a' ? BLACK : WHITE);
            pieces[square] = piece < 0 ? EMPTY : piece;
        }
    }
    if (rank != 7 || square != 64) return fail_quoting(name, f.text, f.length, "does not have 8 ranks of 8 squares");
    return nullptr;
}

// Returns null when each colour has one king and no pawn stands on the first or last rank, or the error.
const char *check_kings_and_pawns(const int colors[64], const int pieces[64]) {
    const char *const name = "position";
    int kings[2] = {0, 0};
    for (int s = 0; s < 64; ++s) {
        if (pieces[s] == KING) ++kings[colors[s]];
        if (pieces[s] == PAWN && (s < 8 || s >= 56)) return fail(name, "a pawn stands on the first or last rank");
    }
    if (kings[WHITE] == 0) return fail(name, "white has no king");
    if (kings[WHITE] > 1) return fail(name, "white has more than one king");
    if (kings[BLACK] == 0) return fail(name, "black has no king");
    if (kings[BLACK] > 1) return fail(name, "black has more than one king");
    return nullptr;
}

// Exchanges the board arrays with colors and pieces.
void exchange_boards(int colors[64], int pieces[64]) {
    for (int s = 0; s < 64; ++s) {
        const int color = board_color[s], piece = board_piece[s];
        board_color[s] = colors[s];
        board_piece[s] = pieces[s];
        colors[s] = color;
        pieces[s] = piece;
    }
}

}  // namespace

const char *set_position_from_fen(const char *fen) {
    // Step 1. The fields.
    Field fields[FIELD_LIMIT + 1];
    int field_count = 0;
    for (const char *c = skip_blanks(fen); *c != '\0' && field_count <= FIELD_LIMIT; c = skip_blanks(c)) {
        const char *start = c;
        c = word_end(c);
        fields[field_count++] = Field{start, static_cast<int>(c - start)};
    }
    if (field_count < 4 || field_count > FIELD_LIMIT)
        return fail("fields", "a FEN has 4 to 6 fields separated by blanks");

    // Step 2. Each field into locals.
    int colors[64], pieces[64];
    if (const char *error = read_board(fields[0], colors, pieces)) return error;

    int side;
    if (field_is(fields[1], "w"))
        side = WHITE;
    else if (field_is(fields[1], "b"))
        side = BLACK;
    else
        return fail_quoting("side field", fields[1].text, fields[1].length, "is not w or b");

    const Field &castling = fields[2];
    int rights = 0;
    if (!field_is(castling, "-")) {
        for (int i = 0; i < castling.length; ++i) {
            int bit = 0;
            for (const Castling &k : castlings)
                if (k.letter == castling.text[i]) bit = k.bit;
            if (bit == 0)
                return fail_quoting("castling field", castling.text, castling.length, "is not K, Q, k, q or -");
            if (rights & bit)
                return fail_quoting("castling field", castling.text, castling.length, "names a right twice");
            rights |= bit;
        }
    }
    for (const Castling &k : castlings) {
        if ((rights & k.bit) && !stands_at_home(k, colors, pieces))
            return fail_quoting("castling field", castling.text, castling.length,
                                "needs each king and rook on their starting squares");
    }

    const Field &passing = fields[3];
    int ep = NO_SQUARE;
    if (!field_is(passing, "-")) {
        ep = passing.length == 2 ? parse_square(passing.text) : NO_SQUARE;
        if (ep == NO_SQUARE)
            return fail_quoting("en-passant field", passing.text, passing.length, "is not a square like e3, or -");
        // The pawn that just made a double step stands in front of the square; its start square is empty.
        const int pawn = side == WHITE ? ep + 8 : ep - 8, start = side == WHITE ? ep - 8 : ep + 8;
        const bool right_rank = side == WHITE ? ep / 8 == 2 : ep / 8 == 5;
        if (!right_rank || colors[ep] != EMPTY || colors[start] != EMPTY || colors[pawn] != (side ^ 1) ||
            pieces[pawn] != PAWN)
            return fail_quoting("en-passant field", passing.text, passing.length, "does not follow a double pawn step");
    }

    std::int32_t halfmove = 0, move_number;
    if (field_count >= 5 && (!read_whole_number(fields[4], &halfmove) || halfmove > HALFMOVE_LIMIT))
        return fail_quoting("half-move clock field", fields[4].text, fields[4].length,
                            "is not a whole number from 0 to 10000");
    if (field_count == 6 && !read_whole_number(fields[5], &move_number))
        return fail_quoting("move number field", fields[5].text, fields[5].length, "is not a whole number");

    // Step 3. A position a search may start from, as far as the board alone tells.
    if (const char *error = check_kings_and_pawns(colors, pieces)) return error;

    // Step 4. Set the position and rebuild what is kept of it, then ask the board's own attack test
    // whether the side not to move is in check: if so, the position before is put back whole (the
    // locals hold its board once exchanged).
    const KeptState kept_before = kept_state;
    const int side_before = side_to_move, opponent_before = opponent_side;
    std::uint64_t pieces_before[2][6];
    std::memcpy(pieces_before, piece_squares, sizeof pieces_before);
    exchange_boards(colors, pieces);
    side_to_move = side;
    opponent_side = side ^ 1;
    castle_rights = rights;
    ep_square = ep;
    halfmove_clock = halfmove;
    compute_position_key();
    if (in_check(side ^ 1)) {
        exchange_boards(colors, pieces);
        kept_state = kept_before;
        side_to_move = side_before;
        opponent_side = opponent_before;
        std::memcpy(piece_squares, pieces_before, sizeof pieces_before);
        return fail("position", "the side not to move is in check");
    }
    search_ply = 0;
    game_ply = 0;
    ply_first_move[0] = 0;
    return nullptr;
}

const char *position_to_fen() {
    int at = 0;
    for (int row = 0; row < 8; ++row) {
        int gap = 0;
        for (int column = 0; column < 8; ++column) {
            const int s = row * 8 + column;
            if (board_color[s] == EMPTY) {
                ++gap;
                continue;
            }
            if (gap != 0) fen_text[at++] = static_cast<char>('0' + gap);
            gap = 0;
            const char letter = piece_letters[board_piece[s]];
            fen_text[at++] = board_color[s] == WHITE ? letter : static_cast<char>(letter + 32);
        }
        if (gap != 0) fen_text[at++] = static_cast<char>('0' + gap);
        if (row != 7) fen_text[at++] = '/';
    }
    fen_text[at++] = ' ';
    fen_text[at++] = side_to_move == WHITE ? 'w' : 'b';
    fen_text[at++] = ' ';
    if (castle_rights == 0) fen_text[at++] = '-';
    for (const Castling &k : castlings)
        if (castle_rights & k.bit) fen_text[at++] = k.letter;
    fen_text[at++] = ' ';
    if (ep_square == NO_SQUARE) {
        fen_text[at++] = '-';
    } else {
        fen_text[at++] = static_cast<char>('a' + ep_square % 8);
        fen_text[at++] = static_cast<char>('0' + 8 - ep_square / 8);
    }
    fen_text[at++] = ' ';
    // The clock in decimal; any value an int holds fits the room left.
    char digits[12];
    int n = 0;
    unsigned clock = halfmove_clock < 0 ? 0u : static_cast<unsigned>(halfmove_clock);
    do {
        digits[n++] = static_cast<char>('0' + clock % 10);
        clock /= 10;
    } while (clock != 0);
    while (n > 0) fen_text[at++] = digits[--n];
    fen_text[at++] = ' ';
    fen_text[at++] = '1';
    fen_text[at] = '\0';
    return fen_text;
}
