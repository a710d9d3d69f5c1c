// A millisecond tick the test controls, installed into the platform layer.
#pragma once

#include <cstdint>

namespace fake_clock {

// Installs the fake tick at `start`; every read then adds `step` (0 keeps it still).
void install(std::uint32_t start = 1000, std::uint32_t step = 0);

// Restores the system clock.
void uninstall();

// Sets the current fake time.
void set(std::uint32_t now);

// Returns the current fake time without advancing it.
std::uint32_t now();

// Returns how many times the engine has read the fake tick.
std::uint64_t reads();

// Runs `action` on the n-th read (1-based) from now on, e.g. to jump the time forward.
void on_read(std::uint64_t n, void (*action)());

}  // namespace fake_clock

// Installs a fake clock for the lifetime of a test and restores the real one afterwards.
struct FakeClockScope {
    explicit FakeClockScope(std::uint32_t start = 1000, std::uint32_t step = 0) { fake_clock::install(start, step); }
    ~FakeClockScope() { fake_clock::uninstall(); }
};
