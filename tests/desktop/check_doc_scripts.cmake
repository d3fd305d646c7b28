# Runs the batch scripts kept in docs/ as the README says, on a copy of the examples with a
# settings folder of its own, and checks what they write: the README example's differenced
# series and spectrum chart, the series imported from the example CSV, and the screenshot.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/docs ${WORK_DIR}/config)
file(COPY ${SOURCE_DIR}/examples DESTINATION ${WORK_DIR})
set(ENV{XDG_CONFIG_HOME} ${WORK_DIR}/config)
set(ENV{QT_QPA_PLATFORM} offscreen)

function(run_script name)
  execute_process(COMMAND ${QUILMOR} --batch ${SOURCE_DIR}/docs/${name}
    WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 60
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "docs/${name} exited with ${status}:\n${out}${err}")
  endif()
endfunction()

function(check_png path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} was not written")
  endif()
  file(READ ${path} signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${path} is not a PNG image")
  endif()
endfunction()

run_script(example.quilmor-batch)
# 96 monthly sales give 95 first differences, one a line with CR LF line ends.
# Read as hex: a text read drops the CRs. The file is ASCII digits, signs and points, so no byte
# pair out of step can look like 0d0a or 0a.
file(READ ${WORK_DIR}/examples/DVENDITE.dat differences HEX)
string(REGEX MATCHALL "0d0a" crlf "${differences}")
string(REGEX MATCHALL "0a" lf "${differences}")
file(STRINGS ${WORK_DIR}/examples/DVENDITE.dat values REGEX "^-?[0-9]+\\.[0-9]+\r?$")
list(LENGTH crlf crlf_count)
list(LENGTH lf lf_count)
list(LENGTH values value_count)
if(NOT crlf_count EQUAL 95 OR NOT lf_count EQUAL 95 OR NOT value_count EQUAL 95)
  message(FATAL_ERROR "DVENDITE.dat: ${value_count} numbers, ${crlf_count} CR LF and "
                      "${lf_count} line ends, not 95 of each")
endif()
check_png(${WORK_DIR}/examples/DVENDITE-spettro.png)

# The import of the example CSV: two series of 24 months, the two empty readings interpolated,
# each value in its exact form ("110", "5.3", "1.5e-07").
run_script(import.quilmor-batch)
foreach(name PIOGGIA_MM TEMPERATURA_C)
  file(STRINGS ${WORK_DIR}/examples/${name}.DAT values
       REGEX "^-?[0-9]+(\\.[0-9]+)?(e[-+][0-9]+)?\r?$")
  list(LENGTH values value_count)
  if(NOT value_count EQUAL 24)
    message(FATAL_ERROR "${name}.DAT: ${value_count} numbers, not 24")
  endif()
endforeach()

run_script(screenshot.quilmor-batch)
check_png(${WORK_DIR}/docs/screenshot.png)
