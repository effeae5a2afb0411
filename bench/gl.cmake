# Graphics toolkit benchmarks: the show's frame with the toolkit and with raw GL, and the texture font atlas build.
add_executable(bench_frame "${CMAKE_CURRENT_LIST_DIR}/bench_frame.cpp")
target_link_libraries(bench_frame PRIVATE qv_gl qv_app qv_bench_support)
qv_embed_resources(bench_frame 128 TTF "${QV_RESOURCE_DIR}/DejaVuSans.ttf")

add_executable(bench_frame_bare "${CMAKE_CURRENT_LIST_DIR}/bench_frame_bare.cpp")
target_link_libraries(bench_frame_bare PRIVATE qv_bench_support)

add_executable(bench_font "${CMAKE_CURRENT_LIST_DIR}/bench_font.cpp")
target_link_libraries(bench_font PRIVATE qv_gl qv_app qv_bench_support)
qv_embed_resources(bench_font 128 TTF "${QV_RESOURCE_DIR}/DejaVuSans.ttf")
