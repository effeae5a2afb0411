# The show and the program under faults: mouse input over the never-drawn panel, quit signals,
# a lost X server and keys held before the dialog opened.
qv_add_test(test_show_panel_input
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_show_panel_input.cpp"
  LIBS qv_show
  GL
  RESOURCES ${QV_SHOW_RESOURCES}
)
qv_add_test(test_program_faults_x11 XVFB
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_program_faults_x11.cpp"
)
target_compile_definitions(test_program_faults_x11 PRIVATE QV_QUELVANE_PATH="$<TARGET_FILE:quelvane>")
add_dependencies(test_program_faults_x11 quelvane)
