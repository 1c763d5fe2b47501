# lumora_test(NAME SOURCES ... LIBS ... [LABELS ...] [PREFIX text] [THREADS])
#
# One GoogleTest executable per area, discovered by CTest before each run (so a
# sanitizer build never runs a binary at build time). THREADS marks a threading
# test: it gets the "threads" label and joins the target that the
# ThreadSanitizer tree builds. PREFIX starts the name of each of its tests
# (one test source built twice, against two implementations). Label "x11" (or "x11_window") means the test
# needs $DISPLAY; such tests never run at the same time as each other.
add_custom_target(lumora_thread_tests)

function(lumora_test name)
  cmake_parse_arguments(T "THREADS" "PREFIX" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} lumora_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels ${T_LABELS})
  if(T_THREADS)
    list(APPEND labels threads)
    add_dependencies(lumora_thread_tests ${name})
  endif()
  # An empty LABELS value would swallow the next property name, so pass it only when set.
  # Test discovery writes property values unquoted, so a list of labels would split into
  # stray property names (and lose the ones after it). Several labels become one label
  # joined by "+": ctest -L matches labels as regular expressions, so "-L threads" and
  # "-L x11" both select "x11+threads".
  set(properties TIMEOUT 120)
  if(labels)
    list(JOIN labels "+" joined)
    list(APPEND properties LABELS "${joined}")
  endif()
  # Tests on the X server share one server and its pointer and keyboard: XTest
  # input of one must not reach the windows of another, so they take turns.
  if("x11" IN_LIST labels OR "x11_window" IN_LIST labels)
    list(APPEND properties RESOURCE_LOCK lumora_x_server)
  endif()
  set(prefix)
  if(T_PREFIX)
    set(prefix TEST_PREFIX "${T_PREFIX}")
  endif()
  # Listing a cross-built test starts it under wine, which can take long on a
  # loaded machine; a listing that times out stops the whole ctest run.
  set(discovery_timeout 30)
  if(CMAKE_CROSSCOMPILING)
    set(discovery_timeout 180)
  endif()
  gtest_discover_tests(${name}
    ${prefix}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${discovery_timeout}
    PROPERTIES ${properties}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()
