// The limits of the library's own loops: the console's and XBoard's sd, st and time set them,
// the benchmark too, and every search of both loops uses them.
#pragma once

#include "pocketknight/engine.h"

extern EngineSearch loop_limits;

// Sets a budget of ms milliseconds per move (none below 0, at most the 32-bit range) at the
// deepest depth, with no node limit.
void limit_by_time(long long ms);

// Sets a depth limit (clamped to the 32-bit range) with no budget and no node limit.
void limit_by_depth(long long depth);
