# The Debian package made by `cpack -G DEB` in the build folder: quelvane_<version>_<arch>.deb with
# the "runtime" install component under /usr. Each further component (headers and libraries, say)
# becomes a package of its own: add it to CPACK_COMPONENTS_ALL with its CPACK_DEBIAN_<COMPONENT>_*.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quelvane developers")
set(CPACK_PACKAGE_CONTACT "Quelvane developers <maintainers@quelvane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual show of swirling light")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime)
# The program moves to /usr/games, manual page and changelog are compressed (not in a plain install).
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/DebianLayout.cmake")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quelvane.org/")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the shared libraries the program links, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME quelvane)
set(CPACK_DEBIAN_RUNTIME_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION games)
# The long description below the summary line.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "Quelvane is a real-time audiovisual show for the desktop. A ring of two
hundred faint balls leaves swirling trails through a picture that is turned
and zoomed a little every frame, while an original soundtrack plays and is
analysed as it goes. Captions tell its story until the show ends by itself.

Pick a display mode in the launch dialog, or name one on the command line,
and the show runs full screen or in a window. The soundtrack and the caption
font are part of the program.")

include(CPack)
