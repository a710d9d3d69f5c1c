// The features each library carries: all of them, or with POCKETKNIGHT_LOOPS_ONLY (the shared
// library) none, whose code its link then leaves out.
#include "search/features.h"

#include "board/movetext.h"

#if POCKETKNIGHT_LOOPS_ONLY
const EngineFeatures engine_features = {nullptr, nullptr, nullptr, nullptr};
#else
const EngineFeatures engine_features = {&parse_san, &format_san, &strength_plan, &strength_choose_line};
#endif
