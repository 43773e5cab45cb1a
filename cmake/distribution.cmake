# The distribution: the settings the programs are built with, the documents beside
# the programs in the build (where the installer finds them), the manual pages,
# and the install rules. The Debian package is in packaging.cmake.

set(VORN_VERSION 2.6)

# Where the board keeps its store when VORNBRD_DIR is not set. Empty: the directory
# of the program file, so that a copy of the program carries its own board.
set(VORN_STORE_DIR "" CACHE PATH "Default store directory of vornbrd (empty: the program's own directory)")
if(VORN_STORE_DIR)
  if(NOT IS_ABSOLUTE "${VORN_STORE_DIR}" OR VORN_STORE_DIR MATCHES "[\"\\\\]")
    message(FATAL_ERROR "VORN_STORE_DIR must be an absolute path without quotes or backslashes: ${VORN_STORE_DIR}")
  endif()
endif()

# cmake --install may install a protected store: the board set-group-ID to a group
# of its own and the store's directory closed to others (see install_protected.cmake
# and the administrator's guide). The group must exist; installing needs root.
option(VORN_INSTALL_PROTECTED "cmake --install makes the board set-group-ID to VORN_BOARD_GROUP, and its store" OFF)
set(VORN_BOARD_GROUP vornbrd CACHE STRING "The group of a protected store (VORN_INSTALL_PROTECTED)")
if(VORN_INSTALL_PROTECTED AND NOT VORN_STORE_DIR)
  message(FATAL_ERROR "VORN_INSTALL_PROTECTED needs the store's directory fixed in the build: "
                      "-DVORN_STORE_DIR=/var/lib/vornbrd, say")
endif()

# The usual places, with the documents under the package's name.
set(CMAKE_INSTALL_DOCDIR "share/doc/vornwire" CACHE PATH "Documentation directory (DATAROOTDIR/doc/vornwire)")
include(GNUInstallDirs)

# An installed tree as the installer sees it from its own directory.
function(vorn_relative_dir out from to)
  file(RELATIVE_PATH relative "${from}" "${to}")
  if(relative)
    set(relative "${relative}/")
  endif()
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()
vorn_relative_dir(VORN_PROGRAMS_FROM_INSTALLER "${CMAKE_INSTALL_FULL_SBINDIR}" "${CMAKE_INSTALL_FULL_BINDIR}")
vorn_relative_dir(VORN_DOCUMENTS_FROM_INSTALLER "${CMAKE_INSTALL_FULL_SBINDIR}" "${CMAKE_INSTALL_FULL_DOCDIR}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/distribution.h.in ${CMAKE_BINARY_DIR}/generated/distribution.h @ONLY)

# The documents a board's directory receives from the installer (their names fit
# its columns), copied beside the programs of the build.
set(VORN_DISTRIBUTED_DOCS user-guide.md installer.md news-sheet.md text-file.md admin-guide.md sharing.md)
foreach(doc ${VORN_DISTRIBUTED_DOCS})
  configure_file(${CMAKE_SOURCE_DIR}/docs/${doc} ${CMAKE_BINARY_DIR}/${doc} COPYONLY)
endforeach()

# Manual pages, compressed as installed systems keep them.
set(VORN_MAN_PAGES vornbrd.1 vornset.8)
set(VORN_MAN_OUTPUTS "")
foreach(page ${VORN_MAN_PAGES})
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/docs/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND VORN_MAN_OUTPUTS ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(vorn_man_pages ALL DEPENDS ${VORN_MAN_OUTPUTS})

# cmake --install: the programs, the manual pages and the documents. The board
# program serves users (bin); the installer, which sets up a board's directory,
# serves administrators (sbin) and finds the programs and documents from there.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS vornbrd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vornset RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
if(VORN_INSTALL_PROTECTED)
  install(CODE "
    set(VORN_PROTECT_BOARD \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vornbrd\")
    set(VORN_PROTECT_GROUP \"${VORN_BOARD_GROUP}\")
    set(VORN_PROTECT_STORE \"\$ENV{DESTDIR}${VORN_STORE_DIR}\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/install_protected.cmake\")")
endif()
install(FILES ${CMAKE_BINARY_DIR}/man/vornbrd.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/man/vornset.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
list(TRANSFORM VORN_DISTRIBUTED_DOCS PREPEND ${CMAKE_SOURCE_DIR}/docs/ OUTPUT_VARIABLE VORN_DOC_FILES)
install(FILES ${VORN_DOC_FILES} ${CMAKE_SOURCE_DIR}/docs/store-format.md ${CMAKE_SOURCE_DIR}/docs/web-pages.md
              ${CMAKE_SOURCE_DIR}/docs/seen-state-file.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_SOURCE_DIR}/cmake/packaging.cmake)
