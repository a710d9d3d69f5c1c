// What the engine offers beyond the library's own loops, which read and write coordinates and
// play one line at full strength: SAN, and the strength levels. Each library links the table it
// carries (features.cpp, built once for each), so that the shared library's 64 KiB hold neither.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "search/strength.h"

struct EngineFeatures {
    // The SAN reader and writer of board/movetext.h; null: no SAN.
    Move (*parse_san)(const char *text, int length, int *why);
    const char *(*format_san)(Move m);
    // The levels' plan and choice of search/strength.h; null: full strength only.
    StrengthPlan (*plan_level)(std::int32_t elo, std::uint32_t seed);
    int (*choose_line)(const StrengthPlan &plan, const std::int32_t *scores, int count);
};

extern const EngineFeatures engine_features;
