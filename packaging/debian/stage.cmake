# Run by CPack on the staged tree before it packs it: Debian wants manual pages and the
# changelog compressed (gzip -9n, no name or time stamp, so the package is reproducible).
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${root}")
  # Older CPack stages the tree one level down, under the package's own name.
  file(GLOB root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()
file(COPY "${CPACK_POCKETKNIGHT_CHANGELOG}" DESTINATION "${root}/${CPACK_POCKETKNIGHT_DOCDIR}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB pages "${root}/${CPACK_POCKETKNIGHT_MANDIR}/man6/*.6")
foreach(file IN LISTS pages ITEMS "${root}/${CPACK_POCKETKNIGHT_DOCDIR}/changelog")
  if(IS_SYMLINK "${file}")
    # A page that is another's: the link follows its target to the compressed name.
    file(READ_SYMLINK "${file}" target)
    file(REMOVE "${file}")
    file(CREATE_LINK "${target}.gz" "${file}.gz" SYMBOLIC)
  else()
    execute_process(COMMAND gzip -9n "${file}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
