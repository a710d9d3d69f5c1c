# The console loop played through the scripted host, and the board diagram.
pk_add_test(console_tests SOURCES console_game_test.cpp display_test.cpp)
