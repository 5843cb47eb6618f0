# Builds the two floors of this folder as they are, which must work, and then with each fault
# below planted in a copy of its own, which must fail the build with the words given:
#   cmake -DFIXTURE=<this folder> -DFLOORS_CMAKE=<cmake/floors.cmake> -DWORK=<scratch>
#         -DGENERATOR=<generator> [-DCXX=<compiler>] [-DTOOLCHAIN=<file>] -P check.cmake
cmake_minimum_required(VERSION 3.20)

# Each case: its name, the file it changes, what it appends there ("@" for a semicolon), and
# what the failed build says ("-": the case must build).
set(cases
  "kept|src/low/low.cpp|-|-"
  "climbs out|src/low/low.cpp|#include \"../high/high.h\"|low.cpp: #include \"../high/high.h\" climbs out of its folder"
  "includes up|src/low/low.cpp|#include \"high/high.h\"|is above the floor of low, which sees low"
  "reaches in|src/high/high.cpp|#include \"low/inner/inner.h\"|reaches into low/inner"
  "calls up|src/low/low.cpp|int high()@ int callsUp() { return high()@ }|morvik_low_links_alone"
  "links up|CMakeLists.txt|target_link_libraries(morvik_low PRIVATE morvik_high)|morvik_low links morvik_high, which is not below it")

set(options -G ${GENERATOR} -DMORVIK_FLOORS_CMAKE=${FLOORS_CMAKE})
if(CXX)
  list(APPEND options -DCMAKE_CXX_COMPILER=${CXX})
endif()
if(TOOLCHAIN)
  list(APPEND options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 planted)
  list(GET fields 3 expected)
  string(REPLACE "@" ";" planted "${planted}")
  string(REPLACE " " "_" dir "${name}")
  set(copy ${WORK}/${dir})
  file(REMOVE_RECURSE ${copy})
  file(COPY ${FIXTURE}/ DESTINATION ${copy}/source PATTERN check.cmake EXCLUDE)
  if(file STREQUAL "CMakeLists.txt")
    file(READ ${copy}/source/${file} text)
    string(REPLACE "morvik_check_floors()" "${planted}\nmorvik_check_floors()" text "${text}")
    file(WRITE ${copy}/source/${file} "${text}")
  elseif(NOT planted STREQUAL "-")
    file(APPEND ${copy}/source/${file} "${planted}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${options} -S ${copy}/source -B ${copy}/build
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${copy}/build
                    RESULT_VARIABLE result OUTPUT_VARIABLE built ERROR_VARIABLE built)
    string(APPEND output "${built}")
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${output}")
  if(expected STREQUAL "-")
    if(NOT result EQUAL 0)
      string(APPEND failures "\n${name}: the build failed:\n${output}")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "\n${name}: the build did not fail")
  else()
    string(FIND "${said}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND failures "\n${name}: the build failed without \"${expected}\":\n${output}")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
