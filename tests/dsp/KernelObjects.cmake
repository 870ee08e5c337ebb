# cmake -DNM=... -DOBJDUMP=... -DOBJECTS="a.o;b.o" -P KernelObjects.cmake
#
# The band kernels are compiled for different instruction sets. A helper they share that keeps
# external linkage is emitted as a weak symbol in each object, and the linker keeps one copy for
# all callers, whichever object comes first: the SSE2 path then runs AVX code. So each kernel
# object must define exactly its one entry point, and no object may hold an instruction of a set
# above its own: the SSE2 object no VEX or EVEX encoding, the AVX2 object no EVEX.

set(entry_BandCascadeAvx512 ProcessBandsAvx512)
set(entry_BandCascadeAvx2 ProcessBandsAvx2)
set(entry_BandCascadeStereo ProcessBandsStereo)
set(failures "")
set(checked_avx512 0)
set(checked_avx2 0)
set(checked_sse2 0)

foreach(object IN LISTS OBJECTS)
  get_filename_component(name "${object}" NAME)
  string(REGEX REPLACE "\\.cpp\\.o(bj)?$" "" kernel "${name}")
  if(NOT DEFINED entry_${kernel})
    continue()
  endif()
  set(entry ${entry_${kernel}})
  execute_process(COMMAND ${NM} -g -C --defined-only "${object}" OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE nm_result)
  if(NOT nm_result EQUAL 0)
    list(APPEND failures "${object}: nm failed")
    continue()
  endif()
  string(REGEX REPLACE "\n$" "" symbols "${symbols}")
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(found_entry FALSE)
  foreach(line IN LISTS symbols)
    if(line MATCHES "^[0-9a-f]+ T ${entry}\\(")
      set(found_entry TRUE)
    elseif(line MATCHES "^[0-9a-f]+ V DW\\.ref\\.__gxx_personality_v0$")
      # The compiler's pointer to the exception personality routine (instrumented builds): data,
      # and the same in every object.
    else()
      list(APPEND failures "${object}: exports more than ${entry}: ${line}")
    endif()
  endforeach()
  if(NOT found_entry)
    list(APPEND failures "${object}: ${entry} is not defined")
  endif()

  if(kernel STREQUAL "BandCascadeAvx512")
    math(EXPR checked_avx512 "${checked_avx512} + 1")
    continue()
  endif()
  execute_process(COMMAND ${OBJDUMP} -d --insn-width=16 "${object}" OUTPUT_VARIABLE code
                  RESULT_VARIABLE objdump_result)
  if(NOT objdump_result EQUAL 0)
    list(APPEND failures "${object}: objdump failed")
    continue()
  endif()
  # In 64-bit code EVEX encodings start with the byte 62 and VEX ones with c4 or c5; the raw bytes,
  # one instruction a line after the address's tab, tell them apart where AT&T mnemonics do not
  # (the VEX and EVEX vdivpd read the same). Registers only AVX-512 has (%zmm, masks) or only AVX
  # has (%ymm) count too. Plain searches: a regular expression over the whole listing takes
  # minutes on an instrumented object.
  set(markers ":\t62 " "%zmm" "%k")
  set(set_name "AVX-512")
  if(kernel STREQUAL "BandCascadeAvx2")
    math(EXPR checked_avx2 "${checked_avx2} + 1")
  else()
    math(EXPR checked_sse2 "${checked_sse2} + 1")
    list(APPEND markers ":\tc4 " ":\tc5 " "%ymm")
    set(set_name "AVX or AVX-512")
  endif()
  foreach(marker IN LISTS markers)
    string(FIND "${code}" "${marker}" at)
    if(at GREATER_EQUAL 0)
      string(SUBSTRING "${code}" ${at} 80 first)
      string(REGEX REPLACE "\n.*" "" first "${first}")
      list(APPEND failures "${object}: ${set_name} instructions, the first at: ${first}")
      break()
    endif()
  endforeach()
endforeach()

if(checked_avx512 EQUAL 0 OR checked_avx2 EQUAL 0 OR checked_sse2 EQUAL 0)
  list(APPEND failures "no kernel objects among: ${OBJECTS}")
endif()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS
        "kernel objects checked: ${checked_avx512} AVX-512, ${checked_avx2} AVX2, ${checked_sse2} SSE2")
