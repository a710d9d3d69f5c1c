// The move notations besides coordinates: UCI text and SAN, read and written. The shared
// library's loops use none of them, and its build leaves this file out.
#include <cstring>

#include "board/gameend.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "engine/engine.h"

namespace {

char uci_text[6];  // the longest UCI move, e7e8q, and its NUL

// Returns 1 when text is a whole coordinate move: squares, then at most a promotion letter, with
// or without '='.
bool is_plain_coordinates(const char *text) {
    std::size_t length = std::strlen(text);
    return length == 4 || (length == 5 && std::strchr("nbrqNBRQ", text[4]) != nullptr) ||
           (length == 6 && text[4] == '=' && std::strchr("nbrqNBRQ", text[5]) != nullptr);
}

}  // namespace

Move engine_parse_uci(const char *text) {
    std::size_t length = std::strlen(text);
    if (length != 4 && length != 5) return 0;
    int from = parse_square(text), to = parse_square(text + 2);
    if (from < 0 || to < 0) return 0;
    char promotion = length == 5 ? text[4] : '\0';
    if (promotion >= 'A' && promotion <= 'Z') promotion = static_cast<char>(promotion + 32);
    for (int i = 0; i < ply_first_move[1]; ++i) {
        Move m = move_stack[i].move;
        if (move_from(m) != from || move_to(m) != to) continue;
        if (!(move_flags(m) & MOVE_PROMOTION)) return length == 4 ? m : 0;
        if (length == 5 && "pnbrqk"[move_promotion(m) % 6] == promotion) return m;
    }
    return 0;
}

Move engine_parse_san(const char *text) {
    int why;
    return parse_san(text, static_cast<int>(std::strlen(text)), &why);
}

Move engine_parse_any(const char *text) {
    Move m = engine_parse_coordinates(text);
    if (m != 0 && is_plain_coordinates(text) && is_legal_move(m)) return m;
    return engine_parse_san(text);
}

const char *engine_uci_text(Move m) {
    int n = 0;
    for (const char *c = format_move(m); *c != '\0'; ++c)
        if (*c != '=') uci_text[n++] = *c;
    uci_text[n] = '\0';
    return uci_text;
}

const char *engine_san_text(Move m) { return format_san(m); }
