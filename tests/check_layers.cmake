# The include graph between the source folders, computed from the sources, against the layers:
#   cmake -DSOURCE_DIR=<top of the tree> -P check_layers.cmake
# Every `#include "<folder>/..."` (or `<folder/...>`) of a file in src/ is an arrow from the
# file's folder to <folder>. It fails on an arrow from the engine to the application, on an arrow between
# application folders or between engine folders that does not run down the layer orders below,
# and on an include whose path climbs out of a folder ("../"), which would slip past both. A
# folder of src/app or src/engine that is not in its order fails too, so that a new one is given
# its place; a folder listed before it is made passes.

cmake_minimum_required(VERSION 3.25)

# The application's layers, from the top: each folder may include only the folders after it
# (and the engine). CONTRIBUTING.md draws the same order.
set(app_layers program batch window commands view dialogs surfaces workspace)

# The engine's folders, from the bottom: each may include only the folders before it.
set(engine_layers threads files calendar analysis transform regression timeseries charts series settings)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers.cmake needs -DSOURCE_DIR=<top of the tree>")
endif()

file(GLOB app_folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src/app ${SOURCE_DIR}/src/app/*)
file(GLOB engine_folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src/engine
     ${SOURCE_DIR}/src/engine/*)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)

set(faults "")
set(arrows "")
foreach(source IN LISTS sources)
  # A path with a ".." part, in quotes or brackets, reaches past the include roots.
  file(STRINGS ${SOURCE_DIR}/${source} climbing
       REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?\\.\\.[/\\\\]")
  foreach(line IN LISTS climbing)
    list(APPEND faults "${source}: an include climbs out of its folder (${line})")
  endforeach()
  if(source MATCHES "^src/engine/([^/]+)/")
    set(from_layer engine)
    set(from ${CMAKE_MATCH_1})
    if(NOT from IN_LIST engine_layers)
      list(APPEND faults
           "src/engine/${from} has no place in the engine's layer order of check_layers.cmake")
    endif()
  elseif(source MATCHES "^src/app/([^/]+)/")
    set(from_layer app)
    set(from ${CMAKE_MATCH_1})
    if(NOT from IN_LIST app_layers AND NOT from STREQUAL "resources")
      list(APPEND faults "src/app/${from} has no place in the layer order of check_layers.cmake")
    endif()
  elseif(source MATCHES "^src/(engine|app)/")
    list(APPEND faults "${source} stands in no folder of ${CMAKE_MATCH_1}")
    continue()
  else()
    continue() # src/main.cpp stands above everything
  endif()
  # In brackets too: the include roots serve both forms.
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">/]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">/]+)/.*$" "\\1" to "${line}")
    if(to STREQUAL from)
      continue()
    endif()
    if(to IN_LIST app_folders)
      set(to_layer app)
    elseif(to IN_LIST engine_folders)
      set(to_layer engine)
    else()
      continue() # a header of a library
    endif()
    list(APPEND arrows "${from_layer}/${from} -> ${to_layer}/${to}")
    if(from_layer STREQUAL "engine" AND to_layer STREQUAL "app")
      list(APPEND faults "${source}: the engine includes the application (${line})")
    elseif(from_layer STREQUAL to_layer)
      # app_layers run from the top, engine_layers from the bottom: an arrow goes down either.
      list(FIND ${from_layer}_layers ${from} from_rank)
      list(FIND ${from_layer}_layers ${to} to_rank)
      set(down FALSE)
      if(from_layer STREQUAL "app" AND to_rank GREATER from_rank)
        set(down TRUE)
      elseif(from_layer STREQUAL "engine" AND to_rank LESS from_rank)
        set(down TRUE)
      endif()
      if(to_rank LESS 0 OR from_rank LESS 0 OR NOT down)
        list(APPEND faults "${source}: ${from} includes ${to}, against the layer order (${line})")
      endif()
    endif()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES arrows)
list(SORT arrows)
list(REMOVE_DUPLICATES faults)
if(faults)
  list(JOIN faults "\n  " fault_text)
  list(JOIN arrows "\n  " arrow_text)
  list(REVERSE engine_layers)
  message(FATAL_ERROR "The include graph runs against the layers:\n  ${fault_text}\n"
                      "Layer order, from the top: ${app_layers}, then the engine: "
                      "${engine_layers}.\n"
                      "The folder graph:\n  ${arrow_text}")
endif()
list(LENGTH arrows arrow_count)
message(STATUS "${arrow_count} arrows between folders, all down the layers")
