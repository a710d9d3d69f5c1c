/* A minimal host: the engine talks to standard input and output. */
#include <stdio.h>

#include <pocketknight/engine_host.h>

static int32_t read_line(void *context, char *buffer, int32_t capacity) {
    fflush((FILE *)context); /* the user sees every reply before typing */
    return fgets(buffer, capacity, stdin) != NULL;
}

static int32_t print_formatted(void *context, const char *format, va_list args) {
    return vfprintf((FILE *)context, format, args);
}

int main(void) {
    EngineHost host = {0};
    host.host_context = stdout; /* handed back to both callbacks */
    host.read_line = read_line;
    host.print_formatted = print_formatted;
    return Run(&host);
}
