# Warning flags shared by every target of ours; third-party code is never built here.
function(flyfeast_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
  if(FLYFEAST_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# flyfeast_module(NAME SOURCES... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One static library per engine module; the repository root is the include root.
function(flyfeast_module name)
  cmake_parse_arguments(M "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_PUBLIC_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  flyfeast_warnings(${name})
endfunction()

# flyfeast_test(NAME SOURCES... LIBS ...): a GoogleTest executable registered with CTest.
function(flyfeast_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  flyfeast_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "FLYFEAST_ASSETS=${PROJECT_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endfunction()
