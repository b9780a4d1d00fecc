# The scripted toolkit seam (tkseam_scripted and its per-release builds) answers what a test
# queued: a deliverable program that links it would build nothing it was asked to. The check
# stops with a message naming the program when its link list holds the scripted seam; test
# programs may link it and are not checked.
#
# In a configuration, after include(): quil_check_no_scripted_seam(<program> <link list...>).
# In script mode (a CTest test runs it on a program's link list, a file of one entry a line):
#   cmake -DPROGRAM=<program> -DLINKS_FILE=<file> -P QuilCheckSeamLinks.cmake
#   cmake -DPROGRAM=<program> "-DLINKS=<a;b;...>" -P QuilCheckSeamLinks.cmake
cmake_minimum_required(VERSION 3.25)

# An entry names the scripted seam as a target ("tkseam_scripted", "tkseam_scripted_wf4", also
# inside a generator expression such as $<LINK_ONLY:...>) or as its archive file.
function(quil_check_no_scripted_seam program)
  foreach(entry IN LISTS ARGN)
    if(entry MATCHES "(^|[^A-Za-z0-9_])(lib)?(tkseam_scripted(_wf[0-9]+)?)(\\.a)?($|[^A-Za-z0-9_])")
      message(FATAL_ERROR "${program} links the scripted toolkit seam ${CMAKE_MATCH_3}, which is for builder "
                          "tests only: a program links tkseam")
    endif()
  endforeach()
endfunction()

# The target's link closure (quil_link_closure, cmake/QuilToolchain.cmake) without the target
# itself written to the file, one entry a line (for the script mode below).
function(quil_write_link_closure target file)
  quil_link_closure(${target} closure)
  list(POP_FRONT closure)
  list(JOIN closure "\n" text)
  file(WRITE "${file}" "${text}\n")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED PROGRAM)
    message(FATAL_ERROR "QuilCheckSeamLinks.cmake: PROGRAM is required")
  endif()
  set(links "${LINKS}")
  if(DEFINED LINKS_FILE)
    if(NOT EXISTS "${LINKS_FILE}")
      message(FATAL_ERROR "QuilCheckSeamLinks.cmake: ${LINKS_FILE} does not exist")
    endif()
    file(STRINGS "${LINKS_FILE}" links)
  endif()
  quil_check_no_scripted_seam(${PROGRAM} ${links})
endif()
