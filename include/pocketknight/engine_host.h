/* pocketknight: the interface between a host program and the engine library.
 *
 * The host fills an EngineHost record and calls Run with it. The engine asks
 * for input one line at a time through read_line and sends every piece of its
 * output through print_formatted. Run returns 0 when the conversation ends.
 * Compiles as C and as C++. */
#ifndef POCKETKNIGHT_ENGINE_HOST_H
#define POCKETKNIGHT_ENGINE_HOST_H

#include <stdarg.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Stores one input line (newline kept, NUL-terminated, at most capacity bytes
 * including the NUL, as fgets does) in buffer; returns 0 when there is no more
 * input, non-zero otherwise. */
typedef int32_t (*EngineReadLine)(void *host_context, char *buffer, int32_t capacity);

/* Formats format with args as vprintf does and shows or forwards the text.
 * The result is not used by the engine. */
typedef int32_t (*EnginePrintFormatted)(void *host_context, const char *format, va_list args);

/* The host's record, laid out by word index; every word is pointer-sized.
 * The engine reads words 1, 3 and 6 only and never writes the record; the
 * other words belong to the host. On a 32-bit target the used words sit at
 * byte offsets 4, 12 and 24. */
typedef struct EngineHost {
    uintptr_t host_word0;
    void *host_context;
    uintptr_t host_word2;
    EngineReadLine read_line;
    uintptr_t host_word4;
    uintptr_t host_word5;
    EnginePrintFormatted print_formatted;
} EngineHost;

#if defined(_WIN32)
#define POCKETKNIGHT_EXPORT
#else
#define POCKETKNIGHT_EXPORT __attribute__((visibility("default")))
#endif

/* Runs one whole conversation with the host; returns 0. */
POCKETKNIGHT_EXPORT int32_t Run(EngineHost *host);

#ifdef __cplusplus
}
#endif

#endif
