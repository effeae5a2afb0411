# Tests of the show: analysis with made-up captures, setup, timeline and picture, end to end.
qv_add_test(test_show_analysis
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_show_analysis.cpp"
  LIBS qv_show
)
qv_add_test(test_show_update
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_show_update.cpp"
  LIBS qv_show
  RESOURCES ${QV_SHOW_RESOURCES}
)
qv_add_test(test_show_setup
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_show_setup.cpp"
  LIBS qv_show
  GL
  RESOURCES ${QV_SHOW_RESOURCES}
)
qv_add_test(test_show_picture
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_show_picture.cpp"
  LIBS qv_show
  GL
  RESOURCES ${QV_SHOW_RESOURCES}
)
if(TARGET quelvane)
  qv_add_test(test_e2e_show XVFB
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_e2e_show.cpp"
  )
  target_compile_definitions(test_e2e_show PRIVATE QUELVANE_EXE="$<TARGET_FILE:quelvane>")
  add_dependencies(test_e2e_show quelvane)
endif()
qv_add_test(test_show_golden
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_show_golden.cpp"
  LIBS qv_show
  GL
  RESOURCES ${QV_SHOW_RESOURCES}
)
