// The limits of the library's own loops.
#include "loop_limits.h"

#include <climits>
#include <cstdint>

EngineSearch loop_limits = ENGINE_SEARCH_DEFAULTS;

namespace {

// Returns value limited to the 32-bit signed range.
std::int32_t clamp_to_int32(long long value) {
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<std::int32_t>(value);
}

}  // namespace

void limit_by_time(long long ms) {
    loop_limits = ENGINE_SEARCH_DEFAULTS;
    loop_limits.time_ms = ms < 0 ? 0 : clamp_to_int32(ms);
}

void limit_by_depth(long long depth) {
    loop_limits = ENGINE_SEARCH_DEFAULTS;
    loop_limits.depth = clamp_to_int32(depth);
}
