# Included by the top-level CMakeLists.txt when VOR_FUZZ is on, before any target:
# every library is built with libFuzzer's coverage and with AddressSanitizer and
# UndefinedBehaviorSanitizer, so a fault anywhere under a fuzz target shows.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "VOR_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
