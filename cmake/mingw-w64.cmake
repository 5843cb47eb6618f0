# Cross-builds the Windows program with MinGW-w64 (Debian: g++-mingw-w64-x86-64):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The tests then run under Wine (Debian: wine64) through ctest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(MORVIK_MINGW_CC NAMES x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc REQUIRED)
find_program(MORVIK_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ REQUIRED)
set(CMAKE_C_COMPILER ${MORVIK_MINGW_CC})
set(CMAKE_CXX_COMPILER ${MORVIK_MINGW_CXX})
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained morvik.exe: no MinGW runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The programs are 64-bit, and run under Wine's 64-bit loader itself. Debian's `wine` is a script
# that picks the 32-bit loader or the 64-bit one and, with only the 64-bit one installed, says
# "it looks like wine32 is missing" on every start that WINEDEBUG does not silence altogether;
# it also tells the loader its own path for the processes it starts (WINELOADER), as the
# emulator does here. Where no wine64 is found, `wine` is the loader.
find_program(MORVIK_WINE64 wine64 PATHS /usr/lib/wine)
find_program(MORVIK_WINE wine)
if(MORVIK_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINELOADER=${MORVIK_WINE64}
      ${MORVIK_WINE64})
elseif(MORVIK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVIK_WINE})
endif()
