# The Debian package: the two programs, the menu entry, the icon in the hicolor theme, the AppStream
# metainfo, the manual pages and the documentation Debian's policy asks for. Included by
# packaging/CMakeLists.txt on Linux when the client and jiema-cli are built.
include(GNUInstallDirs)
set(out ${CMAKE_CURRENT_BINARY_DIR}/linux)
set(src ${CMAKE_CURRENT_SOURCE_DIR}/linux)
set(doc ${CMAKE_INSTALL_DATADIR}/doc/jiema)
file(MAKE_DIRECTORY ${out})

install(TARGETS jiema jiema-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ${component})

# The menu entry is named after the program, as its windows' class and application id are (GTK
# takes them from the program name): desktops find the entry of a running window that way. The
# metainfo is named after the component id.
configure_file(${src}/jiema.metainfo.xml.in ${out}/${JIEMA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${src}/jiema.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications ${component})
install(FILES ${out}/${JIEMA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo ${component})

foreach(size IN LISTS JIEMA_ICON_SIZES)
  install(FILES ${JIEMA_ICON_DIR}/jiema-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME jiema.png ${component})
endforeach()
install(FILES ${JIEMA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps ${component})

# Manual pages: jiema-cli's is made from its --help texts, jiema's is written. Debian wants them
# compressed with gzip -9n (no name, no time stamp: reproducible), as the changelog.
configure_file(${src}/jiema.1.in ${out}/jiema.1 @ONLY)
add_custom_command(
  OUTPUT ${out}/jiema-cli.1.gz ${out}/jiema.1.gz ${out}/changelog.gz
  COMMAND bash ${src}/cli-manpage $<TARGET_FILE:jiema-cli> ${PROJECT_VERSION} ${JIEMA_RELEASE_DATE} > ${out}/jiema-cli.1
  COMMAND gzip -9n --force --keep ${out}/jiema-cli.1 ${out}/jiema.1
  COMMAND gzip -9n --stdout ${src}/changelog > ${out}/changelog.gz
  DEPENDS jiema-cli ${src}/cli-manpage ${out}/jiema.1 ${src}/changelog
  COMMENT "Making the manual pages"
  VERBATIM)
add_custom_target(jiema_package_docs ALL DEPENDS ${out}/jiema-cli.1.gz ${out}/jiema.1.gz ${out}/changelog.gz)
install(FILES ${out}/jiema-cli.1.gz ${out}/jiema.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 ${component})
install(FILES ${src}/copyright ${out}/changelog.gz ${CMAKE_CURRENT_SOURCE_DIR}/jiema-settings.ini.example
        DESTINATION ${doc} ${component})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # jiema_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "jiema developers <packages@jiema.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description (CPack puts the summary above it).
set(CPACK_PACKAGE_DESCRIPTION "jiema is a desktop client for an SMS-verification number-rental service:\n\
sign in, pick a project, rent phone numbers on two panels and watch the\n\
verification codes arrive. jiema-cli is the same client for terminals and\n\
scripts.")
