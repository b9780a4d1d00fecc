# Build functions shared by every folder of the repository.
#
#   quil_headers(<target> PUBLIC|INTERFACE BASE <dir> [PREFIX <folder>] FILES ..)
#                                      a target's headers, laid out in an include root of its own
#   quil_layer(<name> [ABOVE <layer>] [LINKS ..])
#                                      one layer of the base library: a static library
#   quil_layer_sources(<name> SOURCES .. HEADERS ..)
#                                      the sources and headers a folder adds to a layer
#   quil_assemble_base()               `quil::runtime` … `quil::base`: the layers, whole
#   quil_add_standin_module(<name> SOURCES .. [LIBS ..] [MODULE] [OUTPUT_DIR <dir>] [CARRIES_BASE])
#                                      a stand-in's shared library in the installation tree
#   quil_carries_no_base(<target>)     a module or program the symbol and include checks cover
#   quil_add_plugin(<name> SOURCES .. [BASE <layer>])
#                                      a plug-in module with its own hidden copy of the base library
#   quil_add_test(<name> SOURCES .. [BASE <layer>] [STATIC_BASE])
#                                      a GoogleTest program, each test case a CTest test
#   quil_add_fuzz(<name> SOURCES ..)   a libFuzzer target (clang) or a corpus replay (other compilers)
#   quil_add_bench(<name> SOURCES ..)  a Google Benchmark program under <build>/bench
#   quil_add_translations(<target> MODULE <module> TABLE <symbol> TS ..)
#                                      a module's translation catalogs as its compiled resource table

include(GoogleTest)

set(QUIL_INST_DIR ${CMAKE_BINARY_DIR}/inst)
set(QUIL_INST_BIN ${QUIL_INST_DIR}/bin/x86/64)
file(MAKE_DIRECTORY ${QUIL_INST_BIN})

# ---- include roots ----
# Every library sees only the headers it may use: its own and those of the libraries it links.
# The headers of a library are listed with quil_headers; they are laid out, under the paths its
# users write ("QuilMetaApi/m3d/m3dPart.h", "win32/winbase.h"), in an include root that belongs to
# that library alone (<build>/include/<target>, entries linked to the sources). Since a root holds
# only the headers listed for it, an include of a header of a higher layer, or of a stand-in's
# internal header (listed for a target of its own that only other stand-ins link), is not found:
# the build refuses it.
set(QUIL_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)
file(REMOVE_RECURSE ${QUIL_INCLUDE_ROOTS})

# A header's include path is its path relative to BASE, below PREFIX when one is given (a library
# whose folder name is not its include prefix).
function(quil_headers target scope)
  cmake_parse_arguments(H "" "BASE;PREFIX" "FILES" ${ARGN})
  if(NOT H_BASE)
    message(FATAL_ERROR "quil_headers(${target}): BASE is required")
  endif()
  set(root ${QUIL_INCLUDE_ROOTS}/${target})
  foreach(header ${H_FILES})
    get_filename_component(source ${header} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "quil_headers(${target}): ${source} does not exist")
    endif()
    file(RELATIVE_PATH relative ${H_BASE} ${source})
    if(H_PREFIX)
      set(relative ${H_PREFIX}/${relative})
    endif()
    get_filename_component(folder ${root}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${source} ${root}/${relative} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${root})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} ${scope} ${root})
  endif()
endfunction()

# ---- the base library ----
# Four layers, each a static library compiled with -fPIC that sees its own include root and
# those of the layers below it: runtime < component < model < cad. Links run one way.
set_property(GLOBAL PROPERTY QUIL_LAYERS "")

