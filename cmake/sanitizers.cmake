# libFuzzer targets (tests/fuzz), clang only: the AddressSanitizer and
# UndefinedBehaviorSanitizer build below, everything also with libFuzzer's
# coverage instrumentation; the fuzz programs link libFuzzer itself, the unit
# tests and jorvabel-headless of the same tree do not.
option(JORVABEL_FUZZ "Build the libFuzzer targets (clang); implies JORVABEL_SANITIZE" OFF)
if(JORVABEL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "JORVABEL_FUZZ needs clang (for instance -DCMAKE_CXX_COMPILER=clang++-19)")
endif()
if((JORVABEL_SANITIZE OR JORVABEL_FUZZ) AND JORVABEL_TSAN)
  message(FATAL_ERROR "JORVABEL_SANITIZE (or JORVABEL_FUZZ) and JORVABEL_TSAN cannot be combined")
endif()
# A finding of either sanitizer ends the process with a failure status, so the
# test that met it fails.
if(JORVABEL_SANITIZE OR JORVABEL_FUZZ)
  set(sanitizers address,undefined)
  if(JORVABEL_FUZZ)
    set(sanitizers fuzzer-no-link,${sanitizers})
  endif()
  add_compile_options(-fsanitize=${sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer: the locks, the runtime and the main loop run on several
# threads, and their unit tests exercise that.
if(JORVABEL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
