/*
 * Replaces the platform's tick source with file-level state that every clock user shares; install
 * clears the read count and any armed action, so on_read must follow it.
 */
#include "fake_clock.h"

#include "platform/platform.h"

namespace {
std::uint32_t current = 0;
std::uint32_t step_per_read = 0;
std::uint64_t read_count = 0;
std::uint64_t action_at = 0;
void (*pending_action)() = nullptr;

std::uint32_t tick() {
    ++read_count;
    if (pending_action != nullptr && read_count == action_at) {
        auto action = pending_action;
        // Disarmed before the call so the action can arm another; a time it sets is what this read
        // returns.
        pending_action = nullptr;
        action();
    }
    std::uint32_t t = current;
    current += step_per_read;
    return t;
}
}  // namespace

namespace fake_clock {

void install(std::uint32_t start, std::uint32_t step) {
    current = start;
    step_per_read = step;
    read_count = 0;
    pending_action = nullptr;
    platform_set_tick_source(&tick);
}

void uninstall() { platform_set_tick_source(nullptr); }

void set(std::uint32_t now) { current = now; }

std::uint32_t now() { return current; }

std::uint64_t reads() { return read_count; }

void on_read(std::uint64_t n, void (*action)()) {
    // After 3 reads, n = 2 fires on read 5.
    action_at = read_count + n;
    pending_action = action;
}

}  // namespace fake_clock
