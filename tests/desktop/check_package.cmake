# Builds the Debian package with cpack into a folder of its own and checks its control fields,
# its dependencies (found by dpkg-shlibdeps) and the files it holds.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${out}")
endif()
file(GLOB debs ${WORK_DIR}/quilmor_${VERSION}_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one quilmor_${VERSION}_*.deb, found: ${debs}\n${out}")
endif()

execute_process(COMMAND ${DPKG_DEB} --field ${debs}
  RESULT_VARIABLE status OUTPUT_VARIABLE control)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read ${debs}")
endif()
foreach(field "Package: quilmor" "Version: ${VERSION}" "Section: science"
    "Maintainer: Quilmor developers")
  if(NOT control MATCHES "(^|\n)${field}\n")
    message(FATAL_ERROR "the control file lacks '${field}':\n${control}")
  endif()
endforeach()
# The libraries the program links must be dependencies, with versions from their shlibs files,
# the SVG plug-ins that draw the window icon and the interface font's package.
string(REGEX MATCH "(^|\n)Depends: [^\n]*" depends "${control}")
foreach(package libc6 libstdc\\+\\+6 libqt6core6 libqt6gui6 libqt6widgets6 libfftw3-double3
    libqt6svg6 fonts-dejavu-extra)
  if(NOT depends MATCHES "[ ,]${package}( |,|$)")
    message(FATAL_ERROR "Depends lacks ${package}:${depends}")
  endif()
endforeach()

execute_process(COMMAND ${DPKG_DEB} --contents ${debs} OUTPUT_VARIABLE contents)
foreach(path ./usr/bin/quilmor ./usr/share/applications/${APP_ID}.desktop
    ./usr/share/metainfo/${APP_ID}.metainfo.xml ./usr/share/mime/packages/${APP_ID}.xml
    ./usr/share/icons/hicolor/scalable/apps/quilmor.svg
    ./usr/share/icons/hicolor/48x48/apps/quilmor.png ./usr/share/man/man1/quilmor.1.gz
    ./usr/share/doc/quilmor/copyright)
  string(REPLACE "+" "\\+" pattern "${path}")
  string(REPLACE "." "\\." pattern "${pattern}")
  if(NOT contents MATCHES " ${pattern}\n")
    message(FATAL_ERROR "the package lacks ${path}:\n${contents}")
  endif()
endforeach()
# Files belong to root, and the program is executable by everyone.
if(NOT contents MATCHES "-rwxr-xr-x root/root [^\n]* \\./usr/bin/quilmor\n")
  message(FATAL_ERROR "./usr/bin/quilmor has the wrong mode or owner:\n${contents}")
endif()
