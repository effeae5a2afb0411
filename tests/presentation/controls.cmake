# The live controls: the overlay's frame timing, and the panel and overlay of the real program on an X server.
qv_add_test(test_frame_stats
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_frame_stats.cpp"
  LIBS qv_show
)

qv_add_test(test_controls_x11 XVFB SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_controls_x11.cpp")
target_compile_definitions(test_controls_x11 PRIVATE QV_QUELVANE_PATH="$<TARGET_FILE:quelvane>")
add_dependencies(test_controls_x11 quelvane)
