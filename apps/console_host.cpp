// The console host: connects standard input and output to the engine library.
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>

#include "console_options.h"
#include "pocketknight/engine_host.h"

namespace {

// Reads one line from standard input as fgets does; returns 0 at the end of input.
int32_t read_line(void *, char *buffer, int32_t capacity) {
    std::fflush(stdout);  // the other end may be waiting for our last reply
    return std::fgets(buffer, capacity, stdin) != nullptr ? 1 : 0;
}

// Writes formatted output to standard output (line-buffered: every line end reaches the pipe at once).
int32_t print_formatted(void *, const char *format, va_list args) { return std::vfprintf(stdout, format, args); }

const char *const USAGE =
    "Usage: pocketknight [--help | --version]\n"
    "\n"
    "A compact chess engine. Type moves (e2e4) and commands (help lists them), one a line;\n"
    "it shows no prompt. An XBoard-style interface starts it itself:\n"
    "  xboard -fcp pocketknight                  when it is on the PATH\n"
    "  xboard -fcp /full/path/to/pocketknight    anywhere else\n"
    "The opening book is read from book.txt beside the program (links followed).\n";

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) return answer_console_options(argc, argv, USAGE);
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
