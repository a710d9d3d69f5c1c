# Checks that the C host shown in README.md is, line for line, tests/host/readme_host.c, the host
# the tests build and run, so the example a reader copies is one that works.
#   cmake -DREADME=<README.md> -DHOST=<readme_host.c> -P readme_example.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${README}" readme)
string(FIND "${readme}" "```c\n" start)
if(start LESS 0)
  message(FATAL_ERROR "README.md shows no C block")
endif()
math(EXPR start "${start} + 5")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "\n```" end)
math(EXPR end "${end} + 1")
string(SUBSTRING "${rest}" 0 ${end} shown)
file(READ "${HOST}" tested)
if(NOT shown STREQUAL tested)
  message(FATAL_ERROR "README.md's C host differs from ${HOST}: copy the one into the other")
endif()
