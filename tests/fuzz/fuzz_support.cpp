/*
 * Gives the fuzz targets a controlled setting for the engine: a clock driven by its own reads,
 * hosts without input, a temporary book directory and games decoded from input bytes. The
 * installers hand the engine pointers to functions and to a host record kept here, so these have
 * static lifetime. The clock and the scratch directory carry over from one input to the next,
 * while play_game_from_bytes resets the position first.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "host/port.h"
#include "platform/platform.h"
#include "search/driver.h"

namespace fuzz {
namespace {

std::uint32_t clock_now = 1;

std::uint32_t racing_tick() {
    std::uint32_t t = clock_now;
    std::uint32_t budget =
        search_state.request.time_ms > 0 ? static_cast<std::uint32_t>(search_state.request.time_ms) : 0u;
    // Two reads add more than the whole budget: with 1000 ms each adds 501, so 1002 after two. The
    // + 1 keeps the clock moving when the budget is 0.
    clock_now += budget / 2 + 1;
    return t;
}

std::int32_t quiet_print(void *, const char *format, va_list args) {
    char text[512];
    return std::vsnprintf(text, sizeof text, format, args);
}

std::int32_t no_input(void *, char *, std::int32_t) { return 0; }

EngineHost quiet_host{};

}  // namespace

std::int32_t print_maybe_echoed(void *, const char *format, va_list args) {
    static const bool echo = std::getenv("POCKETKNIGHT_FUZZ_ECHO") != nullptr;
    char text[1024];
    std::int32_t n = std::vsnprintf(text, sizeof text, format, args);
    if (echo) std::fputs(text, stdout);
    return n;
}

void check_game_state_sound() {
    if (game_ply < 0 || game_ply >= GAME_HISTORY_CAPACITY || search_ply != 0 || !position_ok()) std::abort();
}

void install_quiet_host() {
    quiet_host.read_line = &no_input;
    quiet_host.print_formatted = &quiet_print;
    active_host = &quiet_host;
}

void install_racing_clock() { platform_set_tick_source(&racing_tick); }

const std::string &scratch_directory() {
    // Its path also in plain characters, for its removal at exit, after the string is gone.
    static char path[] = "/tmp/pocketknight-fuzz-XXXXXX";
    // Runs once, on the first call; mkdtemp replaces the X's in path itself, which the captureless
    // exit handler can still read.
    static const std::string directory = [] {
        if (mkdtemp(path) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        });
        return std::string(path) + "/";
    }();
    return directory;
}

void write_book(const std::uint8_t *data, std::size_t size) {
    std::string path = scratch_directory() + "book.txt";
    // Mode "wb" empties the previous input's book, so size 0 leaves an empty file.
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

std::size_t play_game_from_bytes(const std::uint8_t *data, std::size_t size, int max_plies) {
    reset_position();
    search_ply = 0;
    generate_moves();
    if (size == 0) return 0;
    // With max_plies 60, a first byte of 200 asks for 200 % 61 = 17 plies; fewer are played if the
    // bytes or legal moves run out.
    int plies = data[0] % (max_plies + 1);
    std::size_t used = 1;
    for (int ply = 0; ply < plies && used < size; ++ply) {
        Move legal[256];
        int count = 0;
        for (int i = 0; i < ply_first_move[1]; ++i) {
            // Generated moves may still be illegal; make_move tells by its result, and only a move
            // that was made is taken back.
            if (make_move(move_stack[i].move)) {
                unmake_move();
                legal[count++] = move_stack[i].move;
            }
        }
        // Also keeps the remainder below from dividing by zero.
        if (count == 0) break;
        make_move(legal[data[used++] % count]);
        // Back to ply 0, so that the new list is again the root list.
        search_ply = 0;
        generate_moves();
    }
    return used;
}

void check_root_list_is_fresh() {
    ScoredMove saved[256];
    int n = ply_first_move[1];
    if (n > 256) std::abort();
    // generate_moves overwrites move_stack, hence the copy. Only moves and their order are
    // compared, not scores.
    std::memcpy(saved, move_stack, sizeof(ScoredMove) * static_cast<std::size_t>(n));
    int saved_ply = search_ply;
    search_ply = 0;
    generate_moves();
    search_ply = saved_ply;
    if (ply_first_move[1] != n) std::abort();
    for (int i = 0; i < n; ++i)
        if (saved[i].move != move_stack[i].move) std::abort();
}

}  // namespace fuzz
