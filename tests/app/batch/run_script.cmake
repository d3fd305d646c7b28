cmake_minimum_required(VERSION 3.25)
# Runs quilmor on a batch script in a fresh copy of the test data, with a settings folder of its
# own, and checks the exit status, standard output, the error line and the files written.
#
#   QUILMOR        the program
#   DATA_DIR       copied to WORK_DIR/data, the folder the program starts in
#   WORK_DIR       emptied first
#   SCRIPT         the script; with STDIN=1 it is fed to "--batch -" instead
#   ARGS           other arguments in place of "--batch SCRIPT" (a ;-list)
#   EXIT           the expected exit status (0 unless given)
#   OUT            the file holding the expected standard output (the work folder's path
#                  written as @WORK@); not checked when not given
#   ERROR          a line that standard error must hold (@SCRIPT@ stands for the script name)
#   FILES          pairs "written=expected": a file the run wrote (relative to WORK_DIR/data)
#                  and the file it must equal byte for byte
#   PNG_SIZES      pairs "written=WxH": a PNG the run wrote and its size in pixels
#   ABSENT         files that the run must not have written
#   SETTINGS       a file that the run finds as its settings file, Quilmor.ini
#   NO_PLATFORM    1: no platform chosen and no display, so the program picks its own

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/config ${WORK_DIR}/runtime)
file(CHMOD ${WORK_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(COPY ${DATA_DIR}/ DESTINATION ${WORK_DIR}/data)
set(ENV{XDG_CONFIG_HOME} ${WORK_DIR}/config)
set(ENV{XDG_RUNTIME_DIR} ${WORK_DIR}/runtime)
if(NO_PLATFORM)
  unset(ENV{QT_QPA_PLATFORM})
  unset(ENV{DISPLAY})
  unset(ENV{WAYLAND_DISPLAY})
else()
  set(ENV{QT_QPA_PLATFORM} offscreen)
endif()
if(DEFINED SETTINGS)
  file(COPY_FILE ${SETTINGS} ${WORK_DIR}/config/Quilmor.ini)
endif()
set(run_dir ${WORK_DIR}/data)

if(DEFINED ARGS)
  set(command ${QUILMOR} ${ARGS})
  set(script_name "")
elseif(STDIN)
  set(command ${QUILMOR} --batch -)
  set(script_name "-")
else()
  set(command ${QUILMOR} --batch ${SCRIPT})
  set(script_name ${SCRIPT})
endif()
if(STDIN)
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${run_dir} TIMEOUT 60
    INPUT_FILE ${SCRIPT} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${run_dir} TIMEOUT 60
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()

set(problems "")
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
if(NOT "${status}" STREQUAL "${EXIT}")
  string(APPEND problems "exit status ${status}, expected ${EXIT}\n")
endif()

if(DEFINED OUT)
  set(expected_out "")
  if(EXISTS ${OUT})
    file(READ ${OUT} expected_out)
  endif()
  string(REPLACE "${run_dir}" "@WORK@" shown_out "${out}")
  if(NOT shown_out STREQUAL expected_out)
    file(WRITE ${WORK_DIR}/actual.out "${shown_out}")
    string(APPEND problems "standard output differs from ${OUT} (it is in ${WORK_DIR}/actual.out)\n")
  endif()
endif()

if(DEFINED ERROR)
  string(REPLACE "@SCRIPT@" "${script_name}" error_line "${ERROR}")
  string(FIND "\n${err}" "\n${error_line}\n" at)
  if(at EQUAL -1)
    string(APPEND problems "standard error lacks the line \"${error_line}\"\n")
  endif()
elseif(NOT script_name STREQUAL "")
  string(FIND "\n${err}" "\n${script_name}:" at)
  if(NOT at EQUAL -1)
    string(APPEND problems "a statement failed\n")
  endif()
endif()

foreach(pair IN LISTS FILES)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 written)
  list(GET pair 1 golden)
  if(NOT EXISTS ${run_dir}/${written})
    string(APPEND problems "${written} was not written\n")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${run_dir}/${written} ${golden}
      RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      string(APPEND problems "${written} differs from ${golden}\n")
    endif()
  endif()
endforeach()

foreach(pair IN LISTS PNG_SIZES)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 written)
  list(GET pair 1 size)
  if(NOT EXISTS ${run_dir}/${written})
    string(APPEND problems "${written} was not written\n")
    continue()
  endif()
  # The signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
  file(READ ${run_dir}/${written} head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 signature)
  string(SUBSTRING "${head}" 32 8 width_hex)
  string(SUBSTRING "${head}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT "${width}x${height}" STREQUAL "${size}")
    string(APPEND problems "${written} is not a ${size} PNG (${width}x${height})\n")
  endif()
endforeach()

foreach(name IN LISTS ABSENT)
  if(EXISTS ${run_dir}/${name})
    string(APPEND problems "${name} was written\n")
  endif()
endforeach()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${problems}--- standard output:\n${out}--- standard error:\n${err}")
endif()
