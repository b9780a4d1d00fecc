# Fails when a stand-in's module or the host program carries code of the base library (defines one
# of its symbols, even a local one) or calls into it (leaves one of its symbols undefined: it would
# bind to whatever copy of the base library the loading program has). Run by CTest as
#   cmake -DNM=<nm> "-DBASE=<a.a;b.a>" "-DMODULES=<a.so;b.so;program>" -P QuilCheckBaseSymbols.cmake
cmake_minimum_required(VERSION 3.25)

# The symbols an nm listing names with one of the given type letters.
function(symbols_of file options letters out)
  execute_process(COMMAND ${NM} ${options} --format=posix ${file}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${file}")
  endif()
  string(REPLACE "\n" ";" listing "${listing}")
  set(found "")
  foreach(line ${listing})
    if(line MATCHES "^([^ ]+) [${letters}]( |$)")
      string(REGEX REPLACE "@.*" "" symbol "${CMAKE_MATCH_1}")
      list(APPEND found ${symbol})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The base library's own definitions: strong code and data symbols. Weak ones (inline functions,
# template instances, the header-only interface contracts) may be defined by any library.
set(defined "")
foreach(archive ${BASE})
  symbols_of(${archive} "--defined-only;--extern-only" "TDBR" archive_symbols)
  list(APPEND defined ${archive_symbols})
endforeach()
list(REMOVE_DUPLICATES defined)

set(failed "")
foreach(module ${MODULES})
  symbols_of(${module} "--undefined-only" "U" undefined)
  symbols_of(${module} "--defined-only" "TtDdBbRr" carried)
  foreach(symbol ${undefined})
    if(symbol IN_LIST defined)
      list(APPEND failed "${module} calls ${symbol}")
    endif()
  endforeach()
  foreach(symbol ${carried})
    if(symbol IN_LIST defined)
      list(APPEND failed "${module} carries ${symbol}")
    endif()
  endforeach()
endforeach()
if(failed)
  string(REPLACE ";" "\n  " failed "${failed}")
  message(FATAL_ERROR "base-library symbols in stand-ins:\n  ${failed}")
endif()
message(STATUS "no base-library symbol in ${MODULES}")
