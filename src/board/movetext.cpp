// Coordinate move text in both directions, and the square and piece letter readers every move
// text and the FEN reader use (the SAN half of board/movetext.h is san.cpp).
#include "board/movetext.h"

#include "board/position.h"

namespace {

char move_text[7];  // the longest text, e7e8=q, and its NUL

}  // namespace

int parse_square(const char *text) {
    if (!is_file_letter(text[0]) || !is_rank_digit(text[1])) return -1;
    return (text[0] - 'a') + 8 * (8 - (text[1] - '0'));
}

int piece_of_letter(char c) {
    for (int p = PAWN; p <= KING; ++p)
        if (piece_letters[p] == c) return p;
    return -1;
}

const char *format_move(Move m) {
    int from = move_from(m) & 63, to = move_to(m) & 63;  // squares are 0..63 in every generated move
    move_text[0] = static_cast<char>('a' + from % 8);
    move_text[1] = static_cast<char>('0' + 8 - from / 8);
    move_text[2] = static_cast<char>('a' + to % 8);
    move_text[3] = static_cast<char>('0' + 8 - to / 8);
    if (!(move_flags(m) & MOVE_PROMOTION)) {
        move_text[4] = '\0';
        return move_text;
    }
    char letter;
    switch (move_promotion(m)) {
    case KNIGHT: letter = 'n'; break;
    case BISHOP: letter = 'b'; break;
    case ROOK: letter = 'r'; break;
    default: letter = 'q'; break;
    }
    move_text[4] = '=';
    move_text[5] = letter;
    move_text[6] = '\0';
    return move_text;
}

std::int32_t parse_move_text(const char *text) {
    int from = parse_square(text);
    int to = from < 0 ? -1 : parse_square(text + 2);
    if (to < 0) return -1;
    for (int i = 0; i < ply_first_move[1]; ++i) {
        Move m = move_stack[i].move;
        if (move_from(m) != from || move_to(m) != to) continue;
        if (!(move_flags(m) & MOVE_PROMOTION)) return i;
        char c = text[4];
        if (c == '=') c = text[5];
        switch (c) {
        case 'N':
        case 'n': return i;
        case 'B':
        case 'b': return i + 1;
        case 'R':
        case 'r': return i + 2;
        default: return i + 3;
        }
    }
    return -1;
}
