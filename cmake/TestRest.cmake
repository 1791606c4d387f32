# Runs the test functions of the Qt Test executable TEST that are not in the list APART
# (those run as tests of their own): the executable lists its functions (-functions),
# and the others are run in one process, as the whole test would run them.
#
#   cmake -DTEST=path -DAPART="f1;f2" -P cmake/TestRest.cmake
execute_process(COMMAND ${TEST} -functions OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TEST} -functions failed: ${rc}")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${listed}")
list(TRANSFORM functions REPLACE "\\(\\)$" "")
foreach(function IN LISTS APART)
  list(FIND functions ${function} at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEST} has no test function ${function} to run apart")
  endif()
endforeach()
list(REMOVE_ITEM functions ${APART})
if(NOT functions)
  message(FATAL_ERROR "${TEST}: every test function runs apart; name the test's own run none")
endif()
execute_process(COMMAND ${TEST} ${functions} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TEST} failed: ${rc}")
endif()
