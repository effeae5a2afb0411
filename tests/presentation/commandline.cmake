# The command line parsed without any window, and the program run with options on a real X server.
qv_add_test(test_command_line
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_command_line.cpp"
  LIBS qv_launch
)
target_compile_definitions(test_command_line PRIVATE QV_PROJECT_VERSION="${PROJECT_VERSION}")

qv_add_test(test_command_line_x11 XVFB SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_command_line_x11.cpp")
target_compile_definitions(test_command_line_x11 PRIVATE QV_QUELVANE_PATH="$<TARGET_FILE:quelvane>")
add_dependencies(test_command_line_x11 quelvane)

# The show's settings hook under the options (the offscreen driver gives it a display to pick).
qv_add_test(test_show_options GL
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_show_options.cpp"
  LIBS qv_show
  RESOURCES ${QV_WINDOW_ICON_RESOURCE} "${QV_WINDOW_ICON_BMP}"
)
