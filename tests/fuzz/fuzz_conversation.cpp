// A whole conversation: the input's bytes are the host's input stream, read line by line as fgets
// reads it, through the console loop and, after an xboard line, the XBoard loop.
//
// Every search ends quickly: the clock advances by more than half the budget at each read, so a
// search stops at its second clock poll. A root with no legal move counts one node per depth, so
// the host also holds the depth limit to kMaxDepth before it hands over each line (a search
// always starts after a line is read).
//
// The host also checks, before it hands over each line and once the conversation ends, that the
// board and every kept set and key agree with a fresh computation: a command that leaves them
// wrong is caught at the line that did it, in every build, assertions on or off.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/makemove.h"
#include "board/position.h"
#include "frontend/loop_limits.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "pocketknight/engine_host.h"
#include "search/driver.h"

namespace {

constexpr std::int32_t kMaxDepth = 40;

struct Input {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t position;
};

std::int32_t read_line(void *context, char *buffer, std::int32_t capacity) {
    auto *input = static_cast<Input *>(context);
    if (!position_ok()) std::abort();
    if (loop_limits.depth > kMaxDepth) loop_limits.depth = kMaxDepth;
    if (input->position >= input->size) return 0;
    std::int32_t n = 0;  // as fgets: at most capacity - 1 bytes, ending after a newline
    while (n < capacity - 1 && input->position < input->size) {
        char c = static_cast<char>(input->data[input->position++]);
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::install_racing_clock();
    static const char book[] =
        "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6\n"
        "e2e4 c7c5 g1f3 d7d6\n"
        "d2d4 d7d5 c2c4 e7e6 b1c3\n"
        "d2d4 g8f6 c2c4 g7g6\n";
    fuzz::write_book(reinterpret_cast<const std::uint8_t *>(book), sizeof book - 1);
    platform_set_executable_directory(fuzz::scratch_directory().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input input{data, size, 0};
    EngineHost host{};
    host.host_context = &input;
    host.read_line = &read_line;
    host.print_formatted = &fuzz::print_maybe_echoed;
    if (Run(&host) != 0) std::abort();
    // Whatever the conversation did, the game state it leaves is sound.
    fuzz::check_game_state_sound();
    return 0;
}
