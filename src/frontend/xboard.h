// The XBoard protocol loop.
#pragma once

#include <cstdint>

#include "pocketknight/engine.h"

// The thinking output after post: a line per finished iteration.
extern const EngineHooks xboard_thinking;

// Speaks the XBoard protocol until quit or the end of input; returns 0.
std::int32_t xboard_loop();
