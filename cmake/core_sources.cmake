# The engine core, the same for every build: the native library and the page's WebAssembly module
# each add their platform file and their front ends. Paths are from the source tree's root.
set(POCKETKNIGHT_CORE_SOURCES
  src/platform/platform.cpp
  src/engine/engine.cpp
  src/board/position.cpp
  src/board/movegen.cpp
  src/board/makemove.cpp
  src/board/movetext.cpp
  src/board/fen.cpp
  src/board/gameend.cpp
  src/board/material.cpp
  src/search/driver.cpp
  src/search/alphabeta.cpp
  src/eval/evaluate.cpp
  src/eval/king_safety.cpp
  src/book/book.cpp
)

# Move text besides coordinates (UCI text, SAN): for the front ends that read or write it. The shared
# library's own loops use coordinates only, so it leaves these out; the static library and the page
# take them.
set(POCKETKNIGHT_NOTATION_SOURCES
  src/board/san.cpp
  src/engine/notation.cpp
)

# Several root lines and the strength levels: for the front ends that offer them (UCI, the page).
# The shared library's loops play one line at full strength, so it leaves these out too.
set(POCKETKNIGHT_LEVEL_SOURCES
  src/engine/levels.cpp
  src/search/lines.cpp
  src/search/strength.cpp
)
