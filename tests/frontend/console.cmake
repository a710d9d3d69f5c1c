# The console loop played through the scripted host, the board diagram, and the benchmark: its
# report, what it leaves behind, and its arithmetic under a controlled clock.
pk_add_test(console_tests SOURCES console_game_test.cpp display_test.cpp bench_test.cpp)
