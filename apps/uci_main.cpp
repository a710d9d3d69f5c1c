// pocketknight-uci: the engine speaking UCI on standard input and output.
//
// A thread of its own reads the input, so that isready, stop and ponderhit are answered while
// the engine searches; the engine itself runs on the main thread, one queued line at a time.
#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "frontend/uci.h"
#include "host/port.h"
#include "pocketknight/engine_host.h"

namespace {

// A longer line is cut here: far more than a position with a whole game's moves needs.
constexpr std::size_t LINE_LIMIT = std::size_t{1} << 20;

// The queue between the threads. These objects are never destroyed: the reader may still be
// waiting for input when the program ends.
struct Shared {
    std::mutex queue_lock;  // the queue, and every call of uci_accept
    std::condition_variable changed;
    std::deque<std::string> lines;
    std::mutex output_lock;  // one printed piece at a time
};
Shared &shared = *new Shared;

// Prints one piece of the engine's output and sends it on at once.
std::int32_t print_formatted(void *, const char *format, va_list args) {
    std::lock_guard<std::mutex> hold(shared.output_lock);
    int n = std::vfprintf(stdout, format, args);
    std::fflush(stdout);
    return n;
}

// Reads one line of standard input into line, without its line end; returns false at the end of input.
bool read_line(std::string &line) {
    line.clear();
    char chunk[4096];
    bool any = false;
    while (std::fgets(chunk, sizeof chunk, stdin) != nullptr) {
        any = true;
        std::size_t n = std::char_traits<char>::length(chunk);
        bool ends = n > 0 && chunk[n - 1] == '\n';
        if (line.size() < LINE_LIMIT) line.append(chunk, std::min(n, LINE_LIMIT - line.size()));
        if (ends) break;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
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
            std::lock_guard<std::mutex> hold(shared.queue_lock);
            if (uci_accept(line.c_str()) == UCI_QUEUED) shared.lines.push_back(line);
        }
        shared.changed.notify_all();
        if (!more) return;
    }
}

// Holds the engine's thread until the open-ended search that has ended may give its move.
void wait_for_release() {
    std::unique_lock<std::mutex> hold(shared.queue_lock);
    shared.changed.wait(hold, [] { return uci_search_released() != 0; });
}

}  // namespace

int main() {
    EngineHost host{};
    host.print_formatted = &print_formatted;
    active_host = &host;
    uci_wait_hook = &wait_for_release;
    uci_begin();

    std::thread(read_input).detach();
    for (;;) {
        std::string line;
        {
            std::unique_lock<std::mutex> hold(shared.queue_lock);
            shared.changed.wait(hold, [] { return !shared.lines.empty(); });
            line = std::move(shared.lines.front());
            shared.lines.pop_front();
        }
        if (!uci_execute(line.c_str())) break;
    }
    std::fflush(stdout);
    // The reader may be blocked in fgets: end without waiting for it or running destructors.
    std::_Exit(0);
}
