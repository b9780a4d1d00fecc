# Compiles a one-line source that includes HEADER, with the include folders INCLUDES, and checks
# the outcome against EXPECT: "found" (it must compile) or "refused" (the compiler must report the
# header as not found; any other failure fails the check). Run by CTest as
#   cmake -DCOMPILER=<c++> -DHEADER=<path> -DEXPECT=found|refused "-DINCLUDES=<a;b>" -DWORK=<dir>
#         -P QuilLayerProbe.cmake
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/probe.cpp "#include \"${HEADER}\"\n")
set(flags -std=c++20 -fsyntax-only)
foreach(folder ${INCLUDES})
  list(APPEND flags -I${folder})
endforeach()
execute_process(COMMAND ${COMPILER} ${flags} ${WORK}/probe.cpp
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXPECT STREQUAL "found")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HEADER} should compile with these include folders:\n${err}")
  endif()
  message(STATUS "${HEADER}: found")
elseif(EXPECT STREQUAL "refused")
  if(status EQUAL 0)
    message(FATAL_ERROR "${HEADER} is reachable, but its layer lies above (include folders: ${INCLUDES})")
  endif()
  string(FIND "${err}" "${HEADER}" named)
  if(named EQUAL -1 OR NOT err MATCHES "No such file|file not found")
    message(FATAL_ERROR "${HEADER} failed for another reason than not being found:\n${err}")
  endif()
  message(STATUS "${HEADER}: refused")
else()
  message(FATAL_ERROR "EXPECT must be found or refused")
endif()
