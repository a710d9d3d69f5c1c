# The XBoard loop: protocol transcripts, and a game driven past the history's capacity.
pk_add_test(xboard_tests SOURCES xboard_test.cpp xboard_long_game_test.cpp)
