# Install rules in the freedesktop places, and the Debian package made from them by CPack
# (scripts/package). Only the program and its desktop files are installed: the tests, the
# benchmark driver and the screenshot tool stay in the build folder.
include(GNUInstallDirs)

set(TARVEL_APP_ID org.example.Tarvel)

install(TARGETS tarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/${TARVEL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/${TARVEL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icon at every size the generator draws, and as SVG.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvel)
set(CPACK_PACKAGE_VENDOR "The Tarvel developers")
set(CPACK_PACKAGE_CONTACT "The Tarvel developers <tarvel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download manager for one file at a time")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Tarvel downloads one file from a web address: type a URL, pick where to save it,\n"
       "and watch a gauge and a byte count until it is done. A Stop button ends a transfer\n"
       "early.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tarvel.example.org/)
# The libraries the program links come from dpkg-shlibdeps; the fonts that stand in for
# the designs' faces are no library, so they are recommended by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
include(CPack)
