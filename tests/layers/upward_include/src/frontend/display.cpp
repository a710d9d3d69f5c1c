// A front end: it may include the engine API.
#include "engine/engine.h"
