# What keeps a build tree cheap: a fast linker, the libraries linked once as shared libraries,
# precompiled Qt and standard headers, and as much debug information as the tree needs.

option(TARNU_SHARED_LIBS "Build the Tarnu libraries as shared libraries (one link for the many test executables)" OFF)
option(TARNU_PCH "Precompile the Qt and standard headers most sources include" ON)
set(TARNU_DEBUG_INFO "default" CACHE STRING "Debug information: default (the build type's), lines (line tables: backtraces only), none")
set_property(CACHE TARNU_DEBUG_INFO PROPERTY STRINGS default lines none)

# lld links the test executables several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TARNU_HAVE_LLD)
if(TARNU_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(TARNU_DEBUG_INFO STREQUAL "lines")
  # Comes after the build type's -g, so it wins; enough for sanitizer and crash backtraces.
  add_compile_options($<IF:$<CXX_COMPILER_ID:Clang>,-gline-tables-only,-g1>)
elseif(TARNU_DEBUG_INFO STREQUAL "none")
  add_compile_options(-g0)
endif()

if(TARNU_SHARED_LIBS)
  set(TARNU_LIBRARY_TYPE SHARED)
  # An executable is relinked when its own objects change, not each time a library it uses
  # is rebuilt: the libraries are loaded at run time.
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
else()
  set(TARNU_LIBRARY_TYPE STATIC)
endif()

# Headers that most sources include. Parsing them is most of the work of compiling a library
# source (a widget source spends two thirds of its time there); with them precompiled it
# compiles in about half the time.
set(TARNU_PCH_HEADERS
  <algorithm> <cmath> <functional> <memory> <optional> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QHash> <QJsonArray> <QJsonDocument>
  <QJsonObject> <QJsonValue> <QList> <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl>
  <QAbstractButton> <QApplication> <QEvent> <QFontMetricsF> <QHBoxLayout> <QKeyEvent>
  <QMouseEvent> <QPainter> <QVBoxLayout> <QWidget> <QCoro/QCoroTask>)

# The file that compiles a suite's moc output is empty (a suite includes its own .moc), and
# loading the precompiled header would cost it seconds.
function(tarnu_skip_pch_for_mocs target)
  get_target_property(dir ${target} BINARY_DIR)
  set_source_files_properties(${dir}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tarnu_precompile(target [EXTRA <header>...]): gives a target the shared header set.
function(tarnu_precompile target)
  if(NOT TARNU_PCH)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "EXTRA" ${ARGN})
  target_precompile_headers(${target} PRIVATE ${TARNU_PCH_HEADERS} ${arg_EXTRA})
endfunction()

# tarnu_precompile_like(target from): uses the header that `from` precompiled (same flags).
function(tarnu_precompile_like target from)
  if(TARNU_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
    tarnu_skip_pch_for_mocs(${target})
  endif()
endfunction()

# tarnu_fast_moc(target...): the target's automatic moc runs through a wrapper that passes moc
# only this checkout's include folders (see cmake/moc.in). For the suites, whose classes use no
# type Qt's headers declare to moc, the output is the same and a suite's moc step takes a tenth
# of the time. The libraries keep the plain moc: with Qt's headers moc registers D-Bus argument
# types and adds the includes Qt's classes ask for.
get_target_property(TARNU_MOC Qt6::moc LOCATION)
if(TARNU_MOC)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/moc.in ${CMAKE_BINARY_DIR}/tools/moc @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
function(tarnu_fast_moc)
  if(TARNU_MOC)
    set_target_properties(${ARGN} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/tools/moc)
  endif()
endfunction()
