// A UCI conversation: the input's bytes are its lines, each taken as the input reader would take
// it (uci_take_line), on one thread.
//
// Every search ends quickly: the tick the engine reads advances a second at every read, and every
// 16th read brings a stop (and a ponderhit), as the reader would pass them on during a search; so
// an open-ended search (go infinite, go ponder, a huge depth) ends within 16 clock polls. Lines
// that set BookFile are left out: a path to a device that never ends (/dev/zero) would make a book
// probe read for ever, which is the user's choice and not the protocol's fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/makemove.h"
#include "board/position.h"
#include "frontend/uci.h"
#include "fuzz_support.h"
#include "host/port.h"
#include "platform/platform.h"

namespace {

std::uint32_t reads = 0;

std::uint32_t stopping_tick() {
    ++reads;
    if (reads % 16 == 0) {
        uci_accept("ponderhit");
        uci_accept("stop");
    }
    return reads * 1000u;
}

EngineHost host{};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    host.print_formatted = &fuzz::print_maybe_echoed;
    static const char book[] =
        "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6\n"
        "e2e4 c7c5 g1f3 d7d6\n"
        "d2d4 d7d5 c2c4 e7e6 b1c3\n";
    fuzz::write_book(reinterpret_cast<const std::uint8_t *>(book), sizeof book - 1);
    platform_set_executable_directory(fuzz::scratch_directory().c_str());
    platform_set_tick_source(&stopping_tick);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    active_host = &host;
    uci_begin();
    std::string text(reinterpret_cast<const char *>(data), size);
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.find("BookFile") != std::string::npos) continue;
        if (!uci_take_line(line.c_str())) break;
    }
    uci_take_line("quit");
    // Whatever the conversation did, the game state it leaves is sound.
    fuzz::check_game_state_sound();
    return 0;
}
