# Recording the show offline into a video file.
add_library(qv_record_show STATIC "${CMAKE_CURRENT_LIST_DIR}/RecordShow.cpp")
target_link_libraries(qv_record_show PUBLIC qv_show qv_record)
target_link_libraries(quelvane PRIVATE qv_record_show)
