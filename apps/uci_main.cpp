// pocketknight-uci: the engine speaking UCI on standard input and output.
//
// A thread of its own reads the input, so that isready, stop and ponderhit are answered while
// the engine searches; the engine itself runs on the main thread, one queued line at a time.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "pocketknight/engine_host.h"
#include "port.h"
#include "uci.h"
#include "uci_threads.h"

namespace {

// A longer line is cut here: far more than a position with a whole game's moves needs.
constexpr std::size_t LINE_LIMIT = std::size_t{1} << 20;
// How long quit waits for the input reader to see the end of its input.
constexpr int QUIT_WAIT_MS = 200;

// The queue between the threads, under the queue lock. Never destroyed: the reader may still be
// waiting for input when the program ends.
std::deque<std::string> &lines = *new std::deque<std::string>;

// Prints one piece of the engine's output and sends it on at once.
std::int32_t print_formatted(void *, const char *format, va_list args) {
    Hold hold(Guarded::output);
    int n = std::vfprintf(stdout, format, args);
    std::fflush(stdout);
    return n;
}

// Reads one line of standard input into line, without its line end; returns false at the end of input.
// A line is everything up to the newline, NUL bytes included: a NUL cuts what the engine reads of
// the line (it takes C strings), never the line from the next.
bool read_line(std::string &line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(stdin)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < LINE_LIMIT) line.push_back(static_cast<char>(c));
    }
    while (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// The input reader: answers what must be answered during a search, queues the rest; at the end
// of input it stops any search and queues quit.
void read_input() {
    std::string line;
    for (;;) {
        bool more = read_line(line);
        if (!more) line = "quit";
        {
            Hold hold(Guarded::queue);
            if (uci_accept(line.c_str()) == UCI_QUEUED) lines.push_back(line);
        }
        announce_queue_change();
        if (!more) return;
    }
}

// Holds the engine's thread until the open-ended search that has ended may give its move.
void wait_for_release() {
    Hold hold(Guarded::queue);
    while (uci_search_released() == 0) wait_for_queue_change();
}

}  // namespace

int main() {
    prepare_standard_streams();
    EngineHost host{};
    host.print_formatted = &print_formatted;
    active_host = &host;
    uci_wait_hook = &wait_for_release;
    uci_begin();

    if (!start_detached_thread(read_input)) {
        std::fputs("pocketknight-uci: cannot start the input reader\n", stderr);
        return 1;
    }
    for (;;) {
        std::string line;
        {
            Hold hold(Guarded::queue);
            while (lines.empty()) wait_for_queue_change();
            line = std::move(lines.front());
            lines.pop_front();
        }
        if (!uci_execute(line.c_str())) break;
    }
    std::fflush(stdout);
    // A client that closes the pipe after quit ends the reader at once; one that keeps it open
    // leaves the reader blocked, and the program ends after a short wait without it.
    wait_for_detached_thread(QUIT_WAIT_MS);
    // End without running destructors: the reader may still be blocked in its read.
    std::_Exit(0);
}
