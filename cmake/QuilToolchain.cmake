# What the build costs: the linker, the debug information and how the test programs' own sources
# are compiled. Included before any target is defined. README.md (Commands) lists what a build
# costs with these settings; compare a change of them with those figures.
#
#   quil_test_program_options(<target>)   the compile options of a test program's own sources
#   quil_last_pass_options()              options that depend on every target: called last

include(CheckLinkerFlag)

# ---- linker ----
# lld links the programs and modules, each of which carries the whole base library, several
# times faster than the default linker, for g++ and clang++ alike. QUIL_LINKER=default keeps the
# system's linker. Each link runs on one thread: the build runs many links and compiles side by
# side, and with lld's threads (one per core) a link takes about twice the CPU time. (mold was
# measured as well: on one thread it costs what lld does, with its threads more.)
set(QUIL_LINKER "lld" CACHE STRING "Linker for programs and modules: lld or default")
if(QUIL_LINKER STREQUAL "lld")
  check_linker_flag(CXX "-fuse-ld=lld" QUIL_HAVE_LLD)
  if(QUIL_HAVE_LLD)
    # glibc finds a program's or module's symbols through the GNU hash table alone; clang's driver
    # also asks for the System V table beside it, about a hundredth of a sanitizer program.
    add_link_options(-fuse-ld=lld -Wl,--threads=1 -Wl,--hash-style=gnu)
  else()
    message(STATUS "lld not found (package lld): linking with the default linker")
  endif()
endif()

# Programs and modules are position-independent, and most of their dynamic relocations are
# relative ones (virtual tables, the sanitizers' and fuzzers' tables): written as RELR they take a
# few bytes per page instead of 24 bytes each, which makes the sanitizer build's programs and
# modules a fifth smaller (the others a little) and their start cheaper. glibc 2.36 applies them,
# and loads a file that has them only when it asks for the version GLIBC_ABI_DT_RELR; lld 14
# packs them (--pack-dyn-relocs=relr) without asking, so cmake/QuilRelrDependency.c, linked into
# each program and module, asks. The probe is a program with one such relocation; where it does
# not link, load and run, the relocations stay as they are.
if(QUIL_HAVE_LLD)
  include(CheckCSourceRuns)
  file(READ ${PROJECT_SOURCE_DIR}/cmake/QuilRelrDependency.c quil_relr_source)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld -Wl,--pack-dyn-relocs=relr -pie)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  string(APPEND quil_relr_source "static int target;\nint* volatile pointer = &target;\n"
    "int main(void) { return pointer == &target ? 0 : 1; }\n")
  check_c_source_runs("${quil_relr_source}" QUIL_HAVE_RELR)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_FLAGS)
  if(QUIL_HAVE_RELR)
    add_link_options(-Wl,--pack-dyn-relocs=relr)
    add_library(quil_relr_dependency OBJECT ${PROJECT_SOURCE_DIR}/cmake/QuilRelrDependency.c)
    set(type "$<TARGET_PROPERTY:TYPE>")
    link_libraries("$<$<OR:$<STREQUAL:${type},EXECUTABLE>,$<STREQUAL:${type},SHARED_LIBRARY>,$<STREQUAL:${type},MODULE_LIBRARY>>:quil_relr_dependency>")
  endif()
endif()

