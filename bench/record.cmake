# The recorder's benchmark: drawing with read-back, encoding, and the whole recorder that overlaps them.
add_executable(bench_record "${CMAKE_CURRENT_LIST_DIR}/bench_record.cpp")
target_link_libraries(bench_record PRIVATE qv_record_show PkgConfig::QV_FFMPEG)
qv_embed_resources(bench_record ${QV_SHOW_RESOURCES})
