# Read by cpack once for each package it makes: the install components that go into it.
# The .deb has its own gzipped man page and Debian's copyright and changelog; the .tar.gz has
# the plain man page, and the README and the licence at its top, in a morvik-VERSION-SYSTEM
# directory.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL program deb)
else()
  set(CPACK_COMPONENTS_ALL program man tgz)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
