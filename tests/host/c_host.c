/* A host written in C: proves the public header compiles as C and drives the
 * shared library through two conversations, checking what each record sees.
 * Exits 0 when every check holds. */
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <pocketknight/engine_host.h>

enum { OUTPUT_CAPACITY = 16384 };

typedef struct Script {
    const char *input; /* what is still to be read */
    char output[OUTPUT_CAPACITY];
    size_t output_length;
    int reads;
} Script;

static int failures = 0;

static void check(int condition, const char *what) {
    if (!condition) {
        fprintf(stderr, "c_host: failed: %s\n", what);
        ++failures;
    }
}

/* Copies the next line of the script into buffer as fgets does; returns 0 when none is left. */
static int32_t read_line(void *context, char *buffer, int32_t capacity) {
    Script *script = (Script *)context;
    int32_t n = 0;
    ++script->reads;
    if (*script->input == '\0') return 0;
    while (n < capacity - 1 && *script->input != '\0') {
        char c = *script->input++;
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return 1;
}

/* Appends the formatted text to the script's output. */
static int32_t print_formatted(void *context, const char *format, va_list args) {
    Script *script = (Script *)context;
    size_t room = OUTPUT_CAPACITY - script->output_length;
    int n = vsnprintf(script->output + script->output_length, room, format, args);
    if (n > 0) script->output_length += (size_t)n < room ? (size_t)n : room - 1;
    return n;
}

/* Returns 1 when text ends with suffix. */
static int ends_with(const char *text, const char *suffix) {
    size_t a = strlen(text), b = strlen(suffix);
    return a >= b && strcmp(text + a - b, suffix) == 0;
}

int main(void) {
    static Script first, second;
    EngineHost first_host, second_host;
    int32_t result;

    /* The record's words are pointer-sized and in the documented order. */
    check(offsetof(EngineHost, host_context) == 1 * sizeof(void *), "host_context is word 1");
    check(offsetof(EngineHost, read_line) == 3 * sizeof(void *), "read_line is word 3");
    check(offsetof(EngineHost, print_formatted) == 6 * sizeof(void *), "print_formatted is word 6");

    memset(&first_host, 0xa5, sizeof first_host); /* the host's own words hold garbage */
    first_host.host_context = &first;
    first_host.read_line = read_line;
    first_host.print_formatted = print_formatted;
    first.input = "help\nbye\n";
    result = Run(&first_host);
    check(result == 0, "the first conversation returns 0");
    check(first.reads == 2, "the first conversation reads two lines");
    check(strncmp(first.output, "\npocketknight\n", 14) == 0, "the banner opens the output");
    check(strstr(first.output, "xboard - switch to XBoard mode\n") != NULL, "help is printed");
    check(ends_with(first.output, "Share and enjoy!\n"), "bye says farewell last");

    memset(&second_host, 0, sizeof second_host);
    second_host.host_context = &second;
    second_host.read_line = read_line;
    second_host.print_formatted = print_formatted;
    second.input = "d\n";
    {
        size_t first_length = first.output_length;
        result = Run(&second_host);
        check(first.output_length == first_length, "the second conversation does not print to the first host");
    }
    check(result == 0, "the end of input returns 0");
    check(second.reads == 2, "the second conversation reads until the end of input");
    check(strncmp(second.output, "\npocketknight\n", 14) == 0, "the second conversation starts anew");
    check(ends_with(second.output, "\n   a b c d e f g h\n\n"), "the board ends the second conversation");

    if (failures == 0) printf("c_host: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
