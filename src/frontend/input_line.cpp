// Reading the words and numbers of one input line.
#include "input_line.h"

#include <climits>

#include "platform.h"

int read_first_word(const char *line, char *word) {
    int i = 0;
    while (is_blank(line[i])) ++i;
    int n = 0;
    while (line[i] != '\0' && !is_blank(line[i]) && n < LINE_CAPACITY - 1) word[n++] = line[i++];
    word[n] = '\0';
    return n > 0;
}

int read_command_number(const char *line, const char *command, long long *value) {
    int i = 0;
    for (; command[i] != '\0'; ++i)
        if (line[i] != command[i]) return 0;
    while (is_blank(line[i])) ++i;
    bool negative = false;
    if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
    if (line[i] < '0' || line[i] > '9') return 0;
    long long n = 0;
    for (; line[i] >= '0' && line[i] <= '9'; ++i)
        if (n < 10000000000LL) n = n * 10 + (line[i] - '0');  // saturate: far past the 32-bit range
    n = negative ? -n : n;
    *value = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : n;
    return 1;
}
