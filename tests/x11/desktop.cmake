# The desktop program under Xvfb with openbox, driven through --control-stdin;
# screenshots go to desktop-artifacts/ in the build folder. Two small hosts
# for the status item: a StatusNotifierWatcher on a private session bus and
# an XEmbed tray.
foreach(helper sni_watcher tray_host)
  string(REPLACE "_" "-" helper_name ${helper})
  add_executable(${helper_name} ${CMAKE_CURRENT_LIST_DIR}/${helper}.c)
  target_link_libraries(${helper_name} PRIVATE PkgConfig::DESKTOP)
endforeach()
add_test(NAME x11_desktop COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/desktop_test.py)
set_tests_properties(x11_desktop PROPERTIES
  LABELS "x11;slow"
  ENVIRONMENT "JORVABEL_DESKTOP=$<TARGET_FILE:jorvabel>;JORVABEL_ARTIFACTS=${CMAKE_BINARY_DIR}/desktop-artifacts;JORVABEL_SNI_WATCHER=$<TARGET_FILE:sni-watcher>;JORVABEL_TRAY_HOST=$<TARGET_FILE:tray-host>;JORVABEL_SOURCE=${CMAKE_SOURCE_DIR}"
  TIMEOUT 300)

# The pages' one way in: the same page calls through jorvabel-headless and
# through the desktop's --control-stdin on Xvfb get the same answers.
add_test(NAME x11_router COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/router_test.py)
set_tests_properties(x11_router PROPERTIES
  LABELS "x11;slow"
  ENVIRONMENT "JORVABEL_DESKTOP=$<TARGET_FILE:jorvabel>;JORVABEL_HEADLESS=$<TARGET_FILE:jorvabel-headless>;JORVABEL_ARTIFACTS=${CMAKE_BINARY_DIR}/desktop-artifacts"
  TIMEOUT 120)
