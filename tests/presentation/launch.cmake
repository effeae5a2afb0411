# Launch dialog and start-up tests.
qv_add_test(test_launch_dialog_logic
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_launch_dialog_logic.cpp"
  LIBS qv_launch
)
qv_add_test(test_launch_dialog_sdl GL
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_launch_dialog_sdl.cpp"
  LIBS qv_launch
  RESOURCES 128 TTF "${QV_RESOURCE_DIR}/DejaVuSans.ttf"
)
qv_add_test(test_launch_dialog_x11 XVFB
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_launch_dialog_x11.cpp"
  LIBS qv_launch
  RESOURCES 128 TTF "${QV_RESOURCE_DIR}/DejaVuSans.ttf"
)
