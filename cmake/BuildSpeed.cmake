# What keeps a build tree cheap: a fast linker, the libraries linked once as shared libraries,
# precompiled Qt and standard headers, and as much debug information as the tree needs.

option(TARNU_SHARED_LIBS "Build TarnuCore and Tarnu as shared libraries (one link for the many test executables)" OFF)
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

# Headers that most suites include. Only the suites use them: a suite spends most of its time
# parsing Qt Test and Qt Widgets, while a library source spends it optimising its own code, so a
# precompiled header saves the library nothing and costs every source a large file to load.
set(TARNU_PCH_HEADERS
  <algorithm> <cmath> <functional> <memory> <optional> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QHash> <QJsonArray> <QJsonDocument>
  <QJsonObject> <QJsonValue> <QList> <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl>
  <QAbstractButton> <QApplication> <QEvent> <QFontMetricsF> <QHBoxLayout> <QKeyEvent>
  <QMouseEvent> <QPainter> <QVBoxLayout> <QWidget>)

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
  endif()
endfunction()
