# The distribution: the settings the programs are built with.

set(VORN_VERSION 2.6)

# Where the board keeps its store when VORNBRD_DIR is not set. Empty: the directory
# of the program file, so that a copy of the program carries its own board.
set(VORN_STORE_DIR "" CACHE PATH "Default store directory of vornbrd (empty: the program's own directory)")
if(VORN_STORE_DIR)
  if(NOT IS_ABSOLUTE "${VORN_STORE_DIR}" OR VORN_STORE_DIR MATCHES "[\"\\\\]")
    message(FATAL_ERROR "VORN_STORE_DIR must be an absolute path without quotes or backslashes: ${VORN_STORE_DIR}")
  endif()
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