function(quil_layer name)
  cmake_parse_arguments(L "" "ABOVE" "LINKS" ${ARGN})
  add_library(quil_${name}_headers INTERFACE)
  quil_headers(quil_${name}_headers INTERFACE BASE ${PROJECT_SOURCE_DIR}/libs)
  target_link_libraries(quil_${name}_headers INTERFACE ${L_LINKS})
  if(L_ABOVE)
    target_link_libraries(quil_${name}_headers INTERFACE quil_${L_ABOVE}_headers)
  endif()
  add_library(quil_${name} STATIC)
  set_target_properties(quil_${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(quil_${name} PUBLIC quil_${name}_headers)
  set_property(GLOBAL PROPERTY QUIL_LAYER_BELOW_${name} "${L_ABOVE}")
  set_property(GLOBAL APPEND PROPERTY QUIL_LAYERS ${name})
endfunction()

# SOURCES and HEADERS are relative to the calling folder; headers keep their path below libs/.
function(quil_layer_sources name)
  cmake_parse_arguments(S "" "" "SOURCES;HEADERS" ${ARGN})
  list(TRANSFORM S_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(TRANSFORM S_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  target_sources(quil_${name} PRIVATE ${S_SOURCES} ${S_HEADERS})
  quil_headers(quil_${name}_headers INTERFACE BASE ${PROJECT_SOURCE_DIR}/libs FILES ${S_HEADERS})
endfunction()

# quil::<layer> is that layer and every layer below it, whole: registration objects live in
# translation units nothing references, so no object may be dropped. quil::base is all four,
# the library every deliverable links.
#
# Test programs and fuzz targets (QUIL_SHARED_BASE set on them) get instead one shared library per layer, built
# once: libquil_test_<layer>.so, linked to the one below, with default visibility. The libraries
# a test program links that bring quil::<layer> with them bring the shared copy too, since the
# choice is made for the program being linked. That copy marks itself (QuilTestBaseShared.cpp)
# and names the program as its own module, which is what a copy linked into the program names.
# Modules, plug-ins and the other programs keep their own copies.
# QUIL_TEST_SHARED_BASE=OFF links a whole copy into every test program and fuzz target instead.
option(QUIL_TEST_SHARED_BASE "Test programs and fuzz targets share one copy of the base library" ON)
function(quil_assemble_base)
  get_property(layers GLOBAL PROPERTY QUIL_LAYERS)
  set(shared "$<BOOL:$<TARGET_PROPERTY:QUIL_SHARED_BASE>>")
  foreach(name ${layers})
    add_library(quil_${name}_whole INTERFACE)
    if(QUIL_TEST_SHARED_BASE)
      add_library(quil_test_${name} SHARED)
      set_target_properties(quil_test_${name} PROPERTIES
        LINKER_LANGUAGE CXX LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
      target_link_libraries(quil_test_${name}
        PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,quil_${name}>" PUBLIC quil_${name}_headers)
      get_property(below GLOBAL PROPERTY QUIL_LAYER_BELOW_${name})
      if(below)
        target_link_libraries(quil_test_${name} PUBLIC quil_test_${below})
      else()
        target_sources(quil_test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/QuilTestBaseShared.cpp)
      endif()
      target_link_libraries(quil_${name}_whole INTERFACE "$<${shared}:quil_test_${name}>")
    endif()
    set(layer ${name})
    while(layer)
      target_link_libraries(quil_${name}_whole INTERFACE
        "$<$<NOT:${shared}>:$<LINK_LIBRARY:WHOLE_ARCHIVE,quil_${layer}>>")
      get_property(layer GLOBAL PROPERTY QUIL_LAYER_BELOW_${layer})
    endwhile()
    target_link_libraries(quil_${name}_whole INTERFACE quil_${name}_headers)
    add_library(quil::${name} ALIAS quil_${name}_whole)
  endforeach()
  add_library(quilbase INTERFACE)
  target_link_libraries(quilbase INTERFACE quil_cad_whole)
  add_library(quil::base ALIAS quilbase)
endfunction()

# The archives of the base library, for the symbol checks.
function(quil_base_archives out)
  get_property(layers GLOBAL PROPERTY QUIL_LAYERS)
  set(files "")
  foreach(name ${layers})
    list(APPEND files $<TARGET_FILE:quil_${name}>)
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# ---- modules and programs ----
set(QUIL_FUZZ_WITH_LIBFUZZER OFF)
if(QUIL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(QUIL_FUZZ_WITH_LIBFUZZER ON)
  # Coverage for libFuzzer in every object, so fuzz targets can link the base library as it is.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
# The test programs' shared precompiled header, compiled with the options set so far (every
# target's).
quil_test_pch_host()

# Options every shared module we build shares: "name.so" without "lib", hidden symbols, its own
# symbols bound to itself, static libraries' symbols kept local.
function(quil_module_options name)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic)
  if(NOT QUIL_SANITIZE AND NOT QUIL_TSAN)
    # A call that binds nowhere fails to link instead of binding to the loading program's copy.
    # Sanitizer runtimes are resolved from the program, so those builds rely on the symbol tests.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# Modules and programs that carry no code of the base library, call none and see none of its
# headers beyond the contracts: every stand-in module but the one that CARRIES_BASE, and the host's.
# The root folder turns the list into the symbol check and the include probes, so a new stand-in
# is checked without editing them.
set_property(GLOBAL PROPERTY QUIL_NO_BASE_TARGETS "")
function(quil_carries_no_base target)
  set_property(GLOBAL APPEND PROPERTY QUIL_NO_BASE_TARGETS ${target})
endfunction()

# A stand-in's shared library, in the installation tree's bin folder beside the other outside
# libraries (or in OUTPUT_DIR); it finds its siblings there through $ORIGIN. MODULE: loaded only
# by name, never linked. CARRIES_BASE: the one stand-in module that carries a hidden copy of the
# base library's lower layers, left out of the checks.
function(quil_add_standin_module name)
  cmake_parse_arguments(M "MODULE;CARRIES_BASE" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT M_OUTPUT_DIR)
    set(M_OUTPUT_DIR ${QUIL_INST_BIN})
  endif()
  if(M_MODULE)
    add_library(${name} MODULE ${M_SOURCES})
  else()
    add_library(${name} SHARED ${M_SOURCES})
  endif()
  quil_module_options(${name})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIR} BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  target_link_libraries(${name} PRIVATE ${M_LIBS})
  if(NOT M_CARRIES_BASE)
    quil_carries_no_base(${name})
  endif()
endfunction()

# A plug-in module: its own hidden copy of the base library, or of the layers up to BASE. Copied
# into an installation tree, it finds the tree's libraries beside it through $ORIGIN. SHARED: a
# library that programs link as well (same flags; it exports only what its code marks).
function(quil_add_plugin name)
  cmake_parse_arguments(P "SHARED" "OUTPUT_DIR;BASE" "SOURCES;LIBS" ${ARGN})
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR ${QUIL_INST_BIN})
  endif()
  if(NOT P_BASE)
    set(P_BASE base)
  endif()
  if(P_SHARED)
    add_library(${name} SHARED ${P_SOURCES})
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
  else()
    add_library(${name} MODULE ${P_SOURCES})
  endif()
  quil_module_options(${name})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIR} BUILD_RPATH "$ORIGIN")
  target_link_libraries(${name} PRIVATE quil::${P_BASE} ${P_LIBS})
endfunction()

# A test program or fuzz target links the shared copy of the base library (QUIL_TEST_SHARED_BASE).
# It exports its symbols, so that the copy binds to the program's instances of the templates and
# inline variables both compile (module-wide objects) and one instance serves both. The copy is
# found by its absolute path, so a copy of the program run from another folder finds it too. The
# copy comes first in the link, before the objects: the members of the static libraries below the
# base library (the Windows stand-in) that the copy holds are then taken from it, not linked into
# the program a second time.
function(quil_share_test_base name layer)
  if(layer STREQUAL "base")
    set(layer cad)
  endif()
  if(QUIL_TEST_SHARED_BASE)
    set_target_properties(${name} PROPERTIES
      QUIL_SHARED_BASE ON ENABLE_EXPORTS ON BUILD_RPATH ${CMAKE_BINARY_DIR}/lib)
    while(layer)
      target_link_options(${name} PRIVATE $<TARGET_FILE:quil_test_${layer}>)
      get_property(layer GLOBAL PROPERTY QUIL_LAYER_BELOW_${layer})
    endwhile()
  endif()
endfunction()

# A GoogleTest program; each test case is a CTest test of its own, "<program>.<suite>.<case>",
# run in a process of its own. The program knows where the build and the installation tree are
# through QUIL_BUILD_DIR, QUIL_INST_DIR and QUIL_SOURCE_DIR. BASE: the layers it links (default
# all); NO_BASE: none. The layers are the shared copy test programs share; STATIC_BASE: a copy
# of their own, linked into the program, for tests of what the base library or the engine finds
# out about the module that holds the base library (module names, each module's registrations). CHILD_SUITES: suites whose cases run only in a fresh child process that
# another case of the program starts (they skip elsewhere); they get no CTest test of their own.
function(quil_add_test name)
  cmake_parse_arguments(T "NO_GTEST_MAIN;NO_BASE;STATIC_BASE" "TIMEOUT;BASE" "SOURCES;LIBS;DEPENDS;ENVIRONMENT;LABELS;CHILD_SUITES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  quil_test_program_options(${name})
  target_compile_definitions(${name} PRIVATE
    QUIL_BUILD_DIR="${CMAKE_BINARY_DIR}" QUIL_INST_DIR="${QUIL_INST_DIR}"
    QUIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUIL_TEST_BIN_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  if(NOT T_BASE)
    set(T_BASE base)
  endif()
  if(NOT T_NO_BASE)
    target_link_libraries(${name} PRIVATE quil::${T_BASE})
  endif()
  if(NOT T_STATIC_BASE AND NOT T_NO_BASE)
    quil_share_test_base(${name} ${T_BASE})
  endif()
  target_link_libraries(${name} PRIVATE quil_test_support GTest::gtest GTest::gmock ${T_LIBS})
  if(NOT T_NO_GTEST_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # The cases of one program share its files and folders (fixtures below QUIL_TEST_BIN_DIR), so
  # they run one after another, as they do in one run of the program; programs run side by side.
  set(properties TIMEOUT ${T_TIMEOUT} RESOURCE_LOCK ${name})
  if(T_ENVIRONMENT)
    # The variables reach the cases through `cmake -E env` as the program's launcher:
    # gtest_discover_tests flattens its properties once, so an ENVIRONMENT list would keep only
    # its first variable. The listing of the cases runs with the same variables.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env ${T_ENVIRONMENT})
  endif()
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  set(filter "")
  if(T_CHILD_SUITES)
    list(TRANSFORM T_CHILD_SUITES APPEND ".*")
    list(JOIN T_CHILD_SUITES ":" filter)
    set(filter "-${filter}")
  endif()
  # Listed when CTest runs, not when the program is built: listing runs the program's static
  # initialisation, which may want the installation tree.
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    EXTRA_ARGS --gtest_color=no
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_FILTER "${filter}"
    PROPERTIES ${properties})
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. With clang in the sanitizer build it becomes a
# libFuzzer program run for SECONDS by CTest over a copy of its seed corpus (with a fixed seed, so
# a run explores the same inputs each time; longer hunts are run by hand); elsewhere the seed
# corpus is replayed through it once, which still shows that every seed is handled. CORPUS takes
# one or more seed folders; DICT a libFuzzer dictionary of the input's tokens; ENVIRONMENT
# NAME=VALUE settings of the test's run (such as the installation tree for the tree store). BASE:
# the layers it links (default all), the shared copy test programs share; NO_BASE: none.
function(quil_add_fuzz name)
  cmake_parse_arguments(F "NO_BASE" "SECONDS;DICT;BASE" "SOURCES;LIBS;CORPUS;ENVIRONMENT" ${ARGN})
  if(NOT F_BASE)
    set(F_BASE base)
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 30)
  endif()
  add_executable(${name} ${F_SOURCES})
  set_property(GLOBAL APPEND PROPERTY QUIL_FUZZ_TARGETS ${name})
  if(NOT F_NO_BASE)
    quil_share_test_base(${name} ${F_BASE})
  endif()
  if(NOT F_NO_BASE)
    target_link_libraries(${name} PRIVATE quil::${F_BASE})
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(work ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus)
  set(dict)
  if(F_DICT)
    set(dict -dict=${F_DICT})
  endif()
  if(QUIL_FUZZ_WITH_LIBFUZZER)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME fuzz_${name}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
        $<TARGET_FILE:${name}> -seed=1 -max_total_time=${F_SECONDS} -timeout=10 -rss_limit_mb=2048
        -print_final_stats=1 ${dict} ${work} ${F_CORPUS})
    set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 600 LABELS fuzz)
    file(MAKE_DIRECTORY ${work})
    set(test fuzz_${name})
  else()
    # The replay's main program, compiled once for every fuzz target.
    if(NOT TARGET quil_fuzz_replay)
      add_library(quil_fuzz_replay OBJECT ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    endif()
    target_link_libraries(${name} PRIVATE quil_fuzz_replay)
    add_test(NAME fuzz_replay_${name} COMMAND ${name} ${F_CORPUS})
    set_tests_properties(fuzz_replay_${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
    set(test fuzz_replay_${name})
  endif()
  if(F_ENVIRONMENT)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${F_ENVIRONMENT})
  endif()
endfunction()

# A benchmark program; not run by CTest (timings belong to benchmark runs, not tests). BASE: the
# layers it links (default all); NO_BASE: none.
function(quil_add_bench name)
  cmake_parse_arguments(B "NO_BASE" "BASE" "SOURCES;LIBS" ${ARGN})
  if(NOT B_BASE)
    set(B_BASE base)
  endif()
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: ${name} is not built")
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  if(NOT B_NO_BASE)
    target_link_libraries(${name} PRIVATE quil::${B_BASE})
  endif()
  target_link_libraries(${name} PRIVATE quil_benchratio benchmark::benchmark ${B_LIBS})
  target_compile_definitions(${name} PRIVATE
    QUIL_BUILD_DIR="${CMAKE_BINARY_DIR}" QUIL_INST_DIR="${QUIL_INST_DIR}" QUIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# ---- translation catalogs ----
# Each TS file (named <module>_<language>.ts) is compiled with lrelease into a catalog, the
# catalogs are put in the folder "translations" of one compiled resource collection (rcc, format
# 1, binary), and the target gets a source defining `const mzComResourceTableS <symbol>` over its
# tables, which the module hands to the engine (mzComAutoResource); nothing registers it with Qt.
find_program(QUIL_LRELEASE NAMES lrelease-qt5 lrelease HINTS /usr/lib/qt5/bin)
find_program(QUIL_RCC NAMES rcc-qt5 rcc HINTS /usr/lib/qt5/bin)

function(quil_add_translations target)
  cmake_parse_arguments(R "" "MODULE;TABLE" "TS" ${ARGN})
  if(NOT QUIL_LRELEASE OR NOT QUIL_RCC)
    message(FATAL_ERROR "quil_add_translations(${target}): lrelease and rcc are needed (qttools5-dev-tools)")
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${target}_translations)
  set(catalogs "")
  set(entries "")
  foreach(ts ${R_TS})
    get_filename_component(source ${ts} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(stem ${ts} NAME_WE)
    set(qm ${work}/translations/${stem}.qm)
    add_custom_command(OUTPUT ${qm}
      COMMAND ${QUIL_LRELEASE} -silent ${source} -qm ${qm}
      DEPENDS ${source} VERBATIM)
    list(APPEND catalogs ${qm})
    string(APPEND entries "<file>translations/${stem}.qm</file>")
  endforeach()
  file(CONFIGURE OUTPUT ${work}/${R_MODULE}.qrc
    CONTENT "<RCC><qresource prefix=\"/\">${entries}</qresource></RCC>\n" @ONLY)
  add_custom_command(OUTPUT ${work}/${R_MODULE}.rcc
    COMMAND ${QUIL_RCC} --binary --format-version 1 --no-compress ${work}/${R_MODULE}.qrc -o ${work}/${R_MODULE}.rcc
    DEPENDS ${catalogs} ${work}/${R_MODULE}.qrc VERBATIM)
  add_custom_command(OUTPUT ${work}/${R_MODULE}_resources.cpp
    COMMAND ${CMAKE_COMMAND} -DINPUT=${work}/${R_MODULE}.rcc -DOUTPUT=${work}/${R_MODULE}_resources.cpp
      -DSYMBOL=${R_TABLE} -P ${PROJECT_SOURCE_DIR}/cmake/QuilResourceTable.cmake
    DEPENDS ${work}/${R_MODULE}.rcc ${PROJECT_SOURCE_DIR}/cmake/QuilResourceTable.cmake VERBATIM)
  target_sources(${target} PRIVATE ${work}/${R_MODULE}_resources.cpp)
endfunction()

# ---- layering checks ----
# quil_layer_probe(<name> TARGET <t> HEADER <h> EXPECT found|refused): a CTest test that compiles
# a one-line source including HEADER with the include folders TARGET is compiled with. "refused"
# passes only when the compiler reports the header as not found, so the test cannot pass by
# failing for another reason.
function(quil_layer_probe name)
  cmake_parse_arguments(P "" "TARGET;HEADER;EXPECT" "" ${ARGN})
  add_test(NAME layering_${name}
    COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DHEADER=${P_HEADER} -DEXPECT=${P_EXPECT}
      "-DINCLUDES=$<TARGET_PROPERTY:${P_TARGET},INCLUDE_DIRECTORIES>"
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/layering_${name}
      -P ${PROJECT_SOURCE_DIR}/cmake/QuilLayerProbe.cmake)
  set_tests_properties(layering_${name} PROPERTIES LABELS layering)
endfunction()
