# Installing under any prefix, laid out the way Debian lays out its chess engines (the package,
# `make deb`, puts the commands in games/ and the engine in lib/games/pocketknight):
#   <gamesdir>/pocketknight            -> ../lib/pocketknight/pocketknight  (the command, a link)
#   lib/pocketknight/pocketknight       the real program, with libpocketknight.so beside it
#   lib/pocketknight/book.txt           -> the book in <datadir>/games/pocketknight
#   <gamesdir>/pocketknight-perft, pocketknight-book
#   include/pocketknight/engine_host.h, <libdir>/pkgconfig/pocketknight.pc
#   <mandir>/man6, <datadir>/games/plugins/xboard/pocketknight.eng, <docdir>/copyright
# The engine reads book.txt beside the real executable (links resolved), so the program stays in a
# directory of its own and the book, as data, stays in the data tree; every link is relative, so the
# same tree works under any prefix and inside a package. `make deb` packs it for /usr.
include(GNUInstallDirs)

set(POCKETKNIGHT_INSTALL_GAMESDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
  "Where the commands go, relative to the prefix (Debian: games)")
set(POCKETKNIGHT_INSTALL_PKGLIBDIR lib/pocketknight CACHE STRING
  "Where the real programs, their library and the book link go, relative to the prefix")
set(POCKETKNIGHT_INSTALL_GAMESDATADIR ${CMAKE_INSTALL_DATADIR}/games CACHE STRING
  "Where the book and the XBoard engine-list entry go, relative to the prefix")
foreach(dir GAMESDIR PKGLIBDIR GAMESDATADIR)
  if(IS_ABSOLUTE "${POCKETKNIGHT_INSTALL_${dir}}")
    message(FATAL_ERROR "POCKETKNIGHT_INSTALL_${dir} must be relative to the prefix")
  endif()
endforeach()
set(pk_bookdir ${POCKETKNIGHT_INSTALL_GAMESDATADIR}/pocketknight)

# Installs a relative symbolic link `dir/name` to `target` (a path relative to the prefix).
function(pk_install_link dir name target)
  file(RELATIVE_PATH relative "/${dir}" "/${target}")
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}/${name}\")
    message(STATUS \"Installing: \${link} -> ${relative}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${relative}\" \"\${link}\" SYMBOLIC)")
endfunction()

# The console program and its library: found beside each other through the RPATH $ORIGIN.
install(TARGETS pocketknight_console pocketknight
  RUNTIME DESTINATION ${POCKETKNIGHT_INSTALL_PKGLIBDIR}
  LIBRARY DESTINATION ${POCKETKNIGHT_INSTALL_PKGLIBDIR})
pk_install_link(${POCKETKNIGHT_INSTALL_GAMESDIR} pocketknight ${POCKETKNIGHT_INSTALL_PKGLIBDIR}/pocketknight)
set(pk_pages pocketknight.6 pocketknight-perft.6 pocketknight-book.6)
if(TARGET pocketknight_uci)
  install(TARGETS pocketknight_uci RUNTIME DESTINATION ${POCKETKNIGHT_INSTALL_PKGLIBDIR})
  pk_install_link(${POCKETKNIGHT_INSTALL_GAMESDIR} pocketknight-uci
    ${POCKETKNIGHT_INSTALL_PKGLIBDIR}/$<TARGET_FILE_NAME:pocketknight_uci>)
  # Its page is the engine's own, which has a section on it.
  pk_install_link(${CMAKE_INSTALL_MANDIR}/man6 pocketknight-uci.6 ${CMAKE_INSTALL_MANDIR}/man6/pocketknight.6)
endif()

# The tools carry the engine in them and read no book: they go straight to the commands.
install(TARGETS pocketknight_perft_tool pocketknight_book RUNTIME DESTINATION ${POCKETKNIGHT_INSTALL_GAMESDIR})

install(FILES data/book.txt DESTINATION ${pk_bookdir})
pk_install_link(${POCKETKNIGHT_INSTALL_PKGLIBDIR} book.txt ${pk_bookdir}/book.txt)

# For hosts of their own: the header and a pkg-config file that also sets the run-time path,
# since the library lives in the engine's own directory. The file names the prefix it is
# installed under, so it is written at install time.
install(FILES include/pocketknight/engine_host.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pocketknight)
install(CODE "
  set(POCKETKNIGHT_PKGLIBDIR \"${POCKETKNIGHT_INSTALL_PKGLIBDIR}\")
  set(POCKETKNIGHT_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/pocketknight.pc.in\"
    \"${PROJECT_BINARY_DIR}/pocketknight.pc\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\"
    TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    FILES \"${PROJECT_BINARY_DIR}/pocketknight.pc\")")

# The pages carry the version.
foreach(page IN LISTS pk_pages)
  configure_file(man/${page}.in man/${page} @ONLY)
endforeach()
list(TRANSFORM pk_pages PREPEND ${PROJECT_BINARY_DIR}/man/)
install(FILES ${pk_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# XBoard's engine-list entry: exactly three lines, the first the fixed phrase that marks the
# format and its version, then the command and the protocol; it has no room for a comment.
install(FILES packaging/pocketknight.eng DESTINATION ${POCKETKNIGHT_INSTALL_GAMESDATADIR}/plugins/xboard)
install(FILES packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package (`make deb`, configured for the prefix /usr with the commands in games/).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pocketknight)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The pocketknight developers <pocketknight@users.noreply.github.com>"
  CACHE STRING "The package's maintainer")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CPACK_PACKAGING_INSTALL_PREFIX}/${POCKETKNIGHT_INSTALL_PKGLIBDIR})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xboard)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compact chess engine for the console and XBoard")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "pocketknight plays chess by the full rules against a person at the console
or inside an XBoard-style interface. It searches with alpha-beta under a time
or depth limit and plays its first moves from a text opening book.

The engine is also a shared library with a single C entry point, Run, for
programs that host it themselves; its header and a pkg-config file are
included.")
# Debian compresses manual pages and carries a changelog: done to the staged tree.
set(CPACK_POCKETKNIGHT_CHANGELOG ${PROJECT_BINARY_DIR}/changelog)
set(CPACK_POCKETKNIGHT_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_POCKETKNIGHT_DOCDIR ${CMAKE_INSTALL_DOCDIR})
configure_file(packaging/debian/changelog.in ${CPACK_POCKETKNIGHT_CHANGELOG} @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian/stage.cmake)
include(CPack)
