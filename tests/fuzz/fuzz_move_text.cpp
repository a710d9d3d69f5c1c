// parse_move_text over arbitrary text in a position chosen by the input: the first byte says how
// many plies to play, one byte per ply picks a legal move, and the rest is the text.
// The answer is -1 or a root move whose squares the text's first four characters name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::install_racing_clock();
    fuzz::install_quiet_host();
    init_zobrist_keys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::size_t used = fuzz::play_game_from_bytes(data, size, 60);
    // Exactly the remaining bytes and a terminator, so that reading past the text shows.
    std::size_t n = size - used;
    char *text = static_cast<char *>(std::malloc(n + 1));
    std::memcpy(text, data + used, n);
    text[n] = '\0';

    std::int32_t index = parse_move_text(text);
    if (index != -1) {
        if (index < 0 || index >= ply_first_move[1]) std::abort();
        Move m = move_stack[index].move;
        int from = (text[0] - 'a') + 8 * (8 - (text[1] - '0'));
        int to = (text[2] - 'a') + 8 * (8 - (text[3] - '0'));
        if (move_from(m) != from || move_to(m) != to) std::abort();
        // The text of the move found reads back as the same move.
        const char *written = format_move(m);
        if (parse_move_text(written) != index) std::abort();
    }
    std::free(text);
    return 0;
}
