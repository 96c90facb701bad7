# Cross-builds the Windows programs on Linux with Debian's mingw-w64
# (g++-mingw-w64-x86-64-posix). Everything is linked statically, so the .exe files
# need nothing but the DLLs every Windows system has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMARRO_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model: GoogleTest needs std::mutex, which GCC 12's win32
# thread model lacks. Linked statically, it adds no DLL.
set(CMAKE_C_COMPILER ${VELMARRO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMARRO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMARRO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMARRO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test programs run under wine on this machine.
find_program(VELMARRO_WINE wine)
if(VELMARRO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMARRO_WINE})
endif()
