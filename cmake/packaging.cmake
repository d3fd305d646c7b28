# Desktop integration and the Debian package: what `cmake --install` puts in place besides the
# executable (desktop entry, icons, AppStream metainfo, manual page) and the `cpack -G DEB` setup.

include(GNUInstallDirs)

set(QUILMOR_APP_ID "org.quilmor.Quilmor")
set(QUILMOR_HOMEPAGE "https://quilmor.org" CACHE STRING "The project's web page")
set(QUILMOR_BUGTRACKER "${QUILMOR_HOMEPAGE}/issues" CACHE STRING "Where users report faults")
set(QUILMOR_SCREENSHOT_URL "${QUILMOR_HOMEPAGE}/screenshot.png" CACHE STRING
    "Web address of docs/screenshot.png, shown by software centres")
set(QUILMOR_RELEASE_DATE "2026-12-22")
# PNG sizes of the icon theme, besides the scalable SVG.
set(QUILMOR_ICON_SIZES 16 22 24 32 48 64 128 256)

set(resources ${PROJECT_SOURCE_DIR}/src/app/resources)
set(generated ${PROJECT_BINARY_DIR}/desktop)

# The PNG icons are drawn from the SVG at build time by a small tool of ours, into the build tree.
add_executable(quilmor_render_icon ${resources}/render_icon.cpp)
target_link_libraries(quilmor_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(icon_pngs)
foreach(size IN LISTS QUILMOR_ICON_SIZES)
  set(png ${generated}/icons/hicolor/${size}x${size}/apps/quilmor.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/hicolor/${size}x${size}/apps
    COMMAND quilmor_render_icon ${resources}/quilmor.svg ${png} ${size}
    DEPENDS quilmor_render_icon ${resources}/quilmor.svg
    COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian wants manual pages compressed, without a time stamp so that builds are reproducible.
set(man_page ${generated}/quilmor.1.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/quilmor.1 > ${man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/quilmor.1
  COMMENT "Compressing the manual page")

add_custom_target(quilmor_desktop_files ALL DEPENDS ${icon_pngs} ${man_page})

configure_file(${resources}/${QUILMOR_APP_ID}.metainfo.xml.in
  ${generated}/${QUILMOR_APP_ID}.metainfo.xml @ONLY)

install(FILES ${resources}/${QUILMOR_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${resources}/quilmor.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${generated}/${QUILMOR_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The type of series files (*.dat), which the desktop entry opens.
install(FILES ${resources}/${QUILMOR_APP_ID}.mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${QUILMOR_APP_ID}.xml)
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian-copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quilmor RENAME copyright)

# The Debian package. Its library dependencies come from dpkg-shlibdeps; the Qt plug-ins that Qt
# loads at run time are named by hand: the SVG plug-ins draw the window icon.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilmor)
set(CPACK_PACKAGE_VENDOR "Quilmor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "Quilmor is a small, fast desktop tool for the statistical analysis of numeric time series.
A series is a plain text file with one number per line. The selected series is read at once,
its summary statistics, autocorrelation and spectrum are computed and it is drawn as a line
chart. It can be transformed, drawn as a histogram, autocorrelation, spectrum, correlogram,
XY chart, cross-correlation or radial chart, and saved; a multiple linear regression or an
FDH efficiency analysis runs over several series. A batch mode runs an analysis from a
script. The user interface is in Italian.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUILMOR_HOMEPAGE})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quilmor developers")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# fonts-dejavu-extra: the condensed face of the interface, in which the chart headers fit.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-dejavu-extra")
# qt6-translations-l10n: Qt's Italian texts for the standard dialogs and buttons.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
