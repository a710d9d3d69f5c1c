// The book probe over an arbitrary book file and an arbitrary game: the first byte says how many
// plies to play, one byte per ply picks a legal move, and the remaining bytes are book.txt.
// A probe must answer -1 or a legal move of the root list, and leave the game as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "fuzz_support.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::install_racing_clock();
    fuzz::install_quiet_host();
    platform_set_executable_directory(fuzz::scratch_directory().c_str());
    init_zobrist_keys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::size_t used = fuzz::play_game_from_bytes(data, size, BOOK_PLY_LIMIT + 2);
    fuzz::write_book(data + used, size - used);
    book_open();

    const std::uint32_t key = position_key;
    const int ply = game_ply;
    const int root_size = ply_first_move[1];
    for (int probe = 0; probe < 3; ++probe) {
        std::int32_t m = book_choose_move();
        if (game_ply != ply || position_key != key || search_ply != 0 || ply_first_move[1] != root_size) std::abort();
        if (m == -1) continue;
        if (ply > BOOK_PLY_LIMIT) std::abort();
        bool in_root_list = false;
        for (int i = 0; i < root_size; ++i) in_root_list |= move_stack[i].move == static_cast<Move>(m);
        if (!in_root_list || !make_move(static_cast<Move>(m))) std::abort();
        unmake_move();
    }
    fuzz::check_root_list_is_fresh();
    book_close();
    return 0;
}
