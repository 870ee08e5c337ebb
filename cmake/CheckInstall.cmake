# cmake -DBINARY_DIR=<build> -DPREFIX=<scratch folder> -P CheckInstall.cmake
# Installs the build into PREFIX and checks the layout: the plug-in where CLAP hosts look
# (<prefix>/lib/clap), the render tool in bin, and nothing else.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(expected bin/quillmoor-render lib/clap/Quillmoor.clap)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed ${installed}, expected ${expected}")
endif()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "installed: ${installed}")
