// The console: it may include the engine API, the host port, the platform and its benchmark.
#include "bench/bench.h"
#include "engine/engine.h"
#include "host/port.h"
#include "platform/platform.h"
