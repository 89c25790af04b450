# `cmake --install` for a Linux desktop: the program, its soundfont, its menu entry, its icon in
# the hicolor theme at every size the desktop may ask for, and the AppStream metadata software
# centres read.
include(GNUInstallDirs)

set(PLUMVANE_APP_ID io.github.plumvane.Plumvane)
set(PLUMVANE_ICON_SIZES 16 24 32 48 64 128 256)
set(PLUMVANE_ICON_THEME ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

install(TARGETS plumvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Where the layer looks for it: <bindir>/../share/plumvane.
install(FILES ${PLUMVANE_SOUNDFONT} DESTINATION ${CMAKE_INSTALL_DATADIR}/plumvane)
# The menu entry names the program by its installed path, known only at install time (--prefix).
install(
  CODE "
  set(PLUMVANE_APP_ID \"${PLUMVANE_APP_ID}\")
  set(PLUMVANE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(PLUMVANE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(PLUMVANE_DESKTOP_IN \"${CMAKE_SOURCE_DIR}/assets/linux/${PLUMVANE_APP_ID}.desktop.in\")
  set(PLUMVANE_SCRATCH \"${CMAKE_BINARY_DIR}/install-time\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/desktop_entry.cmake\")
")
install(FILES ${CMAKE_SOURCE_DIR}/assets/linux/${PLUMVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${PLUMVANE_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/png/plumvane-${size}.png
          DESTINATION ${PLUMVANE_ICON_THEME}/${size}x${size}/apps RENAME ${PLUMVANE_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/plumvane.svg
        DESTINATION ${PLUMVANE_ICON_THEME}/scalable/apps RENAME ${PLUMVANE_APP_ID}.svg)
install(FILES ${CMAKE_SOURCE_DIR}/assets/linux/plumvane.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
