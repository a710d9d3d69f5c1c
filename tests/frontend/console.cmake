# The console loop played through the scripted host, and the move text and board diagram.
pk_add_test(console_tests SOURCES console_game_test.cpp notation_test.cpp)
