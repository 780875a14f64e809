# Cross-builds Dravel's Qt-free code for 64-bit Windows with Debian's mingw-w64 (the -posix
# variant: the -win32 one has no std::mutex, which GoogleTest needs) and runs the test programs
# under wine.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DDRAVEL_BUILD_UI=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(dravel_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${dravel_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${dravel_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${dravel_mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${dravel_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread linked in, so the programs need no DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# ctest and gtest_discover_tests start every test program through wine.
find_program(DRAVEL_WINE wine REQUIRED)
# DRAVEL_WINE is started by tests/wine-start.sh, which retries a start that failed in wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine-start.sh ${DRAVEL_WINE})
