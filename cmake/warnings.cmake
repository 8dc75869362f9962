# Warnings are errors for everything this project compiles, the C helpers of
# the tests included; -Wnon-virtual-dtor is the one flag C does not know.
add_compile_options(-Wall -Wextra -Werror -Wpedantic -Wshadow -Wconversion
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
# Clang's -Wconversion includes -Wsign-conversion, GCC's (for C++) does not:
# a clang build (the fuzz targets) checks what the GCC build checks.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-Wno-sign-conversion)
endif()

# jorvabel_gcc12_string_copy_false_positive(<warning> <source>...) turns
# -W<warning> off for the named sources of the calling folder, under GCC 12
# only. GCC 12 at -O3 (the Release build the benchmarks use) inlines the
# libstdc++ copy behind `"literal" + std::string&&` and string assign, and
# then reports it as overlapping (-Wrestrict; GCC bugs 105651 and 105329) or
# as reading the short-string buffer before it is written
# (-Wmaybe-uninitialized, the same inlined copy). The copies are correct,
# GCC 13 is quiet, and the -O2 and sanitizer builds report none; each folder
# lists the files where GCC 12 reports one, so both warnings stay on
# everywhere else.
function(jorvabel_gcc12_string_copy_false_positive warning)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Wno-${warning})
  endif()
endfunction()
