# The backend: one folder per system for the platform layer, the display and
# the render back end. x11 is Linux (POSIX, X11, Cairo/Pango); win32 is Windows
# (the system's own libraries), set by cmake/mingw-w64-*.cmake.
set(LUMORA_BACKEND "x11" CACHE STRING "Backend: x11 or win32")
set_property(CACHE LUMORA_BACKEND PROPERTY STRINGS x11 win32)
if(LUMORA_BACKEND STREQUAL "x11")
  set(LUMORA_PLATFORM_DIR posix)
  set(LUMORA_DISPLAY_DIR x11)
  set(LUMORA_RENDER_DIR cairo)
  set(LUMORA_HAS_DISPLAY ON)
elseif(LUMORA_BACKEND STREQUAL "win32")
  set(LUMORA_PLATFORM_DIR win)
  set(LUMORA_DISPLAY_DIR win)
  set(LUMORA_RENDER_DIR win)
  set(LUMORA_HAS_DISPLAY ON)
else()
  message(FATAL_ERROR "LUMORA_BACKEND: unknown backend '${LUMORA_BACKEND}'")
endif()

# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)
if(LUMORA_WERROR)
  add_compile_options(-Werror)
endif()

# Thread-affinity checks (platform/thread_affinity.h) in debug and sanitizer builds.
if(LUMORA_SANITIZE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_definitions(LUMORA_THREAD_CHECKS=1)
endif()

if(LUMORA_SANITIZE)
  add_compile_options(-fsanitize=${LUMORA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${LUMORA_SANITIZE})
endif()

# The root of the tree is the include root: #include "tasks/message_loop.h".
include_directories(${PROJECT_SOURCE_DIR})
