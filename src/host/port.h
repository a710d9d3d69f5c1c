// The host the engine is talking to: its record, the one output path and the one input path.
#pragma once

#include <cstdint>

#include "pocketknight/engine_host.h"

// The longest input line and its NUL.
constexpr int LINE_CAPACITY = 256;

extern EngineHost *active_host;

// Sends printf-style output to the host's print callback; returns the callback's result.
std::int32_t engine_print(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Asks the host for one line into buffer (LINE_CAPACITY bytes, capacity 255 passed); returns 0 at the end of input.
std::int32_t engine_read_line(char *buffer);
