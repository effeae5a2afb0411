# The show and the program under faults: mouse input over the never-drawn panel, quit signals,
# a lost X server and keys held before the dialog opened.
qv_add_test(test_show_panel_input
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_show_panel_input.cpp"
  LIBS qv_show
  GL
  RESOURCES ${QV_SHOW_RESOURCES}
)
