if(JORVABEL_SANITIZE AND JORVABEL_TSAN)
  message(FATAL_ERROR "JORVABEL_SANITIZE and JORVABEL_TSAN cannot be combined")
endif()
if(JORVABEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer: the locks, the runtime and the main loop run on several
# threads, and their unit tests exercise that.
if(JORVABEL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# libFuzzer targets (tests/fuzz), clang only: everything is built with
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage
# instrumentation; the fuzz programs link libFuzzer itself.
option(JORVABEL_FUZZ "Build the libFuzzer targets (clang) with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(JORVABEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "JORVABEL_FUZZ needs clang (for instance -DCMAKE_CXX_COMPILER=clang++-19)")
  endif()
  if(JORVABEL_SANITIZE OR JORVABEL_TSAN)
    message(FATAL_ERROR "JORVABEL_FUZZ brings its own sanitizers")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
