// The book builder's PGN reader over arbitrary text. Every game it reports as sound must replay
// move by move through the engine's own move text and rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "fuzz_support.h"
#include "pgn.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::install_racing_clock();
    fuzz::install_quiet_host();
    init_zobrist_keys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    int seen = 0;
    int count = read_pgn_games(text, [&seen](const PgnGame &game) {
        ++seen;
        if (!game.error.empty()) return;
        reset_position();
        search_ply = 0;
        generate_moves();
        for (const std::string &move : game.moves) {
            std::int32_t index = parse_move_text(move.c_str());
            if (index < 0 || std::string_view(format_move(move_stack[index].move)) != move) std::abort();
            if (!make_move(move_stack[index].move)) std::abort();
            search_ply = 0;
            generate_moves();
        }
    });
    if (count != seen) std::abort();
    return 0;
}