# ---- static libraries ----
# The static libraries (the base library's layers, the stand-ins' and links' parts) are thin
# archives: they name their objects, which stay beside them in the build tree, instead of holding
# a second copy of each. The linker reads the objects through them.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# ---- debug information ----
# Every test program and plug-in module links its own copy of the base library; with the debug
# information in the objects it would be copied into each of them. -gsplit-dwarf leaves it in one
# .dwo file beside each object, where the debugger finds it, and the links stay small and fast.
# The presets keep line tables only (-g1 in `default`, -gline-tables-only in `asan`): function
# names, files and lines, which stack traces, crash logs and allocation-stack texts read, without
# the descriptions of local variables that cost a quarter of a unit's compile time. A build for a
# debugger's view of locals sets CMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG".
if(QUIL_SANITIZE AND QUIL_HAVE_LLD)
  # The sanitizer build's programs keep their line tables for the sanitizers' reports; compressed
  # (zlib, which the sanitizers' symbolizer, the debugger and the stack texts' libbacktrace read)
  # they take a seventh less room. -O2 has lld compress them at zlib's level 6 instead of 1 and
  # merge string tails, a further hundredth or so of every program for no measurable link time.
  # The objects' line tables are compressed as well (-gz), a twentieth of a test object and a
  # tenth of a library object; lld reads them so.
  add_compile_options(-gz=zlib)
  add_link_options(-Wl,--compress-debug-sections=zlib -Wl,-O2)
endif()
if(QUIL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # AddressSanitizer checks each memory access through a call into its runtime instead of code
  # inlined at the access: the optimiser has that much less code to work through, so the units
  # compiled at -O1 take about a fifth less CPU time and their code is smaller, for slower checks
  # at run time, where the tests spend most of their time starting programs and the fuzz targets
  # run for a fixed time. The checks are the same.
  add_compile_options(-fsanitize-address-outline-instrumentation)
endif()
if(NOT QUIL_SANITIZE)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
  if(QUIL_HAVE_LLD)
    # The name tables g++ writes for the debugger become one index per program or module
    # (.gdb_index), which the debugger reads at once and which takes less room than the tables.
    add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:-Wl,--gdb-index>)
  endif()
endif()

# ---- test programs ----
# A test program's own sources are its cases and their helpers; the code they check lives in the
# libraries and modules, which keep the build's optimisation. The cases are compiled with
# QUIL_TEST_CXX_FLAGS (the presets set -Og for g++ and -O0 for the sanitizer build), which makes
# their large units compile in half the time or less. The sanitizers still check every case. The
# release preset sets -Og as well: there the code under test is built at -O3, and g++ 12 at -O2 and
# -O3 takes the standard library's inlined string copies in two dozen test units for writes out
# of bounds (-Warray-bounds, -Wstringop-overflow), wrongly; the code under test is clean of them.
set(QUIL_TEST_CXX_FLAGS "" CACHE STRING "Extra compile options for the test programs' own sources")

# Every test unit includes GoogleTest, whose header is a large part of a small unit's time. It is
# compiled once, by quil_test_pch, and every test program reuses that precompiled header (the
# compiler takes it in before the unit's first line). Sharing needs what shapes the header to be
# the same for all: the options below, position-independent code (Qt's users need it, so all
# test units get it), and no definitions beyond GoogleTest's own. The definitions a program adds
# (QUIL_TEST_BIN_DIR, Qt's) are extra ones the header does not read; g++ refuses the header
# (-Winvalid-pch, an error here) when one of them would change it. CMAKE_DISABLE_PRECOMPILE_HEADERS
# turns it off.
function(quil_test_options_common name)
  set_property(GLOBAL APPEND PROPERTY QUIL_TEST_PROGRAMS ${name})
  if(QUIL_TEST_CXX_FLAGS)
    separate_arguments(flags UNIX_COMMAND "${QUIL_TEST_CXX_FLAGS}")
    target_compile_options(${name} PRIVATE ${flags})
  endif()
  target_compile_options(${name} PRIVATE -fPIC)
  if(QUIL_FUZZ_WITH_LIBFUZZER)
    # Coverage counters serve the fuzz targets only; the cases run without them.
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  if(QUIL_CCACHE)
    # ccache caches units that use a precompiled header only with this sloppiness: it cannot see
    # the header's __TIME__ or its definitions (both come from the command line here).
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${QUIL_CCACHE}")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # clang stamps the header with its build time, which ccache would take for a change.
      target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endif()
endfunction()

