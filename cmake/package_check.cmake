# Read by cpack for every generator: a Debian package needs the store's directory
# built in, or every user's board would look for its store beside /usr/bin/vornbrd.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_VORN_STORE_DIR)
  message(FATAL_ERROR "The Debian package needs a build configured with -DVORN_STORE_DIR=/var/lib/vornbrd "
                      "(tools/build-deb does this).")
endif()
