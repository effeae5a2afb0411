# The show itself: RaveRivadApp with its captions and scene arithmetic.
add_library(qv_show STATIC
  "${CMAKE_CURRENT_LIST_DIR}/RaveRivadApp.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/Captions.cpp"
)
target_link_libraries(qv_show PUBLIC qv_analysis qv_app qv_gl qv_audio qv_params)
