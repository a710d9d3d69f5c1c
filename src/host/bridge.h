// The host record the engine is talking to, and the one output path.
#pragma once

#include <cstdint>

#include "pocketknight/engine_host.h"

extern EngineHost *active_host;

// Sends printf-style output to the host's print callback; returns the callback's result.
std::int32_t engine_print(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Asks the host for one line into buffer (256 bytes, capacity 255 passed); returns 0 at the end of input.
std::int32_t engine_read_line(char *buffer);
