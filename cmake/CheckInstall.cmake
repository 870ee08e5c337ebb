# cmake -DBINARY_DIR=<build> -DPREFIX=<scratch folder> -DWITH_PROGRAM=ON|OFF -P CheckInstall.cmake
# Installs the build into PREFIX and checks the layout: the plug-in where CLAP hosts look
# (<prefix>/lib/clap), the render tool in bin, the licences, with the desktop program its unit
# where systemd looks for user units, its desktop file and icons, and nothing else.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(expected bin/quillmoor-render lib/clap/Quillmoor.clap share/doc/quillmoor/LICENSES/BebasNeue.txt
             share/doc/quillmoor/LICENSES/DejaVu.txt share/doc/quillmoor/LICENSES/OSP-DIN.txt
             share/doc/quillmoor/LICENSES/README share/doc/quillmoor/copyright)
if(WITH_PROGRAM)
  list(APPEND expected bin/quillmoor lib/systemd/user/quillmoor.service
       share/applications/quillmoor.desktop share/icons/hicolor/36x36/apps/quillmoor.png
       share/icons/hicolor/72x72/apps/quillmoor.png)
  list(SORT expected)
  file(READ ${PREFIX}/lib/systemd/user/quillmoor.service unit)
  if(NOT unit MATCHES "\nExecStart=${PREFIX}/bin/quillmoor --background\n")
    message(FATAL_ERROR "the unit does not start ${PREFIX}/bin/quillmoor --background:\n${unit}")
  endif()
endif()
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed ${installed}, expected ${expected}")
endif()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "installed: ${installed}")
