# The 32-bit Windows program (the architecture the product ships), cross-compiled
# with mingw-w64. This machine's kernel cannot run 32-bit programs, so this build
# is compiled and linked but its tests are not run:
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(LUMORA_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
