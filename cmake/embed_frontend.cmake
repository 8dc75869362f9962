# jorvabel_embed_frontend(<target> <web build folder> [DEPENDS <files or targets>...])
# Compiles the web build in <folder> into <target>: every file brotli-compressed
# with the script hashes of its security policy (config::embedded_frontend()).
# DEPENDS names what produces the folder, so the table is regenerated when the
# build changes; without it, the folder's files at configure time are tracked.
function(jorvabel_embed_frontend target folder)
  cmake_parse_arguments(PARSE_ARGV 2 EMBED "" "" "DEPENDS")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_frontend_assets.cpp")
  # A folder that DEPENDS produces is tracked through its stamp alone: a
  # rebuild renames its hashed files, and a stale list of them would name
  # files that no longer exist.
  set(tracked "")
  if(NOT EMBED_DEPENDS)
    file(GLOB_RECURSE tracked CONFIGURE_DEPENDS "${folder}/*")
  endif()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND embed-frontend "${folder}" "${output}"
    DEPENDS embed-frontend ${tracked} ${EMBED_DEPENDS}
    COMMENT "Embedding the web build ${folder} into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
