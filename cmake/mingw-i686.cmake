# Cross-compiles for 32-bit Windows with mingw-w64 (Debian: mingw-w64).
# Programs built with it run on Linux under Wine (Debian: wine32).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(POCKETKNIGHT_CROSS_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
