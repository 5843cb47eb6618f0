# Fails when `morvik --help` names an option that the man page, the reference of every option,
# has no entry for: each entry of its OPTIONS section is a .TP paragraph whose tag line names
# the option (`.BI \-\-output\-dir " DIR"`).
#   cmake -DPROGRAM=morvik -DMAN_PAGE=doc/morvik.1 [-DRUN=wine|...] -P help_in_man_page.cmake
# RUN is the command that runs the program (a cross build's emulator), its words joined by "|".

cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" run "${RUN}")
execute_process(COMMAND ${run} ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "morvik --help ended with ${status}")
endif()
# "--name=VALUE" stands for any option, and names none.
string(REGEX REPLACE "--[a-z]+=[A-Z]+" "" help "${help}")
string(REGEX MATCHALL "--[a-z][a-z-]*[a-z]" named "${help}")
list(REMOVE_DUPLICATES named)
if(named STREQUAL "")
  message(FATAL_ERROR "morvik --help names no option:\n${help}")
endif()

file(STRINGS "${MAN_PAGE}" lines)
set(in_options FALSE)
set(tag_next FALSE)
set(documented "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\.SH")
    set(in_options FALSE)
    if(line MATCHES "^\\.SH OPTIONS")
      set(in_options TRUE)
    endif()
  elseif(in_options AND tag_next)
    string(REPLACE "\\-" "-" tag "${line}")
    string(REGEX MATCHALL "--[a-z][a-z-]*[a-z]" options "${tag}")
    list(APPEND documented ${options})
  endif()
  set(tag_next FALSE)
  if(line STREQUAL ".TP")
    set(tag_next TRUE)
  endif()
endforeach()

set(missing "")
foreach(option IN LISTS named)
  if(NOT option IN_LIST documented)
    list(APPEND missing ${option})
  endif()
endforeach()
if(NOT missing STREQUAL "")
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "morvik --help names options that ${MAN_PAGE} has no entry for: ${missing}")
endif()
