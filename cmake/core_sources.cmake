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

# Move text besides coordinates (UCI text, SAN), and the calls of the UCI kind of client (a
# placement-only FEN, the reply expected to a move): for the front ends that use them. The shared
# library's own loops use none of it, so it leaves these out; the static library and the page take
# them.
set(POCKETKNIGHT_NOTATION_SOURCES
  src/board/san.cpp
  src/board/fen_placement.cpp
  src/book/book_reply.cpp
  src/engine/notation.cpp
  src/engine/client_support.cpp
)

# Several root lines and the strength levels: for the front ends that offer them (UCI, the page).
# The shared library's loops play one line at full strength, so it leaves these out too.
set(POCKETKNIGHT_LEVEL_SOURCES
  src/engine/levels.cpp
  src/search/lines.cpp
  src/search/strength.cpp
)
