# The check of the tests that run under a process locale (vor_add_test's LOCALES): each
# test function must start by checking that its process is still in the locale its run
# was started in, or one function that changes the locale (setlocale) and leaves it so
# lets every function after it pass under another one. So the init() of every test class
# of such a test starts with VOR_CHECK_PROCESS_LOCALE() (tests/support/ProcessLocaleCheck.h).
#
# Reads the sources vor_add_test recorded for its LOCALES tests ("|" between them) and
# fails naming each test class without it. The test "process_locale_tests" runs
#   cmake -DSOURCES=<file|file...> -P cmake/CheckLocaleTests.cmake
# and "process_locale_tests_fixture" shows a test class without the check reported.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCES)
  message(FATAL_ERROR "usage: cmake -DSOURCES=<file|file...> -P CheckLocaleTests.cmake")
endif()
string(REPLACE "|" ";" sources "${SOURCES}")
set(faults)
set(read 0)
foreach(source IN LISTS sources)
  file(READ ${source} content)
  # A file with a test class declares test functions as private slots.
  if(NOT content MATCHES "private Q_SLOTS")
    continue()
  endif()
  math(EXPR read "${read} + 1")
  if(NOT content MATCHES "[ \t:]init\\(\\)[ \t\r\n]*{[ \t\r\n]*VOR_CHECK_PROCESS_LOCALE\\(\\)")
    list(APPEND faults "${source}: runs under a process locale, but its init() does not start with VOR_CHECK_PROCESS_LOCALE()")
  endif()
endforeach()
if(faults)
  foreach(fault IN LISTS faults)
    message("${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "${count} tests under a process locale do not check it")
endif()
message("process locale tests: ${read} test classes, each checks its locale as a function starts")
