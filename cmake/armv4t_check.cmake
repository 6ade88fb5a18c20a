# swdemo_check_armv4t(<target>...)
#
# The handheld's processor is an ARMv4T. The cross compiler is told so
# (-march=armv4t) and never emits a later instruction on its own, but inline
# assembly, a wrong flag or a builtin still can bring one in: __builtin_clz,
# for one, becomes a call of libgcc's __clzsi2, which Debian's armel libgcc
# implements with the ARMv5 clz. qemu-arm cannot catch this: its default CPU
# model has every such instruction, and an ARMv4T model cannot even start
# the distribution's C library. So the objects are read instead.
#
# For each target given, a step of the default build disassembles every
# object of the target and fails when one
#   - holds an instruction that ARMv4T lacks (ARMv5 and later: clz, blx,
#     ldrd/strd, pld, the ARMv5TE halfword multiplies smul<x><y>,
#     smla<x><y>, smlaw<y>, smulw<y>, smlal<x><y>, the saturating
#     qadd/qsub/qdadd/qdsub, and the ARMv6 and later media, exclusive-access,
#     bit-field and barrier instructions), or
#   - calls one of libgcc's bit-count helpers (__clzsi2, __clzdi2, __ctzsi2,
#     __ctzdi2, __ffssi2, __ffsdi2, __clrsbsi2, __clrsbdi2), which count with
#     clz.
# Outside a cross build the function does nothing.
#
# Usage: include(armv4t_check) once (cmake/ is on CMAKE_MODULE_PATH), then
#   swdemo_check_armv4t(fixmath demo_platform my_probe)
function(swdemo_check_armv4t)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  if(NOT CMAKE_OBJDUMP OR NOT CMAKE_NM)
    message(FATAL_ERROR "swdemo_check_armv4t needs the cross objdump and nm")
  endif()
  foreach(target ${ARGN})
    add_custom_target(armv4t_check_${target} ALL
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DNM=${CMAKE_NM}
              -DTARGET=${target} "-DOBJECTS=$<TARGET_OBJECTS:${target}>"
              -P ${SWDEMO_ARMV4T_CHECK_SCRIPT}
      DEPENDS ${target}
      VERBATIM)
  endforeach()
endfunction()

set(SWDEMO_ARMV4T_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_armv4t_objects.cmake)
