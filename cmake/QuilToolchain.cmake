# What the build costs: the linker, the debug information and how the test programs' own sources
# are compiled. Included before any target is defined. README.md (Commands) lists what a build
# costs with these settings; compare a change of them with those figures.
#
#   quil_test_program_options(<target>)   the compile options of a test program's own sources

include(CheckLinkerFlag)

# ---- linker ----
# lld links the programs and modules, each of which carries the whole base library, several
# times faster than the default linker, for g++ and clang++ alike. QUIL_LINKER=default keeps the
# system's linker.
set(QUIL_LINKER "lld" CACHE STRING "Linker for programs and modules: lld or default")
if(QUIL_LINKER STREQUAL "lld")
  check_linker_flag(CXX "-fuse-ld=lld" QUIL_HAVE_LLD)
  if(QUIL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    message(STATUS "lld not found (package lld): linking with the default linker")
  endif()
endif()

# ---- debug information ----
# Every test program and plug-in module links its own copy of the base library; with the debug
# information in the objects it would be copied into each of them. -gsplit-dwarf leaves it in one
# .dwo file beside each object, where the debugger finds it, and the links stay small and fast.
# The sanitizer build carries only line tables (set by its preset), which its stack traces read.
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
# their large units compile in half the time or less. The sanitizers still check every case.
set(QUIL_TEST_CXX_FLAGS "" CACHE STRING "Extra compile options for the test programs' own sources")

function(quil_test_program_options name)
  if(QUIL_TEST_CXX_FLAGS)
    separate_arguments(flags UNIX_COMMAND "${QUIL_TEST_CXX_FLAGS}")
    target_compile_options(${name} PRIVATE ${flags})
  endif()
  if(QUIL_FUZZ_WITH_LIBFUZZER)
    # Coverage counters serve the fuzz targets only; the cases run without them.
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()
