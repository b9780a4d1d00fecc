# Runs the scripted-seam check (CHECK) in script mode on link lists and compares its verdicts:
#   cmake -DCHECK=<QuilCheckSeamLinks.cmake> -DSCRIPTED=<file> -DPLAIN=<file> -P linkCheck.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")
# expect: "stops" with a message holding every text of the list words, or "passes".
function(expect_check expect program words)
  execute_process(COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} ${ARGN} -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(expect STREQUAL "stops")
    if(status EQUAL 0)
      list(APPEND failures "${program} ${ARGN}: passed, expected to stop")
    endif()
    foreach(word IN LISTS words)
      string(FIND "${text}" "${word}" at)
      if(at EQUAL -1)
        list(APPEND failures "${program} ${ARGN}: the message does not name ${word}: ${text}")
      endif()
    endforeach()
  elseif(NOT status EQUAL 0)
    list(APPEND failures "${program} ${ARGN}: stopped, expected to pass: ${text}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

file(STRINGS ${SCRIPTED} scripted)
if(NOT "tkseam_scripted" IN_LIST scripted OR NOT "proetoolkitlib" IN_LIST scripted)
  list(APPEND failures "the scripted seam's closure misses the seam or the toolkit layer: ${scripted}")
endif()
file(STRINGS ${PLAIN} plain)
if(NOT "tkseam" IN_LIST plain OR NOT "proetoolkit" IN_LIST plain)
  list(APPEND failures "the plain seam's closure misses the seam or the stand-in: ${plain}")
endif()

# Lists of several entries go through files (a list argument would be split on its way).
set(lists ${CMAKE_CURRENT_BINARY_DIR}/tkseam_link_check)
file(MAKE_DIRECTORY ${lists})
file(WRITE ${lists}/wf4.txt "quil_base\n$<LINK_ONLY:tkseam_scripted_wf4>\n")
file(WRITE ${lists}/near.txt "tkseam_wf3\nproetoolkitlib_wf3\ntkseam_scripted_tests_helper\nmytkseam_scripted\n")

expect_check(stops wfgen5 "wfgen5;tkseam_scripted" -DLINKS_FILE=${SCRIPTED})
expect_check(stops wfgen4 "wfgen4;tkseam_scripted_wf4" -DLINKS_FILE=${lists}/wf4.txt)
expect_check(stops wfgen3 "wfgen3;tkseam_scripted_wf3" -DLINKS=/build/libtkseam_scripted_wf3.a)
expect_check(passes wfgen5 "" -DLINKS_FILE=${PLAIN})
expect_check(passes wfgen3 "" -DLINKS_FILE=${lists}/near.txt)
file(REMOVE_RECURSE ${lists})

if(failures)
  list(JOIN failures "\n" message)
  message(FATAL_ERROR "${message}")
endif()
