// The host record the engine was given and its input and output paths.
#include "port.h"

#include <cstdarg>

EngineHost *active_host = nullptr;

std::int32_t engine_print(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::int32_t result = active_host->print_formatted(active_host->host_context, format, args);
    va_end(args);
    return result;
}

std::int32_t engine_read_line(char *buffer) {
    return active_host->read_line(active_host->host_context, buffer, LINE_CAPACITY - 1);
}
