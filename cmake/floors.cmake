# The floors: one static library a folder of src, named morvik_<folder>, each standing on the
# floors below it. `morvik_floor(<folder> <the folders below it>...)` declares one, once its
# library exists; `morvik_check_floors(<programs>...)`, called when every library has its
# sources and links, makes the build keep them, and the programs named wait for the checks, so
# that a build of one of them alone keeps the floors too.
#
# A floor's library links the libraries of the folders below it and nothing else, and compiles
# against an include root of its own that holds its folder and those and nothing else, so that
# an include of a higher floor does not compile: build/floors/host holds host and names, each a
# link to its folder in src. What links a library sees its root too, and so what links the app
# sees all of src. Where links cannot be made (Windows without the right to), each library sees
# all of src, and the check of the includes still keeps the floors.
function(morvik_floor floor)
  set(root ${CMAKE_BINARY_DIR}/floors/${floor})
  foreach(folder ${floor} ${ARGN})
    if(NOT EXISTS ${root}/${folder})
      file(MAKE_DIRECTORY ${root})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} RESULT failed
           SYMBOLIC)
      if(failed)
        message(STATUS "No link for the floors (${failed}): every library sees all of src")
        set(root ${PROJECT_SOURCE_DIR}/src)
        break()
      endif()
    endif()
  endforeach()
  target_include_directories(morvik_${floor} PUBLIC ${root})
  foreach(folder ${ARGN})
    target_link_libraries(morvik_${floor} PUBLIC morvik_${folder})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY MORVIK_FLOORS ${floor})
  set_property(GLOBAL PROPERTY MORVIK_FLOOR_${floor} ${floor} ${ARGN})
endfunction()

# Keeps the floors three ways, each of which fails the build:
#   - here, at configure time: no floor's library links another floor's that is not below it;
#   - before any floor compiles: every include in src keeps to the floors
#     (cmake/floor_includes.cmake), whether or not the include roots could be made;
#   - each floor's library, every object of it, is linked into a program of its own with the
#     floors below it and nothing more, so that a call up to a higher floor, even through a
#     declaration written by hand, is an undefined symbol there: the program that links all the
#     floors at once cannot supply it.
function(morvik_check_floors)
  get_property(floors GLOBAL PROPERTY MORVIK_FLOORS)
  set(table "set(morvik_floors ${floors})\n")
  foreach(floor ${floors})
    get_property(sees GLOBAL PROPERTY MORVIK_FLOOR_${floor})
    string(APPEND table "set(morvik_sees_${floor} ${sees})\n")
    set(below ${sees})
    list(REMOVE_AT below 0)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links morvik_${floor} ${property})
      foreach(link ${links})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(link MATCHES "^morvik_(.+)$" AND CMAKE_MATCH_1 IN_LIST floors
           AND NOT CMAKE_MATCH_1 IN_LIST below)
          list(JOIN sees " " declared)
          message(FATAL_ERROR "morvik_${floor} links ${link}, which is not below it "
                              "(morvik_floor(${declared}))")
        endif()
      endforeach()
    endforeach()
  endforeach()

  set(dir ${CMAKE_BINARY_DIR}/floors)
  file(CONFIGURE OUTPUT ${dir}/table.cmake CONTENT "${table}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/floor_includes.cmake)
  add_custom_command(OUTPUT ${dir}/includes_kept
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/src -DTABLE=${dir}/table.cmake
            -DSTAMP=${dir}/includes_kept -P ${script}
    DEPENDS ${sources} ${dir}/table.cmake ${script}
    COMMENT "Checking the includes of src against the floors"
    VERBATIM)
  add_custom_target(morvik_floor_includes DEPENDS ${dir}/includes_kept)

  foreach(floor ${floors})
    add_dependencies(morvik_${floor} morvik_floor_includes)
  endforeach()
  if(CMAKE_VERSION VERSION_LESS 3.24)
    message(STATUS "The floors are not linked alone: that needs CMake 3.24")
    return()
  endif()
  # Emscripten's linker takes no whole archive; the native builds link each floor alone.
  if(EMSCRIPTEN)
    return()
  endif()
  file(CONFIGURE OUTPUT ${dir}/main.cpp CONTENT "int main() { return 0; }\n")
  foreach(floor ${floors})
    add_executable(morvik_${floor}_links_alone ${dir}/main.cpp)
    target_link_libraries(morvik_${floor}_links_alone PRIVATE
                          "$<LINK_LIBRARY:WHOLE_ARCHIVE,morvik_${floor}>")
    set_target_properties(morvik_${floor}_links_alone PROPERTIES
                          RUNTIME_OUTPUT_DIRECTORY ${dir})
    foreach(program ${ARGN})
      add_dependencies(${program} morvik_${floor}_links_alone)
    endforeach()
  endforeach()
endfunction()
