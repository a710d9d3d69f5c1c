// A front end that reaches past the engine API into the board, the engine's insides and the
// search, which the layer check must name.
#include "board/movetext.h"
#include "engine/features.h"
#include "pocketknight/engine.h"
#include "search/driver.h"
