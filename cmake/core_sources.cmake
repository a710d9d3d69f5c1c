# The engine's sources, the same for every build: the native libraries and the page's WebAssembly
# modules each add their platform file and their front ends. Paths are from the source tree's root.
#
# The core: what a search runs, built for speed.
set(POCKETKNIGHT_FAST_SOURCES
  src/board/position.cpp
  src/board/movegen.cpp
  src/board/makemove.cpp
  src/board/gameend.cpp
  src/board/material.cpp
  src/search/alphabeta.cpp
  src/eval/evaluate.cpp
  src/eval/king_safety.cpp
)
# The core: what runs once per command or per game move, never inside a search, kept small.
set(POCKETKNIGHT_SMALL_SOURCES
  src/platform/platform.cpp
  src/engine/search.cpp
  src/search/strength.cpp
  src/board/movetext.cpp
  src/board/san.cpp
  src/board/fen.cpp
  src/board/fen_placement.cpp
  src/book/book.cpp
  src/book/book_reply.cpp
)
# The files the shared library builds its own way, with POCKETKNIGHT_LOOPS_ONLY: its loops read
# and write coordinates, play one line at full strength and ask for no material rule, and its
# 64 KiB hold nothing more. Every other build compiles them as they are. The driver is built for
# speed, the engine API's game and move text small.
set(POCKETKNIGHT_VARIANT_FAST_SOURCES src/search/driver.cpp)
set(POCKETKNIGHT_VARIANT_SMALL_SOURCES src/engine/game.cpp src/engine/move_text.cpp)
set(POCKETKNIGHT_CORE_SOURCES ${POCKETKNIGHT_FAST_SOURCES} ${POCKETKNIGHT_SMALL_SOURCES}
  ${POCKETKNIGHT_VARIANT_FAST_SOURCES} ${POCKETKNIGHT_VARIANT_SMALL_SOURCES})
# The UCI front end, for the native program and the npm package's module.
set(POCKETKNIGHT_UCI_SOURCES src/frontend/uci.cpp src/frontend/time_budget.cpp)

# The front ends' include path: the public headers, the front ends' own and the two leaves they
# use, the host port and the platform. Nothing of the core is on it, so that a front end that
# reaches for a core header does not compile.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH POCKETKNIGHT_ROOT)
set(POCKETKNIGHT_FRONTEND_INCLUDES ${POCKETKNIGHT_ROOT}/include ${POCKETKNIGHT_ROOT}/src/frontend ${POCKETKNIGHT_ROOT}/src/host
  ${POCKETKNIGHT_ROOT}/src/platform)
