# Warning flags shared by every target of ours; third-party code is never built here.
function(flyfeast_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
  if(FLYFEAST_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# flyfeast_module(NAME SOURCES... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One static library per engine module, and the game's and the hosts' libraries. Headers are
# included from the repository root ("engine/base/Ref.h"). An engine module (engine_<m>) sees
# only its own folder and those of the modules it links, through a folder in the build tree that
# holds nothing but a link engine/<m>: including a module it does not link fails to compile.
# Everything else that links a module also gets the whole root.
function(flyfeast_module name)
  cmake_parse_arguments(M "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  if(name MATCHES "^engine_(.+)$")
    set(view ${PROJECT_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${view}/engine)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/engine/${CMAKE_MATCH_1} ${view}/engine/${CMAKE_MATCH_1} SYMBOLIC)
    set_target_properties(${name} PROPERTIES FLYFEAST_ENGINE_MODULE ON)
    # Evaluated on the target that links the module: the root for anyone but another engine module.
    target_include_directories(${name}
      PUBLIC ${view}
      INTERFACE "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:FLYFEAST_ENGINE_MODULE>>>:${PROJECT_SOURCE_DIR}>")
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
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
