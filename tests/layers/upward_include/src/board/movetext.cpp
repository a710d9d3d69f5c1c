// A core file that reaches up into a front end, which the layer check must name.
#include "board/position.h"
#include "frontend/display.h"
