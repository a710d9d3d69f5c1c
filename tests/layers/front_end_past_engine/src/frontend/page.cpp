// A front end that reaches past the engine API into the board and the search, and takes the
// console's benchmark, which the layer check must name.
#include "bench/bench.h"
#include "board/movetext.h"
#include "engine/engine.h"
#include "search/driver.h"
