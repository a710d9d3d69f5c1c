# Lays out the Windows release in STAGE/NAME and packs it into ZIP (cmake -P, from the build):
# PROGRAMS stripped, TEXTS with Windows line ends, @VERSION@ as VERSION and a .txt name, BOOK as it
# is, HEADER under include/pocketknight/ for hosts of their own.
cmake_policy(SET CMP0053 NEW)  # "@VERSION@" below is text, not a variable
set(folder ${STAGE}/${NAME})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${folder}/include/pocketknight)
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} -o ${folder}/${name} ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(text IN LISTS TEXTS)
  get_filename_component(name ${text} NAME_WE)
  file(READ ${text} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  string(REPLACE "@VERSION@" "${VERSION}" content "${content}")
  file(WRITE ${folder}/${name}.txt "${content}")
endforeach()
file(COPY ${BOOK} DESTINATION ${folder})
file(COPY ${HEADER} DESTINATION ${folder}/include/pocketknight)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${NAME}
  WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
