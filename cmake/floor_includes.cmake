# Checks the includes of every source file in src against the floors, and fails naming each
# include that breaks them; on success touches STAMP. Run at build time:
#   cmake -DSOURCE=<src> -DTABLE=<floors table> -DSTAMP=<file> -P floor_includes.cmake
# TABLE sets morvik_floors (the floors) and morvik_sees_<floor> (the folders each one may
# include from, its own first). An include is kept to the floors when:
#   - no part of its path is "..", and it is not absolute: the compiler looks for a quoted
#     include beside the including file first, and from there ".." reaches any folder in src
#     whatever the include roots hold;
#   - its first folder, where it has one, is one that the including file's floor sees;
#   - a path into a folder within a floor (host/posix/..., host/win32/...) comes from inside
#     that folder: each system's host code is its own; but the browser's host, which is the
#     POSIX one in Emscripten's file system less what it replaces, reaches into host/posix.
# This holds where the include roots cannot be made of links too, so that there the floors
# are still kept.
cmake_minimum_required(VERSION 3.20)
include(${TABLE})

file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*.h ${SOURCE}/*.hpp ${SOURCE}/*.cpp
     ${SOURCE}/*.inc ${SOURCE}/*.rc)
file(GLOB folders RELATIVE ${SOURCE} ${SOURCE}/*)
set(faults "")
foreach(folder ${folders})
  if(IS_DIRECTORY ${SOURCE}/${folder} AND NOT folder IN_LIST morvik_floors)
    string(APPEND faults "\n  src/${folder} is no floor: give it a line morvik_floor(${folder} ...)")
  endif()
endforeach()

foreach(file ${files})
  string(REGEX MATCH "^[^/]+" floor "${file}")
  if(NOT floor IN_LIST morvik_floors)
    continue()  # a file at the top of src, or in a folder named as a fault above
  endif()
  get_filename_component(folder_of_file ${file} DIRECTORY)
  file(STRINGS ${SOURCE}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
      continue()
    endif()
    set(quoted ${CMAKE_MATCH_1})
    string(REPLACE "\\" "/" path "${CMAKE_MATCH_2}")
    string(REGEX MATCH "^[^/]+" first "${path}")
    set(fault "")
    if(path MATCHES "^/|^[A-Za-z]:|(^|/)\\.\\.(/|$)")
      set(fault "climbs out of its folder")
    elseif(NOT path MATCHES "/")
      # A file beside the includer, or one on the include path such as a system header
    elseif(quoted STREQUAL "<" AND NOT IS_DIRECTORY ${SOURCE}/${first})
      # A system header or a library's, not one of src
    elseif(NOT first IN_LIST morvik_floors)
      set(fault "starts from no floor's folder: a path in src starts from its floor, as host/...")
    elseif(NOT first IN_LIST morvik_sees_${floor})
      list(JOIN morvik_sees_${floor} ", " sees)
      set(fault "is above the floor of ${floor}, which sees ${sees}")
    else()
      # Each folder of the path within the floor keeps its files to itself.
      get_filename_component(target_folder ${path} DIRECTORY)
      string(REPLACE "/" ";" parts "${target_folder}")
      list(POP_FRONT parts inner)
      foreach(part ${parts})
        string(APPEND inner "/${part}")
        string(FIND "${folder_of_file}/" "${inner}/" at)
        if(folder_of_file STREQUAL "host/browser" AND inner STREQUAL "host/posix")
          continue()
        endif()
        if(IS_DIRECTORY ${SOURCE}/${inner} AND NOT at EQUAL 0)
          set(fault "reaches into ${inner}, whose files are for ${inner} alone")
          break()
        endif()
      endforeach()
    endif()
    if(fault)
      string(STRIP "${line}" line)
      string(APPEND faults "\n  src/${file}: ${line} ${fault}")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that break the floors:${faults}")
endif()
file(TOUCH ${STAMP})
