// How the engine plays: several root lines and the strength levels. The shared library's loops
// play one line at full strength, and its build leaves this file out.
#include "engine/engine.h"

void engine_set_play(const EnginePlay &play) { lines_configure(play.lines, play.elo, play.seed); }

std::int32_t engine_level_elo(int i) {
    return i >= 0 && i < ENGINE_LEVEL_COUNT ? strength_level_elo[i] : ENGINE_FULL_STRENGTH;
}
