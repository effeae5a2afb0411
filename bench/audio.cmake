# Audio benchmarks: soundtrack decoding through the loader against a bare libmpg123 loop, and a
# track's worker cost and queue latency on the null device.
add_executable(bench_decode "${CMAKE_CURRENT_LIST_DIR}/bench_decode.cpp")
target_link_libraries(bench_decode PRIVATE qv_audio qv_app PkgConfig::MPG123)
qv_embed_resources(bench_decode ${QV_SHOW_RESOURCES})

add_executable(bench_track "${CMAKE_CURRENT_LIST_DIR}/bench_track.cpp")
target_link_libraries(bench_track PRIVATE qv_audio qv_app)
qv_embed_resources(bench_track ${QV_SHOW_RESOURCES})
