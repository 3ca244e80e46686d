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
    orbela_unity(orbela_${folder} CHECKED)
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
    orbela_unity(orbela_${folder}_ui CHECKED)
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

# Names a source file gives at file level, that is on lines that start in
# column 0: macros, aliases, types, constants and functions (a method, written
# Class::Name, belongs to its class and is not counted). <internal> receives
# those of an anonymous namespace or declared static.
function(_orbela_file_level_names file out internal)
  file(READ ${file} text)
  # A semicolon would split a line into list elements.
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  string(REGEX MATCHALL "(^|\n)[][A-Za-z_#}][^\n]*" lines "${text}")
  set(names "")
  set(local "")
  set(anonymous OFF)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    set(name "")
    if(line MATCHES "^namespace[ \t]*{")
      set(anonymous ON)
    elseif(line MATCHES "^}[ \t]*//[ \t]*(anonymous[ \t]+)?namespace[ \t]*$" OR line MATCHES "^}[ \t]*//.*anonymous")
      set(anonymous OFF)
    elseif(line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^using[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*=")
      set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(class|struct)[ \t]+[A-Za-z0-9_]+[ \t]*@SEMICOLON@[ \t]*$")
      # a declaration of a type defined elsewhere
    elseif(line MATCHES "^(template[ \t]*<[^>]*>[ \t]*)?(struct|class|union|enum)[ \t]+(class[ \t]+|struct[ \t]+)?([A-Za-z_][A-Za-z0-9_]*)")
      set(name ${CMAKE_MATCH_4})
    elseif(line MATCHES "^(static[ \t]+|inline[ \t]+|thread_local[ \t]+)*(constexpr|const)[ \t][^(=]*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[ \t]*(=|\\[|{|@SEMICOLON@|$)")
      set(name ${CMAKE_MATCH_3})
    else()
      # Template arguments (std::function<void()>) hold no name of the line.
      string(REGEX REPLACE "<[^<>]*>" "" bare "${line}")
      string(REGEX REPLACE "<[^<>]*>" "" bare "${bare}")
      if(bare MATCHES "^([^(=]*[^A-Za-z0-9_:~])?([A-Za-z_~][A-Za-z0-9_:~]*)[ \t]*\\(")
        set(name ${CMAKE_MATCH_2})
      endif()
      if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$" OR name MATCHES "^(Q_[A-Z_]+|static_assert|TEST(_F|_P)?|TYPED_TEST.*|INSTANTIATE_TEST_SUITE_P|BENCHMARK.*)$")
        set(name "")
      endif()
    endif()
    if(name)
      list(APPEND names ${name})
      if(anonymous OR line MATCHES "^static[ \t]")
        list(APPEND local ${name})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(REMOVE_DUPLICATES local)
  set(${out} ${names} PARENT_SCOPE)
  set(${internal} ${local} PARENT_SCOPE)
endfunction()

# The file-level names of every header of the program, its tests and its
# benchmarks, read once.
function(_orbela_header_names out)
  get_property(done GLOBAL PROPERTY ORBELA_HEADER_NAMES_READ)
  if(NOT done)
    set(all "")
    foreach(top platform lib data shell ledger agendas office reports admin app tests bench)
      file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${top}/*.h)
      foreach(h IN LISTS headers)
        _orbela_file_level_names(${h} names unused)
        list(APPEND all ${names})
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES all)
    set_property(GLOBAL PROPERTY ORBELA_HEADER_NAMES ${all})
    set_property(GLOBAL PROPERTY ORBELA_HEADER_NAMES_READ ON)
  endif()
  get_property(all GLOBAL PROPERTY ORBELA_HEADER_NAMES)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# orbela_unity(<target> [CHECKED]): the target's files are compiled in batches
# when the build asks for it (ORBELA_UNITY). In a batch a file sees what the
# files before it declared, so a helper of one file could silently serve
# another file's call as a better overload. With CHECKED (the program's
# libraries and the benchmarks, which name their helpers freely; the tests were
# made to fit their batches) a file is compiled on its own when it gives a
# file-level name that another file of the target also gives, or when a name
# it keeps to itself (anonymous namespace, static) is also a name of a header.
function(orbela_unity target)
  if(NOT ORBELA_UNITY)
    return()
  endif()
  cmake_parse_arguments(U "CHECKED" "" "" ${ARGN})
  if(U_CHECKED)
    _orbela_header_names(header_names)
    get_target_property(srcs ${target} SOURCES)
    get_target_property(srcdir ${target} SOURCE_DIR)
    set(cpps "")
    set(i 0)
    foreach(s IN LISTS srcs)
      if(NOT s MATCHES "\\.cpp$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${s})
        set(s ${srcdir}/${s})
      endif()
      list(APPEND cpps ${s})
      _orbela_file_level_names(${s} names_${i} local_${i})
      foreach(name IN LISTS names_${i})
        if(DEFINED count_${name})
          math(EXPR count_${name} "${count_${name}} + 1")
        else()
          set(count_${name} 1)
        endif()
      endforeach()
      math(EXPR i "${i} + 1")
    endforeach()
    set(i 0)
    foreach(s IN LISTS cpps)
      set(alone OFF)
      foreach(name IN LISTS names_${i})
        if(count_${name} GREATER 1)
          set(alone ON)
          break()
        endif()
      endforeach()
      if(NOT alone)
        foreach(name IN LISTS local_${i})
          if(name IN_LIST header_names)
            set(alone ON)
            break()
          endif()
        endforeach()
      endif()
      if(alone)
        set_source_files_properties(${s} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
      math(EXPR i "${i} + 1")
    endforeach()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # A type in an anonymous namespace is fine in its own file; in a batch GCC
  # warns of every use of it in a type of another file.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
