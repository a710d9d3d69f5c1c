// What each operating system's file gives the shared part of the platform layer.
#pragma once

#include <cstdint>

// Returns the system's millisecond tick, 32 bits, wrapping.
std::uint32_t system_tick();

// Writes the directory of the host executable, with its trailing separator, into out as a narrow
// string; returns its length, or -1 when it is unknown or does not fit capacity bytes.
int system_executable_directory(char *out, int capacity);

// Returns true for a character that ends a directory name on this system.
bool is_path_separator(char c);

// The separator added to a directory named without one.
extern const char PATH_SEPARATOR;
