// A FEN of the board field alone, as other tools accept it, completed and read. It is a file of its
// own because only some front ends take such text: a program that does not links none of it.
#include "board/fen.h"

#include "board/position.h"
#include "platform/platform.h"

const char *set_position_from_fen_or_placement(const char *fen, int *completed) {
    *completed = 0;
    const char *start = skip_blanks(fen), *end = word_end(start), *rest = skip_blanks(end);
    // Anything else than one field, or one longer than any board, is read as a whole FEN.
    constexpr int ROOM = FEN_CAPACITY - 16;  // the board, then " w KQkq - 0 1" and the NUL
    if (start == end || *rest != '\0' || end - start > ROOM) return set_position_from_fen(fen);

    // Step 1. The board with White to move and no rights: the reader judges it.
    char text[FEN_CAPACITY];
    int at = 0;
    for (const char *c = start; c < end; ++c) text[at++] = *c;
    const int side_at = at;
    for (const char *c = " w - - 0 1"; *c != '\0'; ++c) text[at++] = *c;
    text[at] = '\0';
    if (const char *error = set_position_from_fen(text)) return error;

    // Step 2. Every right the board allows, read again with them (which cannot fail now).
    at = side_at;
    for (const char *c = " w "; *c != '\0'; ++c) text[at++] = *c;
    const int rights_at = at;
    for (const Castling &k : castlings)
        if (stands_at_home(k, board_color, board_piece)) text[at++] = k.letter;
    if (at == rights_at) text[at++] = '-';
    for (const char *c = " - 0 1"; *c != '\0'; ++c) text[at++] = *c;
    text[at] = '\0';
    const char *error = set_position_from_fen(text);
    *completed = error == nullptr;
    return error;
}
