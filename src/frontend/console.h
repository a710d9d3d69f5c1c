// The console command loop that Run enters.
#pragma once

#include <cstdint>

// Runs the console conversation until bye, the end of XBoard mode or the end of input; returns 0.
std::int32_t console_loop();
