# The Debian packages made by `cpack -G DEB` in the build folder, one per install component under
# /usr: quelvane_<version>_<arch>.deb with the "runtime" component (the show), and
# quelvane-dev_<version>_<arch>.deb with the "dev" component (the framework's headers, static
# libraries, CMake package and quelvane.pc, for programs of one's own).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quelvane developers")
set(CPACK_PACKAGE_CONTACT "Quelvane developers <maintainers@quelvane.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
# The program moves to /usr/games, manual page and changelog are compressed, static libraries lose
# their debugging sections (not in a plain install).
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/DebianLayout.cmake")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quelvane.org/")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the shared libraries the program links, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME quelvane)
set(CPACK_DEBIAN_RUNTIME_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION games)
# Each package's description: its summary line, then the long description.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "real-time audiovisual show of swirling light
Quelvane is a real-time audiovisual show for the desktop. A ring of two
hundred faint balls leaves swirling trails through a picture that is turned
and zoomed a little every frame, while an original soundtrack plays and is
analysed as it goes. Captions tell its story until the show ends by itself.

Pick a display mode in the launch dialog, or name one on the command line,
and the show runs full screen or in a window. The soundtrack and the caption
font are part of the program.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME quelvane-dev)
set(CPACK_DEBIAN_DEV_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# Static libraries only: nothing for dpkg-shlibdeps. A program built on them links what they link,
# so the package brings the development packages of every library they use.
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libsdl2-dev, libepoxy-dev, libmpg123-dev, libfreetype-dev, \
libharfbuzz-dev, libfontconfig-dev, libkissfft-dev, libimgui-dev, libx11-dev, libgl-dev, libavformat-dev, \
libavcodec-dev, libswscale-dev, libswresample-dev, libavutil-dev, pkg-config")
set(CPACK_DEBIAN_DEV_DESCRIPTION "framework of the Quelvane show (development files)
Quelvane's show runs on a small framework of its own: the application
lifecycle and main loop, window and input over SDL2, OpenGL helpers,
textures, framebuffers and texture fonts, audio decoding and playback with
a capture of what was played, a spectrum analyser, a parameter panel and an
offline recorder that turns any show into a video file.

This package holds its headers and static libraries, with a CMake package
(find_package(Quelvane)) and a pkg-config file (quelvane), for shows of
one's own.")

include(CPack)
