# Cross-compiles for 64-bit Windows with mingw-w64 (Debian: mingw-w64).
# Programs built with it run on Linux under Wine (Debian: wine64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(POCKETKNIGHT_CROSS_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
