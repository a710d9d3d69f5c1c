// A front end: it may include the engine API.
#include "pocketknight/engine.h"
