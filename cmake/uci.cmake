# The UCI program: its front end over the engine core, built as pocketknight-uci beside the book.
# The front end is a library of its own: the shared library a host loads does not carry it.
# It compiles against the engine API alone: its include path holds nothing of the core.
add_library(pocketknight_uci_frontend STATIC ${POCKETKNIGHT_UCI_SOURCES})
target_include_directories(pocketknight_uci_frontend PUBLIC ${POCKETKNIGHT_FRONTEND_INCLUDES})
target_link_libraries(pocketknight_uci_frontend PRIVATE pocketknight_options)
target_link_libraries(pocketknight_uci_frontend INTERFACE pocketknight_engine)
target_compile_definitions(pocketknight_uci_frontend PRIVATE POCKETKNIGHT_VERSION="${PROJECT_VERSION}")

if(WIN32)
  # pocketknight-uci.exe: Win32's threads, and the C++ and GCC run-times linked in, so that it
  # needs no DLL beside it that Windows does not have.
  add_executable(pocketknight_uci apps/uci_main.cpp apps/uci_threads_win32.cpp)
  target_link_options(pocketknight_uci PRIVATE -static)
else()
  find_package(Threads REQUIRED)
  add_executable(pocketknight_uci apps/uci_main.cpp apps/uci_threads_std.cpp)
  target_link_libraries(pocketknight_uci PRIVATE Threads::Threads)
endif()
set_target_properties(pocketknight_uci PROPERTIES OUTPUT_NAME pocketknight-uci)
target_link_libraries(pocketknight_uci PRIVATE pocketknight_uci_frontend)
add_custom_command(TARGET pocketknight_uci POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/book.txt $<TARGET_FILE_DIR:pocketknight_uci>/book.txt)
