# The engine's module order, kept in one place: engine/CMakeLists.txt declares it, the layering
# test reads it, and the link check below holds every module to it.

# flyfeast_check_engine_links(MODULE...): fails the configure step when an engine library links
# (publicly or privately) an engine library at or above its own place in the order, or the game.
function(flyfeast_check_engine_links)
  set(below "")
  foreach(m ${ARGN})
    set(target engine_${m})
    get_target_property(direct ${target} LINK_LIBRARIES)
    get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(dep ${direct} ${iface})
      if(dep MATCHES "^(engine_|flyfeast_)" AND NOT dep IN_LIST below)
        message(FATAL_ERROR "${target} links ${dep}, which is not below it in the engine's order (${ARGN})")
      endif()
    endforeach()
    list(APPEND below ${target})
  endforeach()
endfunction()
