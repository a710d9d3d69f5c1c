// The console: it includes the public headers, and its own, the host port's and the platform's by file name.
#include "bench.h"
#include "platform.h"
#include "pocketknight/engine.h"
#include "port.h"
