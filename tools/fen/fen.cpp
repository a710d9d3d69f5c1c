// Setting the engine's position from FEN text.
#include "fen/fen.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "board/movegen.h"
#include "board/position.h"

namespace {

// Returns the square index of a coordinate like "e3", or -1.
int parse_square(const std::string &text) {
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
    // Squares run from a8 = 0 along each rank down to h1 = 63, so "e3" gives 4 + 8 * (8 - 3) = 44.
    return (text[0] - 'a') + 8 * (8 - (text[1] - '0'));
}

// Returns the piece code of a FEN letter (either case), or -1.
int piece_of_letter(char c) {
    const char *p = std::strchr("pnbrqk", std::tolower(static_cast<unsigned char>(c)));
    // The index in "pnbrqk" serves as the piece code, so the string's order must match the PAWN to
    // KING constants. strchr also finds the terminating zero, hence the test for '\0'.
    return (p != nullptr && c != '\0') ? static_cast<int>(p - "pnbrqk") : -1;
}

// Reads a whole non-negative decimal number; returns -1 when text is not one.
long parse_count(const std::string &text) {
    // Nine digits at most keep the value within even a 32-bit long, so std::stol cannot throw for
    // range.
    if (text.empty() || text.size() > 9) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    return std::stol(text);
}

}  // namespace

std::string set_position_from_fen(const std::string &fen) {
    std::istringstream in(fen);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    if (fields.size() < 4 || fields.size() > 6) return "a FEN has 4 to 6 fields separated by blanks";

    // The board is built in local arrays and reaches the globals only after the last check, so a
    // refused FEN leaves the old position intact.
    int colors[64], pieces[64];
    int square = 0, rank_count = 1, kings[2] = {0, 0};
    for (char c : fields[0]) {
        if (c == '/') {
            // The slash must come exactly at the rank's end: "7/" arrives with square 7 where 8 is
            // needed.
            if (square != 8 * rank_count) return "a rank does not hold exactly 8 squares";
            if (++rank_count > 8) return "the board has more than 8 ranks";
            continue;
        }
        if (c >= '1' && c <= '8') {
            for (int k = 0; k < c - '0'; ++k) {
                // Tested before each write, this stops a run from spilling into the next rank and
                // keeps square below 64, as rank_count never passes 8.
                if (square >= 8 * rank_count) return "a rank does not hold exactly 8 squares";
                colors[square] = EMPTY;
                pieces[square++] = EMPTY;
            }
            continue;
        }
        int piece = piece_of_letter(c);
        if (piece < 0) return std::string("unknown piece letter '") + c + "'";
        if (square >= 8 * rank_count) return "a rank does not hold exactly 8 squares";
        int color = std::isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK;
        if (piece == PAWN && (square < 8 || square >= 56)) return "a pawn stands on the first or last rank";
        if (piece == KING) ++kings[color];
        colors[square] = color;
        pieces[square++] = piece;
    }
    // The last rank has no slash after it, so its length is checked here.
    if (rank_count != 8 || square != 64) return "the board must have 8 ranks of 8 squares";
    if (kings[WHITE] != 1 || kings[BLACK] != 1) return "each side needs exactly one king";

    int side;
    if (fields[1] == "w")
        side = WHITE;
    else if (fields[1] == "b")
        side = BLACK;
    else
        return "the side to move must be w or b";

    int rights = 0;
    if (fields[2] != "-") {
        for (char c : fields[2]) {
            int bit = c == 'K' ? 1 : c == 'Q' ? 2 : c == 'k' ? 4 : c == 'q' ? 8 : 0;
            // A repeated letter finds its bit already set, so "KK" is refused.
            if (bit == 0 || (rights & bit)) return "castling rights must be - or a subset of KQkq";
            rights |= bit;
        }
    }
    // King and rook homes: e1 = 60, h1 = 63, a1 = 56, e8 = 4, h8 = 7, a8 = 0.
    struct {
        int bit, king, rook, color;
    } homes[4] = {{1, 60, 63, WHITE}, {2, 60, 56, WHITE}, {4, 4, 7, BLACK}, {8, 4, 0, BLACK}};
    for (auto &h : homes) {
        if (!(rights & h.bit)) continue;
        if (colors[h.king] != h.color || pieces[h.king] != KING || colors[h.rook] != h.color || pieces[h.rook] != ROOK)
            return "a castling right needs its king and rook on their starting squares";
    }

    int ep = NO_SQUARE;
    if (fields[3] != "-") {
        ep = parse_square(fields[3]);
        if (ep < 0) return "the en-passant square must be - or a square like e3";
        // The pawn that just made a double step stands in front of the square, its start square is empty.
        int pawn = side == WHITE ? ep + 8 : ep - 8, start = side == WHITE ? ep - 8 : ep + 8;
        // With White to move, "e6" is square 20 in row 2; Black's pawn must stand on 28 (e5) and
        // 12 (e7) must be empty. This test has to come first below, because on a wrong rank start
        // or pawn can fall outside the board: a8 would give start = -8.
        bool right_rank = side == WHITE ? ep / 8 == 2 : ep / 8 == 5;
        if (!right_rank || colors[ep] != EMPTY || colors[start] != EMPTY || colors[pawn] != (side ^ 1) ||
            pieces[pawn] != PAWN)
            return "the en-passant square does not follow a double pawn step";
    }
    long halfmove = 0;
    if (fields.size() >= 5) {
        halfmove = parse_count(fields[4]);
        if (halfmove < 0 || halfmove > 10000) return "the half-move clock must be a small whole number";
    }
    // The move number is only checked, not stored.
    if (fields.size() == 6 && parse_count(fields[5]) < 0) return "the move number must be a whole number";

    // Nothing can fail from here on, so the globals change together.
    for (int s = 0; s < 64; ++s) {
        board_color[s] = colors[s];
        board_piece[s] = pieces[s];
    }
    side_to_move = side;
    opponent_side = side ^ 1;
    castle_rights = rights;
    ep_square = ep;
    halfmove_clock = static_cast<int>(halfmove);
    search_ply = 0;
    game_ply = 0;
    ply_first_move[0] = 0;
    // The key function takes no arguments, so the board, side, rights and en-passant square must
    // be set before this call.
    compute_position_key();
    return "";
}

