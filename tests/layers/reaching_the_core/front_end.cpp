// A front end that reaches past the engine API to write a core global: the build must refuse it.
#include "pocketknight/engine.h"
#include "search/alphabeta.h"

void stop_every_search() { node_count = 0; }
