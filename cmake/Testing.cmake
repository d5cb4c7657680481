# dd_add_test(name [WINDOW] SOURCES ... LIBS ...): one test program, its tests listed in CTest.
# WINDOW programs open a real window: they carry the "window" label, and under the sanitizers
# their leak checks are off, since the GL driver and SDL's D-Bus link keep allocations until the
# process ends (address checks stay on).
include(GoogleTest)
function(dd_add_test name)
  cmake_parse_arguments(T "WINDOW" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE test_support ${T_LIBS})
  set(properties TIMEOUT 300)
  if(T_WINDOW)
    list(APPEND properties LABELS window)
    if(DD_SANITIZE)
      list(APPEND properties ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    endif()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