std::string position_to_fen() {
    std::string out;
    for (int row = 0; row < 8; ++row) {
        int gap = 0;
        for (int col = 0; col < 8; ++col) {
            int s = row * 8 + col;
            if (board_color[s] == EMPTY) {
                ++gap;
                continue;
            }
            // Pending empty squares are written before the piece that ends their run; a gap never
            // exceeds 8, so one digit is enough.
            if (gap) out += static_cast<char>('0' + gap);
            gap = 0;
            char letter = "PNBRQK"[board_piece[s]];
            out += board_color[s] == WHITE ? letter : static_cast<char>(std::tolower(letter));
        }
        if (gap) out += static_cast<char>('0' + gap);
        if (row != 7) out += '/';
    }
    out += side_to_move == WHITE ? " w " : " b ";
    std::string rights;
    if (castle_rights & 1) rights += 'K';
    if (castle_rights & 2) rights += 'Q';
    if (castle_rights & 4) rights += 'k';
    if (castle_rights & 8) rights += 'q';
    out += rights.empty() ? "-" : rights;
    out += ' ';
    if (ep_square == NO_SQUARE) {
        out += '-';
    } else {
        out += static_cast<char>('a' + ep_square % 8);
        // Reverses parse_square: 44 / 8 = 5 gives '3', and 44 % 8 = 4 gives 'e'.
        out += static_cast<char>('0' + 8 - ep_square / 8);
    }
    // The move number is written as 1 whatever the FEN that was read said.
    out += ' ' + std::to_string(halfmove_clock) + " 1";
    return out;
}
