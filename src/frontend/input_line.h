// Reading the words and numbers of one input line.
#pragma once

#include "port.h"

// Copies the first blank-delimited word of line into word (LINE_CAPACITY bytes); returns 0 when the line has none.
int read_first_word(const char *line, char *word);

// Reads the integer after `command` at the very start of line, clamped to the 32-bit range,
// into value; returns 0 (value untouched) when the line does not match.
int read_command_number(const char *line, const char *command, long long *value);
