# Makes an installed board a protected store: the program root-owned and
# set-group-ID to the board's group (2755), the store's directory owned by that
# group and closed to everybody else (2770, set-group-ID so that every file made
# there is the group's). Run by cmake --install when VORN_INSTALL_PROTECTED is on,
# or on its own:
#   cmake -DVORN_PROTECT_BOARD=/usr/local/bin/vornbrd -DVORN_PROTECT_GROUP=vornbrd \
#         -DVORN_PROTECT_STORE=/var/lib/vornbrd -P install_protected.cmake
# Needs root and an existing group. An existing store directory is left as it is.
foreach(setting VORN_PROTECT_BOARD VORN_PROTECT_GROUP VORN_PROTECT_STORE)
  if(NOT ${setting})
    message(FATAL_ERROR "install_protected.cmake needs ${setting}")
  endif()
endforeach()

execute_process(COMMAND getent group ${VORN_PROTECT_GROUP} RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
if(missing)
  message(FATAL_ERROR "The group ${VORN_PROTECT_GROUP} does not exist: make it first "
                      "(groupadd --system ${VORN_PROTECT_GROUP}), or install without VORN_INSTALL_PROTECTED.")
endif()

# chown clears the set-group-ID bit, so the mode comes after it.
execute_process(COMMAND chown root:${VORN_PROTECT_GROUP} ${VORN_PROTECT_BOARD} RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND chmod 2755 ${VORN_PROTECT_BOARD} RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "Could not make ${VORN_PROTECT_BOARD} root:${VORN_PROTECT_GROUP} 2755 (installing as root?)")
endif()
message(STATUS "Protected: ${VORN_PROTECT_BOARD} (root:${VORN_PROTECT_GROUP} 2755)")

if(IS_DIRECTORY "${VORN_PROTECT_STORE}")
  message(STATUS "Kept as it is: ${VORN_PROTECT_STORE} (see \"Switching a board between the modes\" in admin-guide.md)")
else()
  file(MAKE_DIRECTORY "${VORN_PROTECT_STORE}")
  execute_process(COMMAND chown root:${VORN_PROTECT_GROUP} ${VORN_PROTECT_STORE} RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(COMMAND chmod 2770 ${VORN_PROTECT_STORE} RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "Could not make ${VORN_PROTECT_STORE} root:${VORN_PROTECT_GROUP} 2770")
  endif()
  message(STATUS "Made: ${VORN_PROTECT_STORE} (root:${VORN_PROTECT_GROUP} 2770)")
endif()
