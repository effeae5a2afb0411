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
# The program itself, end to end.
qv_add_test(test_launch_program_x11 XVFB
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_launch_program_x11.cpp"
)
target_compile_definitions(test_launch_program_x11 PRIVATE QV_QUELVANE_PATH="$<TARGET_FILE:quelvane>")
if(EXISTS "${QV_RESOURCE_DIR}/soundtrack.mp3")
  target_compile_definitions(test_launch_program_x11 PRIVATE QV_HAVE_SOUNDTRACK)
endif()
add_dependencies(test_launch_program_x11 quelvane)
# The show's settings hook fed by the start-up sequence.
if(TARGET qv_show)
  qv_add_test(test_launch_settings
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_launch_settings.cpp"
    LIBS qv_launch qv_show
    RESOURCES ${QV_WINDOW_ICON_RESOURCE} "${QV_WINDOW_ICON_BMP}"
  )
endif()
# The program's windows carry the application icon.
qv_add_test(test_window_icon_x11 XVFB
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_window_icon_x11.cpp"
)
target_compile_definitions(test_window_icon_x11 PRIVATE QV_QUELVANE_PATH="$<TARGET_FILE:quelvane>"
  QV_WINDOW_ICON_BMP="${QV_WINDOW_ICON_BMP}" QV_DESKTOP_FILE="${PROJECT_SOURCE_DIR}/desktop/${QV_APP_ID}.desktop")
add_dependencies(test_window_icon_x11 quelvane)
