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
    orbela_use_pch(orbela_${folder} core)
    orbela_automoc_if_needed(orbela_${folder})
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
    orbela_use_pch(orbela_${folder}_ui ui)
    orbela_automoc_if_needed(orbela_${folder}_ui)
  endif()
endfunction()

# Precompiled headers. The standard library, Qt and test headers that nearly
# every file includes are parsed once for each kind of target rather than once
# per file: each kind has a small target that builds its header, and the layers,
# tests, benchmarks and programs reuse the one of their kind. A header that does
# not fit a file's flags is refused by the compiler with a warning (never used
# silently), and the file then compiles from the plain headers. Each kind's
# target therefore links only what every user of that kind links (a macro such
# as QT_PRINTSUPPORT_LIB defined for the header but not for a file refuses it).
option(ORBELA_PCH "Precompile the common standard library, Qt and test headers" ON)

set(ORBELA_PCH_CORE
  <algorithm> <array> <cmath> <cstdint> <cstdio> <cstring> <deque> <functional> <limits> <map>
  <memory> <optional> <set> <span> <stdexcept> <string> <thread> <unordered_map> <utility> <variant>
  <vector>
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QUuid> <QVariant>
  <QVariantList>)
set(ORBELA_PCH_UI ${ORBELA_PCH_CORE}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QEvent> <QGridLayout> <QGroupBox>
  <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit> <QMdiArea> <QMdiSubWindow> <QMenu> <QMouseEvent>
  <QPainter> <QPushButton> <QTabBar> <QTimer> <QVBoxLayout> <QWidget>)
set(ORBELA_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

function(_orbela_pch_target kind)
  set(t orbela_pch_${kind})
  if(TARGET ${t})
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// Builds the precompiled header of its kind.\n")
  add_library(${t} STATIC ${src})
  set_target_properties(${t} PROPERTIES AUTOMOC OFF)
  if(kind STREQUAL "core")
    target_link_libraries(${t} PRIVATE Qt6::Core)
    target_precompile_headers(${t} PRIVATE ${ORBELA_PCH_CORE})
  elseif(kind STREQUAL "ui")
    target_link_libraries(${t} PRIVATE Qt6::Widgets)
    target_precompile_headers(${t} PRIVATE ${ORBELA_PCH_UI})
  elseif(kind STREQUAL "test")
    target_link_libraries(${t} PRIVATE Qt6::Core GTest::gtest GTest::gmock)
    target_precompile_headers(${t} PRIVATE ${ORBELA_PCH_CORE} ${ORBELA_PCH_TEST})
  elseif(kind STREQUAL "test_ui")
    target_link_libraries(${t} PRIVATE Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
    target_precompile_headers(${t} PRIVATE ${ORBELA_PCH_UI} ${ORBELA_PCH_TEST})
  else()
    message(FATAL_ERROR "No precompiled header of the kind '${kind}'")
  endif()
endfunction()

# orbela_use_pch(<target> core|ui|test|test_ui)
function(orbela_use_pch target kind)
  if(NOT ORBELA_PCH)
    return()
  endif()
  _orbela_pch_target(${kind})
  target_precompile_headers(${target} REUSE_FROM orbela_pch_${kind})
endfunction()

# A target none of whose files declares a Qt meta-object (nor includes a moc
# file) needs no moc step: its AUTOMOC is switched off, which saves the step and
# the compile of its empty moc collection. Sources and the headers beside them
# are scanned.
function(orbela_automoc_if_needed target)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  set(dirs "")
  foreach(s IN LISTS srcs)
    if(NOT IS_ABSOLUTE ${s})
      set(s ${srcdir}/${s})
    endif()
    get_filename_component(d ${s} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d IN LISTS dirs)
    file(GLOB files ${d}/*.h ${d}/*.cpp)
    foreach(f IN LISTS files)
      file(STRINGS ${f} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include \"moc_|\\.moc\"" LIMIT_COUNT 1)
      if(hits)
        return()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# orbela_unity(<target>): the target's files are compiled in batches when the
# build asks for it (ORBELA_UNITY).
function(orbela_unity target)
  if(ORBELA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A test fixture in an anonymous namespace is fine in its own file; in a
    # batch GCC warns of it for every test.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
