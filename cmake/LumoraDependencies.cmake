# Libraries, found once for the whole tree: Debian's for Linux; for Windows the
# system's own (linked where they are used) and zlib from Debian's mingw-w64 package.
find_package(Threads REQUIRED)
include(GoogleTest)

if(LUMORA_BACKEND STREQUAL "x11")
  find_package(PkgConfig REQUIRED)
  find_package(GTest REQUIRED)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangoft2 fontconfig)
  pkg_check_modules(GDKPIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext xrandr xtst xrender)
  pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip zlib)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
else()
  find_package(ZLIB REQUIRED)
  # GoogleTest from Debian's sources, built with the cross compiler; its own
  # warnings are not this project's to fix.
  set(LUMORA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${LUMORA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(lib gtest gtest_main gmock gmock_main)
    target_compile_options(${lib} PRIVATE -Wno-error)
    add_library(GTest::${lib} ALIAS ${lib})
  endforeach()
endif()

if(LUMORA_BENCH)
  find_package(benchmark REQUIRED)
endif()
