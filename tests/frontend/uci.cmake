# The UCI front end through scripted lines, its time budget, and the program itself over pipes.
pk_add_test(uci_tests SOURCES uci_test.cpp uci_levels_test.cpp time_budget_test.cpp)
target_link_libraries(uci_tests PRIVATE pocketknight_uci_frontend)
pk_add_test(uci_program_tests SOURCES uci_program_test.cpp)
add_dependencies(uci_program_tests pocketknight_uci)
