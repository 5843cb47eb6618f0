# The letter-case table, src/names/case_table.cpp, is generated from the Unicode Character
# Database and committed, so that a build needs neither the database nor the generator. Where
# UnicodeData.txt is found (Debian: apt-get install unicode-data) and the build runs its own
# programs (no cross build), the target morvik_case_table builds the generator and writes the
# table anew:
#   cmake --build build --target morvik_case_table && git diff src/names/case_table.cpp
set(MORVIK_UNICODE_DATA /usr/share/unicode/UnicodeData.txt CACHE FILEPATH
    "UnicodeData.txt of the Unicode Character Database, for the morvik_case_table target")
if(NOT CMAKE_CROSSCOMPILING AND EXISTS "${MORVIK_UNICODE_DATA}")
  # The database's version, as DerivedAge.txt beside it names itself, for the table's header.
  get_filename_component(unicode_dir "${MORVIK_UNICODE_DATA}" DIRECTORY)
  set(unicode_version "")
  if(EXISTS "${unicode_dir}/DerivedAge.txt")
    file(STRINGS "${unicode_dir}/DerivedAge.txt" unicode_age LIMIT_COUNT 1)
    if(unicode_age MATCHES "DerivedAge-([0-9.]+)\\.txt")
      set(unicode_version "${CMAKE_MATCH_1}")
    endif()
  endif()
  add_executable(make_case_table EXCLUDE_FROM_ALL tools/make_case_table.cpp)
  add_custom_target(morvik_case_table
    COMMAND make_case_table "${MORVIK_UNICODE_DATA}"
            "${PROJECT_SOURCE_DIR}/src/names/case_table.cpp" ${unicode_version}
    DEPENDS make_case_table
    COMMENT "Writing src/names/case_table.cpp from ${MORVIK_UNICODE_DATA}"
    VERBATIM)
endif()
