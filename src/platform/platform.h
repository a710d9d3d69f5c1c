// The services the engine needs from the system: a millisecond tick, the
// directory of the running host program and opening a file for reading.
#pragma once

#include <cstdint>
#include <cstdio>

// Returns 1 for the white-space characters that separate words and fields of text, else 0.
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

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
