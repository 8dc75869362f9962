# The preview window under Xvfb; its screenshots go to artifacts/ beside it.
add_executable(x11_preview_window_tests ${CMAKE_CURRENT_LIST_DIR}/preview_window_test.cpp)
target_include_directories(x11_preview_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(x11_preview_window_tests PRIVATE
  jorvabel_platform_linux jorvabel_platform_headless jorvabel_core GTest::gtest GTest::gtest_main)
target_compile_definitions(x11_preview_window_tests PRIVATE
  JORVABEL_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
