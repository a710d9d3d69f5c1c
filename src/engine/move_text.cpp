// The engine API's move text: one reader and one writer, each taking a notation.
#include <cstring>

#include "board/gameend.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "pocketknight/engine.h"

namespace {

// Returns the root move that coordinate text names, or 0.
Move parse_coordinates(const char *text) {
    std::int32_t index = parse_move_text(text);
    return index < 0 ? 0 : move_stack[index].move;
}

}  // namespace

// The shared library's loops read and write coordinates only; its build of this file
// (POCKETKNIGHT_LOOPS_ONLY) leaves the other notations out, to keep within its 64 KiB.
#if POCKETKNIGHT_LOOPS_ONLY

EngineMove engine_parse_move(const char *text, int notation) {
    return notation == ENGINE_TEXT_COORDINATES ? parse_coordinates(text) : 0;
}

const char *engine_move_text(EngineMove m, int) { return format_move(m); }

#else

namespace {

char uci_text[6];  // the longest UCI move, e7e8q, and its NUL

// Returns the root move that UCI text names exactly (a promotion names its piece), or 0.
Move parse_uci(const char *text) {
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

// Returns the legal move that SAN text names, or 0.
Move parse_san_text(const char *text) {
    int why;
    return parse_san(text, static_cast<int>(std::strlen(text)), &why);
}

// Returns 1 when text is a whole coordinate move: squares, then at most a promotion letter, with
// or without '='.
bool is_plain_coordinates(const char *text) {
    std::size_t length = std::strlen(text);
    return length == 4 || (length == 5 && std::strchr("nbrqNBRQ", text[4]) != nullptr) ||
           (length == 6 && text[4] == '=' && std::strchr("nbrqNBRQ", text[5]) != nullptr);
}

// Returns the UCI text of m: its coordinates without the '=' of a promotion.
const char *format_uci(Move m) {
    int n = 0;
    for (const char *c = format_move(m); *c != '\0'; ++c)
        if (*c != '=') uci_text[n++] = *c;
    uci_text[n] = '\0';
    return uci_text;
}

}  // namespace

EngineMove engine_parse_move(const char *text, int notation) {
    switch (notation) {
    case ENGINE_TEXT_COORDINATES: return parse_coordinates(text);
    case ENGINE_TEXT_UCI: return parse_uci(text);
    case ENGINE_TEXT_SAN: return parse_san_text(text);
    default: {
        Move m = parse_coordinates(text);
        if (m != 0 && is_plain_coordinates(text) && is_legal_move(m)) return m;
        return parse_san_text(text);
    }
    }
}

const char *engine_move_text(EngineMove m, int notation) {
    switch (notation) {
    case ENGINE_TEXT_UCI: return format_uci(m);
    case ENGINE_TEXT_SAN: return format_san(m);
    default: return format_move(m);
    }
}

#endif
