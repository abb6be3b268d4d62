# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which std::thread and std::mutex need). Tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FENROW_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FENROW_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FENROW_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${FENROW_MINGW_PREFIX}-windres)

# Libraries built for Windows (curl, GoogleTest) live under the prefixes
# that scripts/prepare-windows.sh prints; pass them as CMAKE_PREFIX_PATH.
# They are roots of their own, so that nothing of the build machine's
# /usr is taken for Windows.
set(CMAKE_FIND_ROOT_PATH /usr/${FENROW_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static, so that the programs need none of the MinGW runtime DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(FENROW_WINE wine)
if(FENROW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FENROW_WINE})
endif()
