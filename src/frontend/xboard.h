// The XBoard protocol loop.
#pragma once

#include <cstdint>

// Speaks the XBoard protocol until quit or the end of input; returns 0.
std::int32_t xboard_loop();
