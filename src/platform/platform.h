// The services the engine needs from the system: a millisecond tick, the
// directory of the running host program and opening a file for reading; and the one reader of the
// words and numbers of text, for the FEN reader and the front ends' command lines.
#pragma once

#include <cstdint>
#include <cstdio>

// Returns 1 for the white-space characters that separate words and fields of text, else 0.
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Returns 1 for a decimal digit, else 0.
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns p moved past blanks.
const char *skip_blanks(const char *p);

// Returns the end of the word that starts at p: its first blank or NUL.
const char *word_end(const char *p);

// Returns 1 when the word [p, end) is exactly s.
bool word_is(const char *p, const char *end, const char *s);

// Reads the decimal integer at p (an optional sign, then one digit or more, up to end or the first
// other character), saturated to the 32-bit range, into value; returns the end of its digits, or
// null (value untouched) when no digit follows the sign.
const char *read_integer(const char *p, const char *end, std::int32_t *value);

// Returns the millisecond tick: 32 bits, wrapping, never going backwards.
std::uint32_t platform_tick();

// Replaces the tick source (tests use a clock they control); null restores the system clock.
void platform_set_tick_source(std::uint32_t (*source)());

constexpr int PLATFORM_PATH_CAPACITY = 256;

// Writes the path of `file_name` in the directory of the host executable into
// `path` (capacity bytes); returns 0 when the directory is unknown or the path does not fit.
int platform_path_beside_executable(const char *file_name, char *path, int capacity);

// Replaces the directory that platform_path_beside_executable uses (tests); null restores the real one.
void platform_set_executable_directory(const char *directory);

// Opens the file at `path` for reading in text mode; returns null when it cannot.
std::FILE *platform_open_for_reading(const char *path);
