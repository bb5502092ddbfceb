# SPDX-License-Identifier: MIT
# Installed for all users (PINLET_SETTINGS_IN_CONFIG): the usual layout under the prefix, and the
# Debian package made from it with CPack (scripts/package.sh).
include(GNUInstallDirs)

set(PINLET_APP_ID io.github.pinlet.pinlet)
set(PINLET_MAINTAINER "The Pinlet developers <pinlet@users.noreply.github.com>"
    CACHE STRING "The package's maintainer, as Debian writes it: Name <address>")
set(resources ${PROJECT_SOURCE_DIR}/resources)
set(generated ${PROJECT_BINARY_DIR}/install)

install(TARGETS Pinlet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry starts the program from the search path and takes the icon from the theme.
set(PINLET_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/Pinlet)
set(PINLET_ICON pinlet)
configure_file(${resources}/pinlet.desktop.in ${generated}/${PINLET_APP_ID}.desktop @ONLY)
install(FILES ${generated}/${PINLET_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon drawn as SVG and its PNGs from 16 to 256 pixels (scripts/draw-icons.py).
install(DIRECTORY ${resources}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
configure_file(${resources}/${PINLET_APP_ID}.metainfo.xml.in
               ${generated}/${PINLET_APP_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${PINLET_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and Debian's changelog go compressed, without a time stamp (gzip -n), so that
# the same sources give the same package.
configure_file(${resources}/Pinlet.1 ${generated}/Pinlet.1 @ONLY)
configure_file(${resources}/debian/changelog.in ${generated}/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${generated}/Pinlet.1.gz ${generated}/changelog.gz
  COMMAND ${GZIP} -9nkf ${generated}/Pinlet.1 ${generated}/changelog
  DEPENDS ${generated}/Pinlet.1 ${generated}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(compressed_docs ALL DEPENDS ${generated}/Pinlet.1.gz ${generated}/changelog.gz)
install(FILES ${generated}/Pinlet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian names the folder after the package, not the project.
install(FILES ${resources}/debian/copyright ${generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pinlet)

# The package. The libraries it needs are found by dpkg-shlibdeps from what the program links;
# the note's typeface and the Wayland platform plugin (the fallback where no X server can be
# reached) are loaded at run time and named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pinlet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PINLET_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # pinlet_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-morisawa-bizud-gothic, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-line sticky note that stays on top")
# CPack puts the summary above this, as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pinlet shows a small window without frame that stays on top of every other
window and holds one line of text on a coloured strip. Type a memo into it and
it stays in sight, or hide it and bring it back from any program with Ctrl+Alt
and a digit. Its place, width, text, colours and text size are kept in the
user's configuration folder (~/.config/Pinlet/Pinlet.ini).")
include(CPack)
