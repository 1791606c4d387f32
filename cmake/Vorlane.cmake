# One helper per target kind, so every target gets the same warnings, sanitizer flags
# and test registration. Every helper refuses words it does not know: a misspelt
# keyword would otherwise drop its list silently.

set(VOR_TEST_DATA_DIR "${PROJECT_SOURCE_DIR}/tests/data")
set(VOR_TEST_FONT_CONF "${PROJECT_SOURCE_DIR}/tests/fonts/fonts.conf")
# The standard headers the precompiled headers hold (the tests' and the libraries').
set(VOR_PCH_STD_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <limits> <map> <memory> <optional> <set> <string> <string_view>
  <unordered_map> <utility> <variant> <vector>)

macro(vor_reject_unparsed helper)
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${helper}: unknown arguments: ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(A_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "${helper}: no value after: ${A_KEYWORDS_MISSING_VALUES}")
  endif()
endmacro()

# Every library named must be a target defined by then (folders come in layer order):
# a misspelt keyword after a list would otherwise pass as one more library name.
function(vor_require_targets helper)
  foreach(library IN LISTS ARGN)
    if(NOT TARGET ${library})
      message(FATAL_ERROR "${helper}: ${library} is no library defined before this point "
                          "(misspelt, or a misspelt keyword)")
    endif()
  endforeach()
endfunction()

