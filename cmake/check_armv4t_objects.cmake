# Fails when an object holds an instruction that ARMv4T lacks or calls a
# libgcc bit-count helper (see armv4t_check.cmake, which runs this).
# Usage: cmake -DOBJDUMP=<objdump> -DNM=<nm> -DTARGET=<name> -DOBJECTS=<obj;...> -P check_armv4t_objects.cmake

# Base mnemonics as objdump prints them (unified syntax: the condition and a
# .n/.w width follow the base name). ARMv5 and ARMv5TE:
set(forbidden
  "clz" "blx" "ldrd" "strd" "pld" "pli" "bkpt"
  "smul[bt][bt]" "smla[bt][bt]" "smlaw[bt]" "smulw[bt]" "smlal[bt][bt]"
  "qadd" "qsub" "qdadd" "qdsub"
  "mcrr2?" "mrrc2?" "cdp2" "mcr2" "mrc2" "ldc2l?" "stc2l?")
# ARMv6 and later: exclusive access, byte reversal, extension, saturation,
# packing and SIMD arithmetic, the long multiplies, wide moves, bit fields,
# division, barriers and hints, state changes.
list(APPEND forbidden
  "ldrex[bhd]?" "strex[bhd]?" "clrex" "rev" "rev16" "revsh" "rbit"
  "[su]xta?b" "[su]xta?h" "[su]xta?b16" "[su]sat" "[su]sat16" "pkhbt" "pkhtb" "sel"
  "umaal" "smmulr?" "smmlar?" "smmlsr?" "smuadx?" "smusdx?" "smladx?" "smlsdx?" "smlaldx?" "smlsldx?"
  "usada?8" "[su]h?add8" "[su]h?add16" "[su]h?sub8" "[su]h?sub16" "[su]h?asx" "[su]h?sax"
  "[su]h?addsubx" "[su]h?subaddx" "u?qadd8" "u?qadd16" "u?qsub8" "u?qsub16" "u?qasx" "u?qsax"
  "movw" "movt" "ubfx" "sbfx" "bfi" "bfc" "mls" "sdiv" "udiv"
  "dmb" "dsb" "isb" "sev" "wfe" "wfi" "yield" "setend" "cps[ie]?[ed]?" "srs[a-z]*" "rfe[a-z]*")
set(cond "(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?")
set(helpers "__(clz|ctz|ffs|clrsb)[sd]i2")

set(failures "")
foreach(obj ${OBJECTS})
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${obj}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${obj}")
  endif()
  # Every instruction line is "<address>:<tab><mnemonic>[<tab><operands>]".
  string(REGEX MATCHALL ":\t[a-z][a-z0-9.]*" mnemonics "${listing}")
  list(REMOVE_DUPLICATES mnemonics)
  set(bad "")
  foreach(m ${mnemonics})
    string(SUBSTRING "${m}" 2 -1 m)
    foreach(f ${forbidden})
      # ldr<cond>d / str<cond>d: the older spelling of ldrd / strd.
      if(m MATCHES "^(${f})${cond}(\\.[nw])?$" OR m MATCHES "^(ldr|str)${cond}d$")
        list(APPEND bad "${m}")
        break()
      endif()
    endforeach()
  endforeach()
  execute_process(COMMAND ${NM} --undefined-only ${obj}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${obj}")
  endif()
  string(REGEX MATCHALL "${helpers}" calls "${symbols}")
  if(bad OR calls)
    string(APPEND failures "\n${obj}:")
    foreach(m ${bad})
      string(REGEX MATCHALL "[^\n]*:\t${m}[\t\n][^\n]*" lines "${listing}")
      list(GET lines 0 first)
      list(LENGTH lines n)
      string(STRIP "${first}" first)
      string(APPEND failures "\n  ${n} x ${m}, first: ${first}")
    endforeach()
    foreach(c ${calls})
      string(APPEND failures "\n  calls ${c}")
    endforeach()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${TARGET}: code the ARMv4T cannot run:${failures}")
endif()
list(LENGTH OBJECTS count)
message(STATUS "${TARGET}: ${count} object(s), ARMv4T instructions only")
