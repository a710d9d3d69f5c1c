// Standard algebraic notation in both directions, for the front ends that show or read it (the
// page, the book builder): the shared library's own loops use coordinates only and leave it out.
#include "board/gameend.h"
#include "board/makemove.h"
#include "board/movetext.h"
#include "board/position.h"

namespace {

char san_text[SAN_CAPACITY];  // the SAN format_san writes

// Returns the promotion piece that c names (upper case, or lower case after '='), or -1.
int promotion_of_letter(char c, bool after_equals) {
    if (after_equals && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    int piece = piece_of_letter(c);
    return piece == PAWN || piece == KING ? -1 : piece;
}

}  // namespace

const char *format_san(Move m) {
    int from = move_from(m), to = move_to(m), flags = move_flags(m);
    int piece = board_piece[from];
    int n = 0;
    if (flags & MOVE_CASTLE) {
        const char *text = castling_to(to) % 2 == KING_WING ? "O-O" : "O-O-O";
        while (*text != '\0') san_text[n++] = *text++;
    } else {
        bool capture = (flags & (MOVE_CAPTURE | MOVE_EN_PASSANT)) != 0;
        if (piece == PAWN) {
            if (capture) san_text[n++] = static_cast<char>('a' + from % 8);
        } else {
            san_text[n++] = piece_letters[piece];
            // Another legal move of the same kind of piece to the same square calls for its file,
            // its rank, or both.
            bool rival = false, same_file = false, same_rank = false;
            for (int j = 0; j < ply_first_move[1]; ++j) {
                Move other = move_stack[j].move;
                int other_from = move_from(other);
                if (move_to(other) != to || other_from == from || board_piece[other_from] != piece) continue;
                if (!is_legal_move(other)) continue;
                rival = true;
                if (other_from % 8 == from % 8) same_file = true;
                if (other_from / 8 == from / 8) same_rank = true;
            }
            if (rival && (!same_file || same_rank)) san_text[n++] = static_cast<char>('a' + from % 8);
            if (rival && same_file) san_text[n++] = static_cast<char>('0' + 8 - from / 8);
        }
        if (capture) san_text[n++] = 'x';
        san_text[n++] = static_cast<char>('a' + to % 8);
        san_text[n++] = static_cast<char>('0' + 8 - to / 8);
        if (flags & MOVE_PROMOTION) {
            san_text[n++] = '=';
            san_text[n++] = piece_letters[move_promotion(m)];
        }
    }
    // Check and mate, found by playing the move and listing the replies.
    if (make_move(m)) {
        if (in_check(side_to_move)) {
            generate_moves();
            san_text[n++] = first_legal_move() != 0 ? '+' : '#';
        }
        unmake_move();
    }
    san_text[n] = '\0';
    return san_text;
}

Move parse_san(const char *text, int length, int *why) {
    const char *s = text;
    int n = length;
    while (n > 0 && (s[n - 1] == '+' || s[n - 1] == '#' || s[n - 1] == '!' || s[n - 1] == '?')) --n;

    // Step 1. Castling, or piece, origin hints, target square and promotion.
    auto is = [&](const char *word) {
        int i = 0;
        for (; i < n && word[i] != '\0'; ++i)
            if (s[i] != word[i]) return false;
        return i == n && word[i] == '\0';
    };
    int castle_wing = -1;
    if (is("O-O") || is("0-0")) castle_wing = KING_WING;
    if (is("O-O-O") || is("0-0-0")) castle_wing = QUEEN_WING;
    int piece = PAWN, promotion = -1, from_file = -1, from_row = -1, target = -1;
    if (castle_wing < 0) {
        if (n > 0 && piece_of_letter(s[0]) > PAWN) {  // SAN names no pawn
            piece = piece_of_letter(s[0]);
            ++s;
            --n;
        }
        if (piece == PAWN && n >= 3) {
            bool after_equals = s[n - 2] == '=';
            promotion = promotion_of_letter(s[n - 1], after_equals);
            if (promotion >= 0) n -= after_equals ? 2 : 1;
        }
        target = n < 2 ? -1 : parse_square(s + n - 2);
        if (target < 0) {
            *why = SAN_UNREADABLE;
            return 0;
        }
        n -= 2;
        if (n > 0 && (s[n - 1] == 'x' || s[n - 1] == ':')) --n;
        if (n > 0 && is_file_letter(s[0])) {
            from_file = s[0] - 'a';
            ++s;
            --n;
        }
        if (n > 0 && is_rank_digit(s[0])) {
            from_row = 8 - (s[0] - '0');
            ++s;
            --n;
        }
        if (n > 0) {
            *why = SAN_UNREADABLE;
            return 0;
        }
    }

    // Step 2. The legal moves of the root list that fit the description.
    Move match = 0;
    int matches = 0;
    for (int k = 0; k < ply_first_move[1]; ++k) {
        Move m = move_stack[k].move;
        int from = move_from(m), to = move_to(m), flags = move_flags(m);
        if (castle_wing >= 0) {
            if (!(flags & MOVE_CASTLE) || castling_to(to) % 2 != castle_wing) continue;
        } else {
            if ((flags & MOVE_CASTLE) || to != target || board_piece[from] != piece) continue;
            if (from_file >= 0 && from % 8 != from_file) continue;
            if (from_row >= 0 && from / 8 != from_row) continue;
            if (piece == PAWN && from_file < 0 && from % 8 != to % 8) continue;  // a pawn capture names its file
            bool promotes = (flags & MOVE_PROMOTION) != 0;
            if (promotes != (promotion >= 0) || (promotes && move_promotion(m) != promotion)) continue;
        }
        if (!is_legal_move(m)) continue;
        match = m;
        ++matches;
    }
    if (matches == 1) return match;
    *why = matches == 0 ? SAN_ILLEGAL : SAN_AMBIGUOUS;
    return 0;
}
