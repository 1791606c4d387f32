# One helper per target kind, so every target gets the same warnings,
# sanitizer flags and test registration.

set(VOR_TEST_DATA_DIR "${PROJECT_SOURCE_DIR}/tests/data")
set(VOR_TEST_FONT_CONF "${PROJECT_SOURCE_DIR}/tests/fonts/fonts.conf")

function(vor_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
  if(VOR_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# vor_add_library(name [SHARED] SOURCES ... LIBS ...)
# Public include root is the project root, so code includes "platform/vb/Variant.h".
function(vor_add_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  vor_target_defaults(${name})
endfunction()

function(vor_add_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  vor_target_defaults(${name})
endfunction()

# vor_add_test(name SOURCES ... LIBS ... [GUI])
# A Qt Test executable registered with CTest. Engine tests carry the label
# "engine" (they also run in the sanitizer build); GUI tests carry "gui".
# Every test runs on the offscreen platform with settings in a private folder.
function(vor_add_test name)
  cmake_parse_arguments(A "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(A_GUI AND NOT VOR_BUILD_GUI)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE VOR_TEST_DATA_DIR="${VOR_TEST_DATA_DIR}"
                                             VOR_BUILD_DIR="${PROJECT_BINARY_DIR}")
  vor_target_defaults(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(A_GUI)
    set(label gui)
  else()
    set(label engine)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # Each test gets its own settings and cache folders, so tests running side by side
  # never share a settings file and nothing touches the user's own. Fonts come from the
  # project's own fontconfig file: the same faces, so the same text metrics, everywhere.
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${name}.home)
  file(MAKE_DIRECTORY ${home}/config ${home}/cache)
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VORLANE_TEST=1;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;FONTCONFIG_FILE=${VOR_TEST_FONT_CONF}")
endfunction()

function(vor_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_definitions(${name} PRIVATE VOR_BUILD_DIR="${PROJECT_BINARY_DIR}")
  vor_target_defaults(${name})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(vor_add_present_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
