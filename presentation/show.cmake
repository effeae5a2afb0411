# The show itself: RaveRivadApp with its captions and scene arithmetic, and its live controls' overlay.
add_library(qv_show STATIC
  "${CMAKE_CURRENT_LIST_DIR}/RaveRivadApp.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/Captions.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/ControlsOverlay.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/FrameStats.cpp"
)
target_link_libraries(qv_show PUBLIC qv_analysis qv_app qv_gl qv_audio qv_params)
