# Fails when a shared stand-in leaves a symbol of the base library undefined: it would bind to
# whatever copy of the base library the loading program has. Run by CTest as
#   cmake -DNM=<nm> -DBASE=<libquilbase.a> -DMODULES=<a.so;b.so> [-DALL=ON] -P QuilCheckUndefined.cmake
# With ALL every symbol of the modules counts, the defined ones too: a program that stands apart
# from the base library (the host) neither calls into it nor holds a copy of it.
cmake_minimum_required(VERSION 3.25)
# The base library's own definitions: strong code and data symbols. Weak ones (inline functions,
# template instances of the standard library) may be defined by any library and are left out.
execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${BASE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${BASE}")
endif()
string(REPLACE "\n" ";" listing "${listing}")
set(defined "")
foreach(line ${listing})
  if(line MATCHES "^([^ ]+) [TDBR] ")
    list(APPEND defined ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES defined)
set(failed "")
set(which --undefined-only)
set(found "left undefined")
set(none "undefined")
if(ALL)
  set(which "")
  set(found "defined or referenced")
  set(none "defined or referenced")
endif()
foreach(module ${MODULES})
  execute_process(COMMAND ${NM} ${which} --format=just-symbols ${module}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${module}")
  endif()
  string(REPLACE "\n" ";" symbols "${symbols}")
  foreach(symbol ${symbols})
    string(REGEX REPLACE "@.*" "" symbol "${symbol}")
    if(symbol AND symbol IN_LIST defined)
      list(APPEND failed "${module}: ${symbol}")
    endif()
  endforeach()
endforeach()
if(failed)
  string(REPLACE ";" "\n  " failed "${failed}")
  message(FATAL_ERROR "base-library symbols ${found}:\n  ${failed}")
endif()
message(STATUS "no base-library symbol ${none} in ${MODULES}")
