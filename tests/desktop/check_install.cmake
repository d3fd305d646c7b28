# Installs the build into a staging folder (DESTDIR) under /usr and checks that exactly the
# expected files are there, that the PNG icons have their sizes, and that the installed desktop
# entry and metainfo pass their validators in place.
file(REMOVE_RECURSE ${WORK_DIR})
set(ENV{DESTDIR} ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()
set(root ${WORK_DIR}/usr)

set(expected
  bin/quilmor
  share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml
  share/mime/packages/${APP_ID}.xml
  share/icons/hicolor/scalable/apps/quilmor.svg
  share/man/man1/quilmor.1.gz
  share/doc/quilmor/copyright)
foreach(size IN LISTS ICON_SIZES)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/quilmor.png)
endforeach()
list(SORT expected)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed_lines "${installed}")
  string(REPLACE ";" "\n  " expected_lines "${expected}")
  message(FATAL_ERROR
    "installed files differ\nexpected:\n  ${expected_lines}\ninstalled:\n  ${installed_lines}")
endif()

execute_process(COMMAND test -x ${root}/bin/quilmor RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "bin/quilmor is not executable")
endif()

# A PNG's width and height are the two big-endian words after the IHDR tag, at byte 16.
foreach(size IN LISTS ICON_SIZES)
  set(png ${root}/share/icons/hicolor/${size}x${size}/apps/quilmor.png)
  file(READ ${png} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${png}: not a ${size}x${size} PNG (${width}x${height}, ${signature})")
  endif()
endforeach()

# The manual page is the one in the source tree, compressed, and carries the project's version.
execute_process(COMMAND gzip -d -c ${root}/share/man/man1/quilmor.1.gz
  OUTPUT_VARIABLE man_text RESULT_VARIABLE status)
file(READ ${MAN_SOURCE} man_source)
if(NOT status EQUAL 0 OR NOT man_text STREQUAL man_source)
  message(FATAL_ERROR "the installed manual page is not docs/quilmor.1")
endif()
if(NOT man_source MATCHES "\n\\.TH QUILMOR 1 \"[^\"]*\" \"Quilmor ${VERSION}\"")
  message(FATAL_ERROR "docs/quilmor.1: the .TH line does not name version ${VERSION}")
endif()

# The metainfo names the installed desktop entry, the icon and the version being installed.
file(READ ${root}/share/metainfo/${APP_ID}.metainfo.xml metainfo)
foreach(needle
    "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
    "<icon type=\"stock\">quilmor</icon>"
    "<release version=\"${VERSION}\"")
  string(FIND "${metainfo}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the metainfo lacks ${needle}")
  endif()
endforeach()
file(STRINGS ${root}/share/applications/${APP_ID}.desktop icon_line REGEX "^Icon=")
if(NOT icon_line STREQUAL "Icon=quilmor")
  message(FATAL_ERROR "the desktop entry's icon is '${icon_line}', not the installed quilmor icon")
endif()

# The entry opens series files and delimited text, several at once, and claims no other type.
file(STRINGS ${root}/share/applications/${APP_ID}.desktop exec_line REGEX "^Exec=")
file(STRINGS ${root}/share/applications/${APP_ID}.desktop mime_line REGEX "^MimeType=")
if(NOT exec_line STREQUAL "Exec=quilmor %F" OR NOT mime_line STREQUAL
   "MimeType=application/x-quilmor-series\;text/csv\;text/tab-separated-values\;")
  message(FATAL_ERROR "the desktop entry opens '${exec_line}' for '${mime_line}'")
endif()
# The installed type of series files is one the desktop's database takes, with its *.dat glob.
find_program(UPDATE_MIME_DATABASE update-mime-database)
if(UPDATE_MIME_DATABASE)
  # Run as if the staging folder were where the desktop looks, so it says nothing about that.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_DIRS=${root}/share
                          ${UPDATE_MIME_DATABASE} ${root}/share/mime
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(STRINGS ${root}/share/mime/globs2 globs REGEX "x-quilmor-series")
  if(NOT status EQUAL 0 OR NOT out STREQUAL "" OR NOT globs MATCHES ":application/x-quilmor-series:\\*\\.dat")
    message(FATAL_ERROR "update-mime-database on the installed type: ${out}${globs}")
  endif()
  file(REMOVE_RECURSE ${root}/share/mime)
endif()

execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${root}/share/applications/${APP_ID}.desktop
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate on the installed entry:\n${out}")
endif()
# validate-tree checks the metainfo together with the desktop entry and icons it refers to.
execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --no-color ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR out MATCHES "(^|\n)[EWI]: ")
  message(FATAL_ERROR "appstreamcli validate-tree on the installed files:\n${out}")
endif()
