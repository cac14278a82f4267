# What keeps the build fast on a 2-core machine, where a cold build of the test build is mostly
# parsing the same Qt headers in every file and linking a hundred test programs.

# Shared libraries (Linux): every test program links the workstation's libraries. Linked in
# statically each one is a copy of the whole program with its debug information, some 400 MB
# written per test in a sanitized build; against shared libraries it is the test alone. test.sh
# builds this way; the package is built without it (it installs the program alone).
option(HC_SHARED_LIBS "Build the workstation's libraries and the test support as shared libraries (Linux)" OFF)
set(hc_library_type STATIC)
if(HC_SHARED_LIBS AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(hc_library_type SHARED)
endif()

# hc_add_library(<name> [sources...]): one of the workstation's libraries, static or shared as
# above. No <name>_EXPORTS definition: nothing uses it, and a definition the test programs lack
# would make the compiler refuse the precompiled header they share with the test support.
function(hc_add_library name)
  add_library(${name} ${hc_library_type} ${ARGN})
  set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
endfunction()

# Precompiled headers: the Qt, QCoro and standard headers that most files include are parsed once
# per library (and once for all test programs) instead of once per file. Only outside headers go
# in: a change to one of the project's own headers must not rebuild a whole library.
#
# A target that reuses another's precompiled header must have the same compile flags and
# definitions (Qt Test defines the target's folder: only programs of one folder can share); the
# compiler warns (-Winvalid-pch) and parses the headers itself when they differ.
# ccache caches files built with them only with CCACHE_SLOPPINESS=pch_defines,time_macros, which
# run.sh and test.sh set.
option(HC_PRECOMPILED_HEADERS "Precompile the Qt, QCoro and standard headers" ON)

set(hc_pch_logic
  <algorithm> <functional> <memory> <optional>
  <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList>
  <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl>
  <QCoroTask>)

set(hc_pch_widgets ${hc_pch_logic}
  <QApplication> <QEvent> <QFrame> <QGridLayout> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit>
  <QPainter> <QPlainTextEdit> <QPushButton> <QScrollArea> <QStackedWidget> <QStyle> <QToolButton>
  <QVBoxLayout> <QWidget>)

set(hc_pch_tests ${hc_pch_widgets} <QSignalSpy> <QTemporaryDir> <QTest>)

# hc_precompile(<target> LOGIC|WIDGETS|TESTS): gives <target> its own precompiled header.
function(hc_precompile target kind)
  if(HC_PRECOMPILED_HEADERS)
    string(TOLOWER "${kind}" kind)
    target_precompile_headers(${target} PRIVATE ${hc_pch_${kind}})
  endif()
endfunction()

# hc_reuse_precompiled(<target> <from>): <target> compiles with <from>'s precompiled header.
function(hc_reuse_precompiled target from)
  if(HC_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# The linker: LLVM's lld links a test program in a fraction of the time GNU ld takes with the
# debug information of a sanitized build. Used where it is installed (scripts/install-deps.sh).
option(HC_FAST_LINKER "Link with lld where it is installed" ON)
if(HC_FAST_LINKER AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" HC_HAVE_LLD)
  if(HC_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
