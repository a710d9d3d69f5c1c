// A front end: it may include the board.
#include "board/position.h"
