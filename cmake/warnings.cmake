# Warnings are errors for everything this project compiles, the C helpers of
# the tests included; -Wnon-virtual-dtor is the one flag C does not know.
add_compile_options(-Wall -Wextra -Werror -Wpedantic -Wshadow -Wconversion
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)

# GCC 12's optimiser reports std::string copies inside libstdc++ as
# overlapping or uninitialised (GCC bugs 105329 and 105651); the reports
# name library code, not ours, and vanish at -O0 and in GCC 13.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict -Wno-maybe-uninitialized)
endif()
