# Build functions shared by every folder of the repository.
#
#   quil_base_library(<name> [LIBS ..]) folder of the base library: an OBJECT library of its sources
#   quil_assemble_base()               the static base library `quilbase` from those OBJECT libraries
#   quil_add_plugin(<name> SOURCES ..) a plug-in module in the installation tree
#   quil_add_test(<name> SOURCES ..)   a GoogleTest program registered with CTest
#   quil_add_fuzz(<name> SOURCES ..)   a libFuzzer target (clang) or a corpus replay (other compilers)
#   quil_add_bench(<name> SOURCES ..)  a Google Benchmark program under <build>/bench
#   quil_add_subdirectories()          adds every direct subfolder that has a CMakeLists.txt

set(QUIL_INST_DIR ${CMAKE_BINARY_DIR}/inst)
set(QUIL_INST_BIN ${QUIL_INST_DIR}/bin/x86/64)
file(MAKE_DIRECTORY ${QUIL_INST_BIN})

# Layering: each target is given only the include folders it may use.
# - The system's code sees libs/ and the stand-ins' interface headers (QUIL_STANDIN_INCLUDE),
#   never a stand-in's internals (its src/ folder, headers that begin with "// Internal").
# - A stand-in sees its own folder, the other stand-ins' interface headers and the system's
#   interface headers listed in QUIL_SYSTEM_INTERFACE_HEADERS (QUIL_SYSTEM_INTERFACE_INCLUDE).
# Both are folders of links under the build folder, written when the build is configured.
set(QUIL_STANDIN_INCLUDE ${CMAKE_BINARY_DIR}/include/standins)
set(QUIL_SYSTEM_INTERFACE_INCLUDE ${CMAKE_BINARY_DIR}/include/system)
set(QUIL_SYSTEM_INTERFACE_HEADERS
  QuilCadSystem/envrules/mzEnvRules.h
  QuilCore/loader/mzComPtr.h
  QuilCore/loader/mzIClassFactory.h
  QuilCore/loader/mzIDispatch.h
  QuilCore/loader/mzIException.h
  QuilCore/loader/mzIIDS.h
  QuilCore/loader/mzIUnknown.h
  QuilCore/loader/mzcomdsp/mzScriptSymbolRefI.h
  QuilMetaApi/IMetaTreeApi.h)

function(quil_link_header source target)
  get_filename_component(folder ${target} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${source} ${target} SYMBOLIC)
endfunction()

file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/include)
foreach(header ${QUIL_SYSTEM_INTERFACE_HEADERS})
  quil_link_header(${PROJECT_SOURCE_DIR}/libs/${header} ${QUIL_SYSTEM_INTERFACE_INCLUDE}/${header})
