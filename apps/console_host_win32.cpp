// The console host on Windows: loads pocketknight.dll, finds Run by name as
// the handheld's host does, and connects standard input and output to it.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "console_options.h"
#include "pocketknight/engine_host.h"

// The handheld's host lays the record out in 32-bit words; a 32-bit build checks it here.
static_assert(sizeof(void *) != 4 ||
                  (offsetof(EngineHost, host_context) == 4 && offsetof(EngineHost, read_line) == 12 &&
                   offsetof(EngineHost, print_formatted) == 24),
              "EngineHost must keep its 32-bit layout");

namespace {

using RunFunction = int32_t (*)(EngineHost *);

// Reads one line from standard input as fgets does; returns 0 at the end of input.
int32_t read_line(void *, char *buffer, int32_t capacity) {
    std::fflush(stdout);  // the other end may be waiting for our last reply
    return std::fgets(buffer, capacity, stdin) != nullptr ? 1 : 0;
}

// Writes formatted output to standard output, flushing at every line end.
int32_t print_formatted(void *, const char *format, va_list args) {
    // The engine prints short pieces; a longer one is written straight through and flushed.
    char text[1024];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    if (n < 0) return n;
    if (static_cast<std::size_t>(n) >= sizeof text) {
        n = std::vfprintf(stdout, format, args);
        std::fflush(stdout);
        return n;
    }
    std::fputs(text, stdout);
    if (std::strchr(text, '\n') != nullptr) std::fflush(stdout);
    return n;
}

const char *const USAGE =
    "Usage: pocketknight [--help | --version]\n"
    "\n"
    "A compact chess engine. Type moves (e2e4) and commands (help lists them), one a line;\n"
    "it shows no prompt. An XBoard-style interface starts it itself: winboard -fcp pocketknight.exe\n"
    "The engine is pocketknight.dll, and the opening book is book.txt, both beside this program.\n";

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) return answer_console_options(argc, argv, USAGE);
    // The program's own directory comes first in the search for the library.
    HMODULE engine = LoadLibraryW(L"pocketknight.dll");
    if (engine == nullptr) {
        std::fprintf(stderr, "pocketknight: cannot load pocketknight.dll (error %lu)\n", GetLastError());
        return 1;
    }
    // GetProcAddress returns a generic function pointer; void (*)() converts to the real type without a warning.
    auto run = reinterpret_cast<RunFunction>(reinterpret_cast<void (*)()>(GetProcAddress(engine, "Run")));
    if (run == nullptr) {
        std::fprintf(stderr, "pocketknight: pocketknight.dll has no Run (error %lu)\n", GetLastError());
        FreeLibrary(engine);
        return 1;
    }
    EngineHost host{};
    host.read_line = read_line;
    host.print_formatted = print_formatted;
    int32_t result = run(&host);
    FreeLibrary(engine);
    return result;
}
