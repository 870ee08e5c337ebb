# The folders are layers, each one CMake target that declares what it uses. Every target publishes
# the headers of its own folder, and only those, under an include root of its own, so that
# "framework/IParam.h" resolves for a target exactly when it links qm_framework. The roots hold
# links to the sources, not copies: editing a header needs no new configure. A target may write
# generated headers into its root (${QUILLMOOR_INCLUDE_ROOTS}/<target>/<folder>/) after publishing.

set(QUILLMOOR_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include-roots)

# quillmoor_publish_headers(target folder [RECURSE] [LEAF])
# folder is relative to the repository's root; RECURSE takes its subfolders' headers too (for a
# folder whose subfolders are no targets of their own). A LEAF (tests, benchmarks) is no layer:
# nothing of the product may include it.
function(quillmoor_publish_headers target folder)
  cmake_parse_arguments(P "RECURSE;LEAF" "" "" ${ARGN})
  set(root ${QUILLMOOR_INCLUDE_ROOTS}/${target})
  set(glob GLOB)
  if(P_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  # Links of headers that are gone must not linger; generated headers in the root stay.
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  foreach(header IN LISTS present)
    if(IS_SYMLINK ${root}/${header} AND NOT header IN_LIST headers)
      file(REMOVE ${root}/${header})
    endif()
  endforeach()
  foreach(header IN LISTS headers)
    get_filename_component(dir ${root}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${root})

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE" OR type STREQUAL "MODULE_LIBRARY")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  if(NOT P_LEAF)
    set_property(GLOBAL APPEND PROPERTY QUILLMOOR_LAYERS "${target}|${folder}")
  endif()
endfunction()

# The project's targets among a target's declared links.
function(quillmoor_layer_links target out)
  set(links)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(values ${target} ${property})
    if(values)
      list(APPEND links ${values})
    endif()
  endforeach()
  set(layers)
  get_property(published GLOBAL PROPERTY QUILLMOOR_LAYERS)
  foreach(entry IN LISTS published)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 layer)
    if(layer IN_LIST links AND NOT layer STREQUAL target)
      list(APPEND layers ${layer})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES layers)
  set(${out} ${layers} PARENT_SCOPE)
endfunction()

# Everything target reaches through its links, in out; stops the configure on a cycle.
function(quillmoor_layer_closure target path out)
  if(target IN_LIST path)
    list(APPEND path ${target})
    string(REPLACE ";" " -> " cycle "${path}")
    message(FATAL_ERROR "The layers form a cycle: ${cycle}. A folder may only use those below it.")
  endif()
  list(APPEND path ${target})
  quillmoor_layer_links(${target} direct)
  set(closure ${direct})
  foreach(layer IN LISTS direct)
    quillmoor_layer_closure(${layer} "${path}" below)
    list(APPEND closure ${below})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Checks that the layers form a tree and writes, for the include check, one line per layer: its
# target, its folder and the targets it may include from.
function(quillmoor_check_layers manifest)
  get_property(published GLOBAL PROPERTY QUILLMOOR_LAYERS)
  set(lines)
  foreach(entry IN LISTS published)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 target)
    list(GET fields 1 folder)
    quillmoor_layer_closure(${target} "" closure)
    string(REPLACE ";" "," closure "${closure}")
    string(APPEND lines "${target} ${folder} ${closure}\n")
  endforeach()
  file(WRITE ${manifest} "${lines}")
endfunction()
