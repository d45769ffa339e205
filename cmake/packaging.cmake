# What `cmake --install` puts where on Linux (the Debian package installs
# it the same way, from debian/), and the zip of the one executable that
# a Windows tree makes.

if(WIN32)
  if(NOT TSV_RELEASE)
    return()
  endif()
  # tsvetolov-VERSION-windows-ARCH.zip: the executable and README.txt.
  set(zip ${CMAKE_CURRENT_BINARY_DIR}/tsvetolov-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}.zip)
  set(zip_tool ${PROJECT_SOURCE_DIR}/cmake/windows_zip.py)
  add_custom_command(
    OUTPUT ${zip}
    COMMAND Python3::Interpreter ${zip_tool} ${zip} ${TSV_SOURCE_DATE_EPOCH} $<TARGET_FILE:tsvetolov>
            ${PROJECT_SOURCE_DIR}/res/windows/README.txt
    DEPENDS tsvetolov ${zip_tool} res/windows/README.txt ${CMAKE_BINARY_DIR}/source_date_epoch
    COMMENT "Zipping the executable with its README")
  add_custom_target(windows_zip ALL DEPENDS ${zip})
else()
  include(GNUInstallDirs)
  # Debian's policy puts games in /usr/games, and the desktop entry names
  # the program where it is installed.
  set(TSV_INSTALL_GAMESDIR games CACHE STRING "Where the program goes, under the prefix")
  set(TSV_PROGRAM_PATH ${CMAKE_INSTALL_PREFIX}/${TSV_INSTALL_GAMESDIR}/tsvetolov)
  configure_file(res/linux/${APP_ID}.desktop.in ${APP_ID}.desktop @ONLY)
  install(TARGETS tsvetolov RUNTIME DESTINATION ${TSV_INSTALL_GAMESDIR})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES res/linux/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${APP_ID}.svg)
  set(icon_pngs)
  foreach(size 32 48 64 128 256)
    if(NOT size EQUAL 32 AND NOT size EQUAL 64)  # those two the Linux backend renders already
      tsv_icon_png(${size})
    endif()
    list(APPEND icon_pngs ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${APP_ID}.png)
  endforeach()
  add_custom_target(icons ALL DEPENDS ${icon_pngs})
  install(FILES res/linux/tsvetolov.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
