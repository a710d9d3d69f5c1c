// Reading the words and numbers of one input line.
#include "input_line.h"

#include "platform.h"

// Picks words and numbers out of a command line; an overlong word is cut to LINE_CAPACITY - 1
// characters plus the terminator.
int read_first_word(const char *line, char *word) {
    const char *p = skip_blanks(line), *end = word_end(p);
    int n = 0;
    for (; p < end && n < LINE_CAPACITY - 1; ++p) word[n++] = *p;
    word[n] = '\0';
    return n > 0;
}

int read_command_number(const char *line, const char *command, long long *value) {
    int i = 0;
    // A shorter line fails at its terminator, so nothing past it is read.
    for (; command[i] != '\0'; ++i)
        if (line[i] != command[i]) return 0;
    const char *p = skip_blanks(line + i);
    std::int32_t n;
    if (read_integer(p, word_end(p), &n) == nullptr) return 0;
    *value = n;
    return 1;
}
