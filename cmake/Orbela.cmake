# Build helpers shared by every layer of the tree.
#
# Each top-level folder F gives at most two static libraries:
#   orbela_F     - everything outside F/ui and F/**/ui, linked to QtCore only
#                  (platform/ui/*.* is the QtCore service layer and counts here)
#   orbela_F_ui  - the windows and controls under the ui/ subfolders
# Headers are reached as "F/…" through a per-layer include root that holds only
# a link to F itself, so a layer can include only what it links to.

set(ORBELA_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include-roots)

function(_orbela_include_root folder out)
  set(dir ${ORBELA_INCLUDE_ROOT}/${folder})
  file(MAKE_DIRECTORY ${dir})
  if(NOT EXISTS ${dir}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

function(orbela_layer folder)
  cmake_parse_arguments(L "" "" "DEPS;EXTRA" ${ARGN})
  _orbela_include_root(${folder} incroot)
  file(GLOB_RECURSE all_src CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  set(core_src "")
  set(ui_src "")
  foreach(f IN LISTS all_src)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/${folder} ${f})
    # platform/ui/ itself holds the QtCore message and dialog services; its
    # Qt implementation sits in platform/ui/ui/ like every other window code.
    if(rel MATCHES "(^|/)ui/" AND NOT (folder STREQUAL "platform" AND rel MATCHES "^ui/[^/]+$"))
      list(APPEND ui_src ${f})
    else()
      list(APPEND core_src ${f})
    endif()
  endforeach()

  set(core_deps "")
  set(ui_deps "")
  foreach(d IN LISTS L_DEPS)
    list(APPEND core_deps orbela_${d})
    if(TARGET orbela_${d}_ui)
      list(APPEND ui_deps orbela_${d}_ui)
    endif()
  endforeach()

  set(core_cpp ${core_src})
  list(FILTER core_cpp INCLUDE REGEX "\\.cpp$")
  if(core_cpp)
    add_library(orbela_${folder} STATIC ${core_src})
  else()
    add_library(orbela_${folder} INTERFACE)
  endif()
  if(core_cpp)
    target_include_directories(orbela_${folder} PUBLIC ${incroot})
    target_link_libraries(orbela_${folder} PUBLIC Qt6::Core ${core_deps} ${L_EXTRA})
  else()
    target_include_directories(orbela_${folder} INTERFACE ${incroot})
    target_link_libraries(orbela_${folder} INTERFACE Qt6::Core ${core_deps} ${L_EXTRA})
  endif()

  set(ui_cpp ${ui_src})
  list(FILTER ui_cpp INCLUDE REGEX "\\.cpp$")
  if(ui_cpp)
    add_library(orbela_${folder}_ui STATIC ${ui_src})
    target_link_libraries(orbela_${folder}_ui PUBLIC orbela_${folder} ${ui_deps}
                          Qt6::Widgets Qt6::PrintSupport Qt6::Network)
  endif()
endfunction()
