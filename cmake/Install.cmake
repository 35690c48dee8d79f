# Install layout and the .deb package.
#
#   bin/zorvane                                      finds ../share/zorvane/assets from its own place
#   share/zorvane/assets/                            the generated assets
#   share/applications/org.zorvane.Zorvane.desktop   menu entry
#   share/icons/hicolor/NxN/apps/                    the app icon in the hicolor sizes
#   share/metainfo/org.zorvane.Zorvane.metainfo.xml  AppStream description
#   share/man/man6/zorvane.6.gz                      man page made from --help
#   share/doc/zorvane/                               copyright (with the fonts' licences) and changelog
include(GNUInstallDirs)

set(ZORVANE_APP_ID org.zorvane.Zorvane)
set(ZORVANE_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)
set(ZORVANE_DESKTOP_STAMP ${ZORVANE_DESKTOP_DIR}/.stamp)

# Icons, desktop entry, metainfo and the man page; the man page needs the built binary's --help.
add_custom_command(
  OUTPUT ${ZORVANE_DESKTOP_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVANE_DESKTOP_DIR}
  COMMAND $<TARGET_FILE:zorvane> --help > ${ZORVANE_DESKTOP_DIR}/help.txt
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/assets/desktop_files.py --out ${ZORVANE_DESKTOP_DIR}
          --help-text ${ZORVANE_DESKTOP_DIR}/help.txt --version ${PROJECT_VERSION}
  COMMAND gzip -9 -n -f -k ${ZORVANE_DESKTOP_DIR}/zorvane.6
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${ZORVANE_DESKTOP_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E touch ${ZORVANE_DESKTOP_STAMP}
  DEPENDS zorvane ${CMAKE_SOURCE_DIR}/assets/desktop_files.py ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Writing the desktop entry, icons, metainfo and man page"
  VERBATIM)
add_custom_target(zorvane_desktop_files ALL DEPENDS ${ZORVANE_DESKTOP_STAMP})

install(TARGETS zorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The score server: zorvane-scores, the replay checker it runs, and a systemd unit to run it with.
install(TARGETS zorvane-scores zorvane-replay-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zorvane-scores.service DESTINATION lib/systemd/system)
install(DIRECTORY ${ZORVANE_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvane/assets
        PATTERN ".stamp" EXCLUDE)
install(FILES ${ZORVANE_DESKTOP_DIR}/${ZORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZORVANE_DESKTOP_DIR}/${ZORVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${ZORVANE_DESKTOP_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${ZORVANE_DESKTOP_DIR}/zorvane.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${ZORVANE_DESKTOP_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zorvane)

# make package: a .deb whose dependencies dpkg-shlibdeps computes from the binary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Zorvane team <team@zorvane.org>")
set(CPACK_PACKAGE_VENDOR "The Zorvane team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: steer a jet board that carries a bouncing ball")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Steer a jet-powered board that carries a bouncing ball up an endless\ncourse of themed worlds. Fire the left or the right exhaust to push the\nboard sideways and both to climb; collect coins, fly through rings, chain\nhits on magic walls, and spend what you earn on new balls, boards and\npower-ups. Plays with a mouse, a keyboard or a gamepad.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zorvane.org")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/deb-layout.cmake)
include(CPack)
