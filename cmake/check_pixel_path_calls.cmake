# Fails when an object calls a soft-float routine, or with DIVISION=ON a
# division routine: the processor has neither a floating-point unit nor a
# divide instruction, so either is a slow library call.
# Usage: cmake -DNM=<nm> -DOBJECTS=<obj;...> [-DDIVISION=ON] -P check_pixel_path_calls.cmake
set(forbidden "__aeabi_(f|d|[ul]?[il]2[fd])|__(add|sub|mul|div|neg|float|fix|extend|trunc)[a-z]*[sd]f")
if(DIVISION)
  set(forbidden "${forbidden}|__aeabi_([ul]?idiv|[ul]?ldivmod|uidiv)|__(u?div|u?mod)[sd]i3")
endif()
foreach(obj ${OBJECTS})
  execute_process(COMMAND ${NM} --undefined-only ${obj} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${obj}")
  endif()
  string(REGEX MATCHALL "[^\n]*(${forbidden})[^\n]*" hits "${symbols}")
  if(hits)
    string(REPLACE ";" "\n" hits "${hits}")
    message(FATAL_ERROR "${obj} calls library routines the pixel paths must not use:\n${hits}")
  endif()
endforeach()
message(STATUS "pixel paths: no forbidden library calls")
