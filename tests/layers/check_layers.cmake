# Checks that the folders of SOURCE_DIR/src include each other in one direction only.
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
# The layers, lowest first: each folder may include itself and the folders named after it, all
# of them lower down. The public headers (pocketknight/) are the lowest; the core (platform,
# board, eval, book, search, engine) never includes the host, so it cannot print; a new folder
# must be given its place here before it builds. A front end names no folder but pocketknight/:
# its own headers, the host port's and the platform's it includes by file name, from the include
# path the build gives it, which holds nothing of the core.
cmake_minimum_required(VERSION 3.25)
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(layers
  "pocketknight:"
  "platform:"
  "board:platform pocketknight"
  "eval:board"
  "book:board platform"
  "search:board eval book platform pocketknight"
  "engine:board book search platform pocketknight"
  "host:pocketknight"
  "frontend:pocketknight")
# Single files allowed one folder more than their own folder's layer.
set(file_exceptions "")
set(frontend_rule "a front end includes the public headers (pocketknight/) and, by file name, its own, the host \
port's and the platform's; nothing of the board, the evaluation, the search, the book or the engine's insides")

set(placed "")
foreach(layer IN LISTS layers)
  string(REPLACE ":" ";" parts "${layer}")
  list(GET parts 0 folder)
  list(LENGTH parts count)
  set(below "")
  if(count GREATER 1)
    list(GET parts 1 below)
    separate_arguments(below)
  endif()
  foreach(lower IN LISTS below)
    if(NOT lower IN_LIST placed)
      message(FATAL_ERROR "layer ${folder} names ${lower}, which is not below it")
    endif()
  endforeach()
  set(below_${folder} ${below})
  list(APPEND placed ${folder})
endforeach()

set(faults "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/src/${folder})
    continue()
  endif()
  if(NOT folder IN_LIST placed)
    string(APPEND faults "  src/${folder} has no place in the layers\n")
    continue()
  endif()
  file(GLOB sources ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "\"([^\"/]+)/" _ "${line}")
      set(target ${CMAKE_MATCH_1})
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
      string(REGEX REPLACE "^src/" "" within "${shown}")
      if(target STREQUAL folder OR target IN_LIST below_${folder} OR "${within}:${target}" IN_LIST file_exceptions)
        continue()
      endif()
      if(folder STREQUAL "frontend")
        string(APPEND faults "  ${shown} includes ${target}/: ${frontend_rule}\n")
      else()
        string(APPEND faults "  ${shown} includes ${target}/, which is not below ${folder}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "include layers broken:\n${faults}")
endif()
message(STATUS "the folders of ${SOURCE_DIR}/src include each other in one direction only")
