# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PLUMVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PLUMVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLUMVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PLUMVANE_MINGW_TRIPLET}-windres)

# Headers and libraries come from the toolchain's own Windows tree only; programs run on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${PLUMVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
