# The desktop program under Xvfb with openbox, driven through --control-stdin;
# screenshots go to desktop-artifacts/ in the build folder.
if(TARGET jorvabel)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME x11_desktop COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/desktop_test.py)
  set_tests_properties(x11_desktop PROPERTIES
    LABELS "x11;slow"
    ENVIRONMENT "JORVABEL_DESKTOP=$<TARGET_FILE:jorvabel>;JORVABEL_ARTIFACTS=${CMAKE_BINARY_DIR}/desktop-artifacts"
    TIMEOUT 300)
endif()
