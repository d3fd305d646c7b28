# Runs COMMAND with the list ARGS and fails unless it exits with 0 and writes nothing at all.
execute_process(COMMAND ${COMMAND} ${ARGS}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "${COMMAND} exited with ${status}:\n${out}${err}")
endif()