# The warnings, definitions and sanitizer flags of every target.
function(vor_compile_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
  set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${VOR_MOC})
  if(VOR_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# The defaults above, then what sets the program's code and its tests apart: with
# VOR_CLAZY_PLUGIN the program's targets (those defined outside tests/) compile with clazy
# loaded into clang, which reports its findings as it builds them; with VOR_PCH the
# tests read precompiled headers, and so do the libraries where clazy does not check
# them. Tests are not the program clazy checks, and clazy needs to read the headers it
# checks, never a precompiled form of them.
function(vor_target_defaults target)
  vor_compile_defaults(${target})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^tests(/|$)")
    vor_test_code_flags(${target})
    if(VOR_PCH)
      vor_use_test_pch(${target})
    endif()
  elseif(VOR_CLAZY_PLUGIN)
    target_compile_options(${target} PRIVATE "SHELL:${VOR_CLAZY_PLUGIN}")
  endif()
endfunction()

# In the sanitizer tree the tests' own code compiles without the fuzzer's coverage,
# which serves only the fuzz targets (the libraries keep it). (At -O0 they compiled in a
# third less time, but the test support's report runner and the tests' own loops ran so
# much slower that the tests took longer than the compile saved.)
function(vor_test_code_flags target)
  if(VOR_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# Headers every test reads, precompiled once (vor_test_pch, with the flags every target
# shares) and read by every test: most of a test's compile is the parse of Qt's headers
# that <QtTest> pulls in. Only headers whose text no test's own definitions change:
# QtTest's look at QT_GUI_LIB, QT_WIDGETS_LIB, QT_NETWORK_LIB and QT_TESTCASE_BUILDDIR,
# which differ from test to test, so each test reads them itself. clang loads a
# precompiled header lazily, so its one also holds the GUI and SQL modules (the tests of
# the sanitizer tree compile in about half the time); GCC maps all of one in at once,
# so its one holds only what every test parses anyway, QtCore's headers (the tests of
# build/ compile in a fifth to a quarter less time), and a header it finds unusable is
# a warning (CMake adds -Winvalid-pch), not a silent return to the slow parse.
function(vor_use_test_pch target)
  if(NOT TARGET vor_test_pch)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/vor_test_pch.cpp CONTENT "")
    add_library(vor_test_pch OBJECT ${PROJECT_BINARY_DIR}/vor_test_pch.cpp)
    target_link_libraries(vor_test_pch PRIVATE Qt6::Core)
    vor_compile_defaults(vor_test_pch)
    vor_test_code_flags(vor_test_pch)
    set(qt <QtCore/QtCore>)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_include_directories(vor_test_pch SYSTEM PRIVATE
        $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>)
      list(APPEND qt <QtGui/QtGui> <QtSql/QtSql>)
    endif()
    target_precompile_headers(vor_test_pch PRIVATE ${qt} ${VOR_PCH_STD_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM vor_test_pch)
  # What AUTOMOC gathers there is empty where the test includes its own moc file: such a
  # compile would only load the header.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The libraries' precompiled QtCore and standard headers (vor_lib_pch): as the tests'
# under GCC, but compiled as position-independent code like the libraries, which a
# precompiled header must match. A library's compile takes about a third less time.
function(vor_use_lib_pch target)
  if(NOT TARGET vor_lib_pch)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/vor_lib_pch.cpp CONTENT "")
    add_library(vor_lib_pch OBJECT ${PROJECT_BINARY_DIR}/vor_lib_pch.cpp)
    set_target_properties(vor_lib_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(vor_lib_pch PRIVATE Qt6::Core)
    vor_compile_defaults(vor_lib_pch)
    target_precompile_headers(vor_lib_pch PRIVATE <QtCore/QtCore> ${VOR_PCH_STD_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM vor_lib_pch)
endfunction()

# vor_add_library(name [SHARED] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# PUBLIC_LIBS are the libraries this one's headers expose (users get them too);
# PRIVATE_LIBS are used by its sources only. The include root is the project root,
# so code includes "platform/vb/Variant.h". The folder that defines a library is its
# place in the layer table (cmake/Layers.cmake).
function(vor_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 A "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS")
  vor_reject_unparsed(vor_add_library)
  vor_require_targets("vor_add_library(${name})" ${A_PUBLIC_LIBS} ${A_PRIVATE_LIBS})
  if(NOT A_SOURCES)
    message(FATAL_ERROR "vor_add_library(${name}): no SOURCES")
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  vor_target_defaults(${name})
  if(VOR_PCH AND NOT VOR_CLAZY_PLUGIN)
    vor_use_lib_pch(${name})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES VOR_FOLDER "${folder}")
  set_property(GLOBAL APPEND PROPERTY VOR_LIBRARIES ${name})
endfunction()

# vor_add_executable(name SOURCES ... LIBS ...)
function(vor_add_executable name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;LIBS")
  vor_reject_unparsed(vor_add_executable)
  vor_require_targets("vor_add_executable(${name})" ${A_LIBS})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  vor_target_defaults(${name})
endfunction()

# The locales of the desktops the program meets besides C: a decimal comma, "." between
# the thousands (Turkish and German). The tests that show the program's numbers and dates
# independent of the process's locale run under each (vor_add_test's LOCALES).
set(VOR_DESKTOP_LOCALES tr_TR.UTF-8 de_DE.UTF-8)
# C and POSIX, the locales of services, cron jobs and CI, besides C.UTF-8 (every LOCALES
# test's own run): the tests of number and date formats run under them too.
set(VOR_C_LOCALES C POSIX)

# vor_add_test(name SOURCES ... LIBS ... [GUI] [UNSANITIZED_TOO] [TIMEOUT seconds]
#              [APART function ...] [LOCALES locale ...])
# A Qt Test executable registered with CTest. LIBS names what the test itself uses:
# the library under test (its public dependencies come with it) and, above the
# model, vor_testsupport. Engine tests carry the label "engine" and run in the
# sanitizer build; they may not link Qt's widget or print modules, so their
# QTEST_MAIN runs without a QApplication. A tree configured with VOR_ENGINE_TESTS off
# (build/ under scripts/test.sh, which runs them in the sanitizer tree) defines them
# but neither builds nor registers them, except those that say UNSANITIZED_TOO: they
# check what a sanitizer's own memory hides (address-space limits, peak memory).
# Tests of widgets say GUI: label "gui", built only with VOR_BUILD_GUI. Every test runs
# on the offscreen platform with settings in a private folder. APART names test
# functions that run as tests of their own (NAME.FUNCTION), beside the rest of NAME:
# for a function that alone takes as long as all the others, which would otherwise
# keep a core busy by itself at the end of a run. LOCALES names process locales
# (tr_TR.UTF-8, ...) the whole test runs under once more, as NAME@tr_TR: LC_ALL and LANG
# set as a user's desktop sets them, so the same table shows that no conversion follows
# the C library's or Qt's locale; NAME itself runs under C.UTF-8. The run fails at once
# when that locale is not installed (scripts/install-deps.sh generates the ones the tests
# name), and each test function fails when the process is no longer in it: the init() of
# the test class starts with VOR_CHECK_PROCESS_LOCALE() (tests/support/ProcessLocaleCheck.h).
function(vor_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 A "GUI;UNSANITIZED_TOO" "TIMEOUT" "SOURCES;LIBS;APART;LOCALES")
  vor_reject_unparsed(vor_add_test)
  if(A_GUI AND NOT VOR_BUILD_GUI)
    return()
  endif()
  vor_require_targets("vor_add_test(${name})" ${A_LIBS})
  if(A_LOCALES)
    # Each test function starts with a check that its process is still in that locale
    # (tests/CMakeLists.txt's process_locale_tests reads the sources for it).
    foreach(source IN LISTS A_SOURCES)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      set_property(GLOBAL APPEND PROPERTY VOR_LOCALE_TEST_SOURCES ${path})
    endforeach()
    # Checks, as the application starts, that the locale asked for is the process's.
    list(APPEND A_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/ProcessLocaleCheck.cpp)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE VOR_TEST_DATA_DIR="${VOR_TEST_DATA_DIR}"
                                             VOR_BUILD_DIR="${PROJECT_BINARY_DIR}")
  vor_target_defaults(${name})
  if(NOT A_GUI)
    set_property(GLOBAL APPEND PROPERTY VOR_ENGINE_TESTS ${name})
    if(NOT VOR_ENGINE_TESTS AND NOT VOR_SANITIZE AND NOT A_UNSANITIZED_TOO)
      # Still a target, as the folder's other lines may name it.
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
      return()
    endif()
  endif()
  if(A_APART)
    # The rest: the functions the executable lists, less those apart (cmake/TestRest.cmake),
    # so a function added later runs without being named here.
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DTEST=$<TARGET_FILE:${name}>
                                  "-DAPART=${A_APART}" -P ${PROJECT_SOURCE_DIR}/cmake/TestRest.cmake)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set(tests ${name})
  foreach(function IN LISTS A_APART)
    add_test(NAME ${name}.${function} COMMAND ${name} ${function})
    list(APPEND tests ${name}.${function})
  endforeach()
  set(locale_tests)
  foreach(locale IN LISTS A_LOCALES)
    string(REGEX REPLACE "\\..*" "" short ${locale})
    add_test(NAME ${name}@${short} COMMAND ${name})
    list(APPEND tests ${name}@${short})
    list(APPEND locale_tests ${name}@${short} ${locale})
  endforeach()
  if(A_GUI)
    set(label gui)
  else()
    set(label engine)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # Sanitized code runs several times slower, and on a busy machine slower still: the
  # bound is there to end a hang, not to time the test.
  if(VOR_SANITIZE)
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * 3")
  endif()
  # Each test gets its own settings and cache folders, so tests running side by side
  # never share a settings file and nothing touches the user's own. Fonts come from the
  # project's own fontconfig file: the same faces, so the same text metrics, everywhere.
  # The folders sit near the top of the tree: fontconfig loses a buffer (a leak the
  # sanitizers report) where the settings folder's path is longer than 92 characters.
  # COST: with no times of an earlier run to go by (a fresh tree), ctest starts the tests
  # with the longest bounds first, so the longest runs are not left to the end alone.
  foreach(test IN LISTS tests)
    set(home ${PROJECT_BINARY_DIR}/homes/${test})
    file(MAKE_DIRECTORY ${home}/config ${home}/cache)
    set_tests_properties(${test} PROPERTIES LABELS ${label} TIMEOUT ${A_TIMEOUT} COST ${A_TIMEOUT}
      ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${A_TIMEOUT}000;QT_QPA_PLATFORM=offscreen;VORLANE_TEST=1;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;FONTCONFIG_FILE=${VOR_TEST_FONT_CONF}")
  endforeach()
  if(A_LOCALES)
    # The run the others are compared with: the C conventions, whatever the machine's.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
                 "LC_ALL=C.UTF-8;LANG=C.UTF-8;LANGUAGE=;VOR_TEST_LOCALE=C.UTF-8")
  endif()
  while(locale_tests)
    list(POP_FRONT locale_tests test locale)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                 "LC_ALL=${locale};LANG=${locale};LANGUAGE=;VOR_TEST_LOCALE=${locale}")
  endwhile()
endfunction()

# vor_add_bench(name SOURCES ... LIBS ...)
function(vor_add_bench name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;LIBS")
  vor_reject_unparsed(vor_add_bench)
  vor_require_targets("vor_add_bench(${name})" ${A_LIBS})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_definitions(${name} PRIVATE VOR_BUILD_DIR="${PROJECT_BINARY_DIR}")
  vor_target_defaults(${name})
endfunction()

# vor_add_folders(folder ...): adds each folder; one without a CMakeLists.txt is an
# error of add_subdirectory itself, never skipped.
function(vor_add_folders)
  foreach(folder IN LISTS ARGN)
    add_subdirectory(${folder})
  endforeach()
endfunction()
