# Tests of the show: analysis with made-up captures, setup, timeline and picture, end to end.
qv_add_test(test_show_analysis
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_show_analysis.cpp"
  LIBS qv_show
)
