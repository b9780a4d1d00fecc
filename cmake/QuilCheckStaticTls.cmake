# Fails when a module of the bin folder takes static thread-local storage (the STATIC_TLS flag:
# initial-exec accesses). The C library keeps only a small static reserve for modules loaded at run time, and every plug-in carries its own copy of
# the base library, so a few such plug-ins would make the next one fail to load. Run by CTest as
#   cmake -DREADELF=<readelf> -DBIN=<folder> -P QuilCheckStaticTls.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB modules "${BIN}/*.so")
if(NOT modules)
  message(FATAL_ERROR "no modules in ${BIN}")
endif()
set(failed "")
foreach(module ${modules})
  get_filename_component(name ${module} NAME)
  execute_process(COMMAND ${READELF} -dW ${module} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} could not read ${module}")
  endif()
  if(dynamic MATCHES "STATIC_TLS")
    list(APPEND failed ${name})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "modules taking static thread-local storage: ${failed}")
endif()
