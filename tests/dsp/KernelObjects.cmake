# cmake -DNM=... -DOBJDUMP=... -DOBJECTS="a.o;b.o" -P KernelObjects.cmake
#
# The two band kernels are compiled for different instruction sets. A helper they share that keeps
# external linkage is emitted as a weak symbol in both objects, and the linker keeps one copy for
# both callers, whichever object comes first: the SSE2 path then runs AVX code. So each kernel
# object must define exactly its one entry point, and the SSE2 object must hold no VEX-encoded
# instruction at all.

set(entry_BandCascadeAvx ProcessBandsAvx)
set(entry_BandCascadeStereo ProcessBandsStereo)
set(failures "")
set(checked_avx 0)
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

  if(kernel STREQUAL "BandCascadeAvx")
    math(EXPR checked_avx "${checked_avx} + 1")
    continue()
  endif()
  math(EXPR checked_sse2 "${checked_sse2} + 1")
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn "${object}" OUTPUT_VARIABLE code
                  RESULT_VARIABLE objdump_result)
  if(NOT objdump_result EQUAL 0)
    list(APPEND failures "${object}: objdump failed")
    continue()
  endif()
  # AT&T syntax: VEX-encoded instructions are the mnemonics that start with "v"; 256-bit and
  # 512-bit registers need AVX whatever the encoding.
  string(REGEX MATCHALL "\n[ ]+[0-9a-f]+:\t(v[a-z0-9]+[^\n]*|[^\n]*%[yz]mm[0-9]+[^\n]*)" avx
         "${code}")
  list(LENGTH avx avx_count)
  if(avx_count GREATER 0)
    list(GET avx 0 first)
    string(STRIP "${first}" first)
    list(APPEND failures "${object}: ${avx_count} AVX instructions on the SSE2 path, first: ${first}")
  endif()
endforeach()

if(checked_avx EQUAL 0 OR checked_sse2 EQUAL 0)
  list(APPEND failures "no kernel objects among: ${OBJECTS}")
endif()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "kernel objects checked: ${checked_avx} AVX, ${checked_sse2} SSE2")
