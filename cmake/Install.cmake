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

# The manual page and the changelog, compressed as Debian keeps them (gzip -9n: no
# name or time stamp inside, so the same source gives the same bytes), and the
# copyright file.
set(TARVEL_DEBIAN ${PROJECT_SOURCE_DIR}/data/debian)
foreach(page tarvel.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${page}.gz
                     COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip
                             ${TARVEL_DEBIAN}/${page} ${CMAKE_BINARY_DIR}/${page}.gz
                     DEPENDS ${TARVEL_DEBIAN}/${page} VERBATIM)
endforeach()
add_custom_target(tarvel_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/tarvel.1.gz
                                          ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/tarvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz ${TARVEL_DEBIAN}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvel)
set(CPACK_PACKAGE_VENDOR "The Tarvel developers")
set(CPACK_PACKAGE_CONTACT "The Tarvel developers <tarvel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download manager for one file at a time")
# Debian shows each line of the long description indented by one blank: within 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Tarvel downloads one file from a web address: type a URL, pick where to\n"
       "save it, and watch a gauge and a byte count until it is done. A Stop\n"
       "button ends a transfer early.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tarvel.example.org/)
# The libraries the program links come from dpkg-shlibdeps; the fonts that stand in for
# the designs' faces are no library, so they are recommended by name, and so is the
# desktop's opener that the About window's page and mail links start, and Qt's translations
# (the save dialog's own texts in the user's language), and Qt's GTK platform theme, through
# which a GNOME desktop's own file chooser is the save dialog. The desktop's proxy settings are
# read through modules that GIO loads at run time: GNOME's resolver (glib-networking) with
# its schema, and the PAC runner on the session bus (glib-networking-services) with the
# engine that runs PAC scripts (libproxy1-plugin-webkit). Without them the environment's
# proxy variables still work.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-liberation2, xdg-utils, qt6-translations-l10n, qt6-gtk-platformtheme, glib-networking, gsettings-desktop-schemas, glib-networking-services, libproxy1-plugin-webkit")
include(CPack)