# The headers of the second shared header, for the test programs that link Qt's widgets (the
# report tests and the GUI libraries' own): GoogleTest and the Qt headers those programs and the
# headers they test include most, the dialogs' widgets among them.
set(QUIL_TEST_PCH_QT_HEADERS
  QtCore/QByteArray QtCore/QDir QtCore/QFile QtCore/QFileInfo QtCore/QHash QtCore/QList
  QtCore/QMap QtCore/QObject QtCore/QPointer QtCore/QProcess QtCore/QRegularExpression
  QtCore/QSettings QtCore/QString QtCore/QStringList QtCore/QTemporaryDir QtCore/QTimer
  QtCore/QUrl QtCore/QVariant
  QtWidgets/QApplication QtWidgets/QCheckBox QtWidgets/QComboBox QtWidgets/QDialog
  QtWidgets/QDialogButtonBox QtWidgets/QGroupBox QtWidgets/QHeaderView QtWidgets/QLabel
  QtWidgets/QLineEdit QtWidgets/QMessageBox QtWidgets/QPushButton QtWidgets/QTreeView
  QtWidgets/QTreeWidget QtWidgets/QWidget)

# The targets that compile the shared headers; defined once, in the root folder, after the
# options every target shares. quil_test_pch holds GoogleTest; quil_test_pch_qt (where Qt's
# widgets are found) GoogleTest and QUIL_TEST_PCH_QT_HEADERS, compiled with Qt's definitions as
# its users have them. Finding Qt here also makes its targets known in every folder, so the
# choice between the two below sees them wherever a program links them.
function(quil_test_pch_host)
  add_library(quil_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/QuilTestPch.cpp)
  target_link_libraries(quil_test_pch PRIVATE GTest::gtest)
  quil_test_options_common(quil_test_pch)
  target_precompile_headers(quil_test_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")

  find_package(Qt5 COMPONENTS Core Gui Widgets QUIET)
  if(NOT TARGET Qt5::Widgets)
    return()
  endif()
  add_library(quil_test_pch_qt OBJECT ${PROJECT_SOURCE_DIR}/cmake/QuilTestPch.cpp)
  target_link_libraries(quil_test_pch_qt PRIVATE GTest::gtest Qt5::Widgets)
  quil_test_options_common(quil_test_pch_qt)
  set(headers "<gtest/gtest.h$<ANGLE-R>")
  foreach(header ${QUIL_TEST_PCH_QT_HEADERS})
    list(APPEND headers "<${header}$<ANGLE-R>")
  endforeach()
  list(JOIN headers ";" headers)
  target_precompile_headers(quil_test_pch_qt PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${headers}>")
endfunction()

function(quil_test_program_options name)
  quil_test_options_common(${name})
  # Its libraries are linked by the end of its folder, where the imported targets they bring are
  # seen as well. (A deferred call expands its arguments when it runs, so the name goes in as
  # written now.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL quil_test_pch_reuse [[${name}]])")
endfunction()

# What <target> links, directly or through other targets, each once in the order first met, with
# the target itself first: targets by name (aliases as the target they name), other entries (files,
# flags, generator expressions that name no target) as written. Both the private and the usage
# links of every target count, and every name in a generator expression ($<LINK_ONLY:x>,
# $<LINK_LIBRARY:WHOLE_ARCHIVE,x>) that is a target is walked, which can only add entries.
function(quil_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    if(TARGET "${item}")
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    if(NOT TARGET "${item}")
      continue()
    endif()
    set(links "")
    get_target_property(type ${item} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(usage ${item} INTERFACE_LINK_LIBRARIES)
    if(usage)
      list(APPEND links ${usage})
    endif()
    foreach(entry IN LISTS links)
      # The markers of libraries linked from another directory.
      if(entry MATCHES "^::@")
        continue()
      endif()
      if(TARGET "${entry}")
        list(APPEND queue "${entry}")
        continue()
      endif()
      set(named FALSE)
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)?" names "${entry}")
      foreach(name IN LISTS names)
        if(TARGET ${name})
          list(APPEND queue ${name})
          set(named TRUE)
        endif()
      endforeach()
      if(NOT named)
        list(APPEND queue "${entry}")
      endif()
    endforeach()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# A test program reuses the shared header unless a library it links adds compile options of its
# own beyond -fPIC and definitions: such options can change what the standard headers declare
# (Magick++'s -fopenmp defines _OPENMP, which the standard library reads), so the program's units
# are compiled without the header. An imported target found in a folder that is not one of the
# program's own or above it is not seen here; should it add such an option, both compilers refuse
# the header with an error (g++ through -Winvalid-pch, clang by its own check), never silently.
function(quil_test_pch_reuse name)
  quil_link_closure(${name} targets)
  foreach(target ${targets})
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(options ${target} INTERFACE_COMPILE_OPTIONS)
    if(NOT options)
      continue()
    endif()
    foreach(option ${options})
      if(NOT option MATCHES "^(-fPIC|-D.*)$")
        message(STATUS "${name}: compiled without the shared test header (${target} adds ${option})")
        return()
      endif()
    endforeach()
  endforeach()
  # Programs that link Qt's widgets take the header with Qt's most used headers as well.
  if(TARGET quil_test_pch_qt AND "Qt5::Widgets" IN_LIST targets)
    target_precompile_headers(${name} REUSE_FROM quil_test_pch_qt)
  else()
    target_precompile_headers(${name} REUSE_FROM quil_test_pch)
  endif()
endfunction()

# ---- what the last pass gives each target ----
# The stand-ins under platform/ and the simulated host under host/ are the test rig the system runs
# on, not what it delivers: their sources are compiled with QUIL_STANDIN_CXX_FLAGS as well (the
# default preset sets -Og, with which they compile in seven tenths of the time). Their test
# programs keep QUIL_TEST_CXX_FLAGS. The release preset, whose benchmarks time some stand-ins (the
# tree store among them), and the sanitizer build leave them at the build's optimisation: there
# -O0 would make their objects three to four times as large.
#
# In the sanitizer build every object gets the fuzzers' coverage counters, so that fuzz targets can
# link any library as it is; they serve only code that runs inside a fuzz target. The code that no
# fuzz target links and that no module (which a fuzz target may load at run time) carries, such
# as the other programs and the libraries only test programs link, goes without them: its objects
# are a quarter smaller and compile a little faster.
set(QUIL_STANDIN_CXX_FLAGS "" CACHE STRING "Extra compile options for the stand-ins and the simulated host")
set_property(GLOBAL PROPERTY QUIL_TEST_PROGRAMS "")
set_property(GLOBAL PROPERTY QUIL_FUZZ_TARGETS "")

# The targets defined in <dir> and the folders below it.
function(quil_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    quil_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

function(quil_last_pass_options)
  get_property(tests GLOBAL PROPERTY QUIL_TEST_PROGRAMS)
  set(compiled "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
  if(QUIL_STANDIN_CXX_FLAGS)
    separate_arguments(flags UNIX_COMMAND "${QUIL_STANDIN_CXX_FLAGS}")
    foreach(dir platform host)
      quil_targets_below(${PROJECT_SOURCE_DIR}/${dir} targets)
      foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "${compiled}" AND NOT target IN_LIST tests)
          target_compile_options(${target} PRIVATE ${flags})
        endif()
      endforeach()
    endforeach()
  endif()
  if(QUIL_FUZZ_WITH_LIBFUZZER)
    quil_targets_below(${PROJECT_SOURCE_DIR} targets)
    get_property(roots GLOBAL PROPERTY QUIL_FUZZ_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY)$")
        list(APPEND roots ${target})
      endif()
    endforeach()
    set(covered "")
    foreach(root ${roots})
      quil_link_closure(${root} closure)
      list(APPEND covered ${closure})
    endforeach()
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type MATCHES "${compiled}" AND NOT target IN_LIST covered AND NOT target IN_LIST tests)
        target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
      endif()
    endforeach()
  endif()
endfunction()
