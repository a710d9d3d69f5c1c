// The console host: connects standard input and output to the engine library.
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "pocketknight/engine_host.h"

namespace {

// Reads one line from standard input as fgets does; returns 0 at the end of input.
int32_t read_line(void *, char *buffer, int32_t capacity) {
    std::fflush(stdout);  // the other end may be waiting for our last reply
    return std::fgets(buffer, capacity, stdin) != nullptr ? 1 : 0;
}

// Writes formatted output to standard output (line-buffered: every line end reaches the pipe at once).
int32_t print_formatted(void *, const char *format, va_list args) { return std::vfprintf(stdout, format, args); }

void print_usage() {
    std::printf(
        "Usage: pocketknight [--help | --version]\n"
        "\n"
        "A compact chess engine. Type moves (e2e4) and commands (help) at its prompt,\n"
        "or let an XBoard-style interface start it: xboard -fcp pocketknight\n"
        "The opening book is read from book.txt beside this program.\n");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("pocketknight %s\n", POCKETKNIGHT_VERSION);
            return 0;
        }
        print_usage();
        return std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ? 0 : 2;
    }
    // XBoard-style interfaces interrupt engines of protocol version 1 with SIGINT.
    if (!isatty(STDIN_FILENO)) std::signal(SIGINT, SIG_IGN);
    // A GUI on the other end of a pipe waits for each reply: flush at every line end, whatever
    // piece of output it arrives in.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    EngineHost host{};
    host.read_line = read_line;
    host.print_formatted = print_formatted;
    return Run(&host);
}
