# What `cmake --install` puts where, and the packages CPack makes of it:
# a .deb on Linux, a zip of the one executable on Windows.

set(CPACK_PACKAGE_NAME tsvetolov)
set(CPACK_PACKAGE_VENDOR "The Tsvetolov developers")
# A Debian package must name its maintainer with an address; the project has
# none yet, so it gives one under the reserved .invalid domain.
set(CPACK_PACKAGE_CONTACT "The Tsvetolov developers <developers@tsvetolov.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calls random moves for a party floor game")
# A release tree's executable comes stripped from the build, its symbols
# kept apart; any other is stripped here.
if(NOT TSV_RELEASE)
  set(CPACK_STRIP_FILES ON)
else()
  # The packages' times are the tree's SOURCE_DATE_EPOCH, as the
  # executables' are. CPack itself gives their files root as owner, and
  # keeps the order of the install rules.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/cpack_times.cmake
       "set(ENV{SOURCE_DATE_EPOCH} ${TSV_SOURCE_DATE_EPOCH})\n")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_times.cmake)
endif()

if(WIN32)
  install(TARGETS tsvetolov RUNTIME DESTINATION .)
  install(FILES res/windows/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tsvetolov-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  include(GNUInstallDirs)
  install(TARGETS tsvetolov RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES res/linux/${APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES res/linux/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${APP_ID}.svg)
  set(icon_pngs)
  foreach(size 32 48 64 128 256)
    if(NOT size EQUAL 32 AND NOT size EQUAL 64)  # those two the FLTK backend renders already
      tsv_icon_png(${size})
    endif()
    list(APPEND icon_pngs ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${APP_ID}.png)
  endforeach()
  add_custom_target(icons ALL DEPENDS ${icon_pngs})

  # The manual page and the package's own documents, compressed as Debian
  # wants them.
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  set(manual ${CMAKE_CURRENT_BINARY_DIR}/tsvetolov.6.gz)
  add_custom_command(
    OUTPUT ${changelog} ${manual}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/res/linux/changelog > ${changelog}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/res/linux/tsvetolov.6 > ${manual}
    DEPENDS res/linux/changelog res/linux/tsvetolov.6)
  add_custom_target(documents ALL DEPENDS ${changelog} ${manual})
  install(FILES res/linux/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tsvetolov)
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Debian's games section wants its programs in /usr/games; ours is in bin.
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Every press of Start calls one random move, a limb and a colour, shows\n"
    "it as text and paints that limb's circle in the colour. Restart whitens\n"
    "the four circles for a new game. The texts are in Russian.")
endif()

include(CPack)