endforeach()
# The top-level headers of each stand-in folder, except the internal ones.
file(GLOB standin_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*/*.h)
foreach(header ${standin_headers})
  file(STRINGS ${header} first_line LIMIT_COUNT 1)
  if(first_line MATCHES "^// Internal")
    continue()
  endif()
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/platform ${header})
  quil_link_header(${header} ${QUIL_STANDIN_INCLUDE}/${relative})
endforeach()

# The include folders of a stand-in library: the stand-ins' interfaces (its own among them) and
# the system's interface headers; its internal headers it includes by relative name.
function(quil_standin_includes target)
  target_include_directories(${target} PUBLIC ${QUIL_STANDIN_INCLUDE} ${QUIL_SYSTEM_INTERFACE_INCLUDE})
endfunction()

set(QUIL_FUZZ_WITH_LIBFUZZER OFF)
if(QUIL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(QUIL_FUZZ_WITH_LIBFUZZER ON)
  # Coverage for libFuzzer in every object, so fuzz targets can link the base library as it is.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set_property(GLOBAL PROPERTY QUIL_BASE_OBJECT_LIBS "")
set_property(GLOBAL PROPERTY QUIL_BASE_LINK_LIBS "")

function(quil_add_subdirectories)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(entry ${entries})
    if(IS_DIRECTORY ${entry} AND EXISTS ${entry}/CMakeLists.txt)
      add_subdirectory(${entry})
    endif()
  endforeach()
endfunction()

# Adds the folders of the base library that exist.
function(quil_base_folders)
  foreach(dir ${ARGN})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${PROJECT_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
    endif()
  endforeach()
endfunction()

# The sources of a base folder are all *.cpp below it except those in tests/ and tools/ and in
# subfolders that build a library of their own (they have a CMakeLists.txt). LIBS: libraries the
# folder's code calls, linked by the base library and everything that links it.
function(quil_base_library name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(tests|tools)/")
  file(GLOB_RECURSE own_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${own_lists})
    get_filename_component(own_dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${own_dir}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(quilbase_${name} OBJECT ${sources})
  target_include_directories(quilbase_${name} PUBLIC ${PROJECT_SOURCE_DIR}/libs)
  target_link_libraries(quilbase_${name} PUBLIC quilwin32 Threads::Threads ${CMAKE_DL_LIBS} ${B_LIBS})
  set_property(GLOBAL APPEND PROPERTY QUIL_BASE_OBJECT_LIBS quilbase_${name})
  set_property(GLOBAL APPEND PROPERTY QUIL_BASE_LINK_LIBS ${B_LIBS})
endfunction()

function(quil_assemble_base)
  get_property(objlibs GLOBAL PROPERTY QUIL_BASE_OBJECT_LIBS)
  set(objects "")
  foreach(lib ${objlibs})
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  get_property(links GLOBAL PROPERTY QUIL_BASE_LINK_LIBS)
  add_library(quilbase STATIC ${objects})
  set_target_properties(quilbase PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(quilbase PUBLIC ${PROJECT_SOURCE_DIR}/libs)
  target_link_libraries(quilbase PUBLIC ${links} quilwin32 Threads::Threads ${CMAKE_DL_LIBS})
  # Registration objects live in translation units nothing references: keep every object.
  add_library(quilbase_whole INTERFACE)
  target_link_libraries(quilbase_whole INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,quilbase>")
  target_include_directories(quilbase_whole INTERFACE ${PROJECT_SOURCE_DIR}/libs)
  target_link_libraries(quilbase_whole INTERFACE ${links} quilwin32 Threads::Threads ${CMAKE_DL_LIBS})
  add_library(quil::base ALIAS quilbase_whole)
endfunction()

# A plug-in module: no "lib" prefix, ".so", its own hidden copy of the base library.
function(quil_add_plugin name)
  cmake_parse_arguments(P "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR ${QUIL_INST_BIN})
  endif()
  add_library(${name} MODULE ${P_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIR})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic)
  if(NOT QUIL_SANITIZE AND NOT QUIL_TSAN)
    # Sanitizer runtimes are resolved from the program at load time.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  target_link_libraries(${name} PRIVATE quil::base ${P_LIBS})
endfunction()

# A GoogleTest program, run as one CTest test. The program knows where the build and the
# installation tree are through QUIL_BUILD_DIR, QUIL_INST_DIR and QUIL_SOURCE_DIR.
function(quil_add_test name)
  cmake_parse_arguments(T "NO_GTEST_MAIN" "TIMEOUT" "SOURCES;LIBS;DEPENDS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_definitions(${name} PRIVATE
    QUIL_BUILD_DIR="${CMAKE_BINARY_DIR}" QUIL_INST_DIR="${QUIL_INST_DIR}"
    QUIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUIL_TEST_BIN_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  if(T_NO_GTEST_MAIN)
    target_link_libraries(${name} PRIVATE quil::base GTest::gtest GTest::gmock ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE quil::base GTest::gtest GTest::gmock GTest::gtest_main ${T_LIBS})
  endif()
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. With clang in the sanitizer build it becomes a
# libFuzzer program run for SECONDS by CTest over a copy of its seed corpus (with a fixed seed, so
# a run explores the same inputs each time; longer hunts are run by hand); elsewhere the seed
# corpus is replayed through it once, which still shows that every seed is handled. CORPUS takes
# one or more seed folders; DICT a libFuzzer dictionary of the input's tokens.
function(quil_add_fuzz name)
  cmake_parse_arguments(F "" "SECONDS;DICT" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 30)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE quil::base ${F_LIBS})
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
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay_${name} COMMAND ${name} ${F_CORPUS})
    set_tests_properties(fuzz_replay_${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
  endif()
endfunction()

# A benchmark program; not run by CTest (timings belong to benchmark runs, not tests).
function(quil_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: ${name} is not built")
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE quil::base benchmark::benchmark ${B_LIBS})
  target_compile_definitions(${name} PRIVATE
    QUIL_BUILD_DIR="${CMAKE_BINARY_DIR}" QUIL_INST_DIR="${QUIL_INST_DIR}" QUIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
