# The Debian package: `cpack -G DEB` in a build configured with
# -DVORN_STORE_DIR=/var/lib/vornbrd -DCMAKE_BUILD_TYPE=Release (tools/build-deb does
# that). Besides what cmake --install puts in place, the package holds the copyright
# and changelog files, a systemd service and timer for the nightly CONDENSE and
# the units that publish the board as a web page (all installed disabled), and a
# login snippet that shows the current titles; its postinst makes the group
# `vornbrd` and the store's directory and installs the board set-group-ID to that
# group (a protected store), through a dpkg-statoverride that upgrades keep.

set(VORN_PACKAGE_NAME vornwire)
set(VORN_PACKAGE_GROUP vornbrd)
set(VORN_BOARD_PROGRAM /usr/bin/vornbrd)
set(VORN_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packaging)

# Files that only an installed system has: excluded from a plain cmake --install,
# which may go into any directory, and put in place by the package alone.
configure_file(${CMAKE_SOURCE_DIR}/packaging/profile.d/vornwire.sh.in ${VORN_PACKAGE_DIR}/vornwire.sh @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/systemd/vornbrd-condense.service.in
               ${VORN_PACKAGE_DIR}/vornbrd-condense.service @ONLY)
install(FILES ${VORN_PACKAGE_DIR}/vornwire.sh DESTINATION /etc/profile.d COMPONENT system EXCLUDE_FROM_ALL)
install(FILES ${VORN_PACKAGE_DIR}/vornbrd-condense.service ${CMAKE_SOURCE_DIR}/packaging/systemd/vornbrd-condense.timer
              ${CMAKE_SOURCE_DIR}/packaging/systemd/vornbrd-publish.service
              ${CMAKE_SOURCE_DIR}/packaging/systemd/vornbrd-publish.path
              ${CMAKE_SOURCE_DIR}/packaging/systemd/vornbrd-publish.timer
        DESTINATION /lib/systemd/system COMPONENT system EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/default/vornbrd-publish DESTINATION /etc/default
        COMPONENT system EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT system EXCLUDE_FROM_ALL)
add_custom_command(
  OUTPUT ${VORN_PACKAGE_DIR}/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/debian/changelog > ${VORN_PACKAGE_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog
  VERBATIM)
add_custom_target(vorn_package_files ALL DEPENDS ${VORN_PACKAGE_DIR}/changelog.gz)
install(FILES ${VORN_PACKAGE_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT system EXCLUDE_FROM_ALL)

# Maintainer scripts and the list of configuration files.
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/postinst.in ${VORN_PACKAGE_DIR}/control/postinst @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/postrm.in ${VORN_PACKAGE_DIR}/control/postrm @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/conffiles ${VORN_PACKAGE_DIR}/control/conffiles COPYONLY)

set(CPACK_PACKAGE_NAME ${VORN_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${VORN_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vornwire developers")
set(VORN_PACKAGE_MAINTAINER "The Vornwire developers <vornwire@example.org>"
    CACHE STRING "Maintainer of the Debian package, as name <address>")
set(CPACK_PACKAGE_CONTACT "${VORN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "announcement board for the users of a shared host")
set(CPACK_PACKAGE_DESCRIPTION
    "The Vornwire is an announcement board that the users of one host, or of several\n\
hosts sharing a directory, read and post to at the same time from their\n\
terminals. Power users approve, purge and condense announcements, export and\n\
import them, and publish a printable news sheet.\n\
.\n\
This package keeps the board in /var/lib/vornbrd, which only the board program\n\
(set-group-ID vornbrd) reads and writes, so that its users' rights mean\n\
something; it shows the current titles at interactive logins and brings a\n\
systemd timer for the nightly clean-up.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Files at absolute places (/etc, /lib) go into the package's tree, not the system's.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified system)
set(CPACK_DEBIAN_PACKAGE_NAME ${VORN_PACKAGE_NAME})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary on the first line itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
find_program(VORN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VORN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libncursesw6, libstdc++6, libtinfo6")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${VORN_PACKAGE_DIR}/control/postinst ${VORN_PACKAGE_DIR}/control/postrm
    ${VORN_PACKAGE_DIR}/control/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A package whose board would look for its store in /usr/bin is no package.
set(CPACK_VORN_STORE_DIR "${VORN_STORE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_check.cmake)
include(CPack)
