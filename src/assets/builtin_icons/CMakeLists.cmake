# Included from src/CMakeLists.txt: embeds the built-in icons and the
# application icon (the front end's own app-icon.png, byte for byte) into
# jorvabel_core.
set(_icon_dir ${CMAKE_CURRENT_SOURCE_DIR}/assets/builtin_icons)
set(_icon_inputs
  "chrome.png=${_icon_dir}/chrome.png"
  "safari.png=${_icon_dir}/safari.png"
  "finder.png=${_icon_dir}/finder.png"
  "preview.png=${_icon_dir}/preview.png"
  "edge.svg=${_icon_dir}/edge.svg"
  "codex.svg=${_icon_dir}/codex.svg"
  "claude.svg=${_icon_dir}/claude.svg"
  "app-icon.png=${PROJECT_SOURCE_DIR}/frontend/static/app-icon.png")
set(_icon_files "")
foreach(pair IN LISTS _icon_inputs)
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 1 path)
  list(APPEND _icon_files ${path})
endforeach()
set(_icon_output ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_icons.cpp)
add_custom_command(
  OUTPUT ${_icon_output}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${_icon_output} "-DINPUTS=${_icon_inputs}"
          -P ${_icon_dir}/embed.cmake
  DEPENDS ${_icon_files} ${_icon_dir}/embed.cmake
  COMMENT "Embedding the built-in icons"
  VERBATIM)
target_sources(jorvabel_core PRIVATE ${_icon_output})
