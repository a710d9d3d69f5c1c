# The Windows release: pocketknight-<version>-win32.zip or -win64.zip, one folder of that name
# holding the two programs, the library and its header, the book, README.txt and the licences.
# Built with every Windows build, so that the tests can unpack it; `make windows-zip` builds both.
set(POCKETKNIGHT_PACKAGE_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where the Windows zip is written")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(windows_zip_name pocketknight-${PROJECT_VERSION}-win64)
else()
  set(windows_zip_name pocketknight-${PROJECT_VERSION}-win32)
endif()
set(windows_zip ${POCKETKNIGHT_PACKAGE_DIR}/${windows_zip_name}.zip)
add_custom_command(OUTPUT ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -DSTRIP=${CMAKE_STRIP} -DSTAGE=${CMAKE_BINARY_DIR}/windows-zip -DNAME=${windows_zip_name}
    -DZIP=${windows_zip} -DVERSION=${PROJECT_VERSION} "-DPROGRAMS=$<TARGET_FILE:pocketknight_uci>;$<TARGET_FILE:pocketknight_console>;$<TARGET_FILE:pocketknight>"
    "-DTEXTS=${PROJECT_SOURCE_DIR}/packaging/windows/README.txt;${PROJECT_SOURCE_DIR}/LICENSE;${PROJECT_SOURCE_DIR}/data/OPENINGS-LICENSE.txt;${PROJECT_SOURCE_DIR}/packaging/windows/RUNTIME-LICENSE.txt"
    -DBOOK=${PROJECT_SOURCE_DIR}/data/book.txt -DHEADER=${PROJECT_SOURCE_DIR}/include/pocketknight/engine_host.h
    -P ${PROJECT_SOURCE_DIR}/packaging/windows/stage.cmake
  DEPENDS pocketknight_uci pocketknight_console pocketknight packaging/windows/stage.cmake packaging/windows/README.txt
    LICENSE data/OPENINGS-LICENSE.txt packaging/windows/RUNTIME-LICENSE.txt data/book.txt include/pocketknight/engine_host.h
  COMMENT "Packing ${windows_zip_name}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${windows_zip})
