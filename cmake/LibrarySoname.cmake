# The soname of a library a development package links, for code that opens it by name when first
# needed instead of linking it (engine/platform/LateLibrary.h).
#   flyfeast_library_soname(<out-var> <library-name> [hint dirs...])
function(flyfeast_library_soname out name)
  find_library(FLYFEAST_${name}_PATH NAMES ${name} HINTS ${ARGN} REQUIRED)
  file(REAL_PATH ${FLYFEAST_${name}_PATH} real)
  execute_process(COMMAND objdump -p ${real} OUTPUT_VARIABLE dynamic ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^ \n]+)" soname_line "${dynamic}")
  set(soname "${CMAKE_MATCH_1}")
  if(NOT soname)
    get_filename_component(soname ${FLYFEAST_${name}_PATH} NAME)
  endif()
  set(${out} "${soname}" PARENT_SCOPE)
endfunction()
