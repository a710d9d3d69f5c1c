// The console command loop, which the library's export Run enters.
#pragma once

#include <cstdint>

#include "pocketknight/engine.h"

// The console's thinking output: the column heads as a search starts, a line per finished iteration.
extern const EngineHooks console_thinking;

// Runs the console conversation until bye, the end of XBoard mode or the end of input; returns 0.
std::int32_t console_loop();
