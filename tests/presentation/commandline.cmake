# The command line parsed without any window, and the program run with options on a real X server.
qv_add_test(test_command_line
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_command_line.cpp"
  LIBS qv_launch
)
target_compile_definitions(test_command_line PRIVATE QV_PROJECT_VERSION="${PROJECT_VERSION}")

foreach(name test_command_line_x11 test_controls_x11)
  if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/${name}.cpp")
    qv_add_test(${name} XVFB SOURCES "${CMAKE_CURRENT_LIST_DIR}/${name}.cpp")
    target_compile_definitions(${name} PRIVATE QV_QUELVANE_PATH="$<TARGET_FILE:quelvane>")
    add_dependencies(${name} quelvane)
  endif()
endforeach()
