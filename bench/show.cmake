# The show's benchmarks: frame time of the real show against the least GL work its picture needs,
# and the time from process start to the show's first presented frame.
add_executable(bench_show_bare "${CMAKE_CURRENT_LIST_DIR}/bench_show_bare.cpp")
target_link_libraries(bench_show_bare PRIVATE qv_bench_support)
add_executable(bench_show "${CMAKE_CURRENT_LIST_DIR}/bench_show.cpp")
target_link_libraries(bench_show PRIVATE qv_show qv_bench_support)
qv_embed_resources(bench_show ${QV_SHOW_RESOURCES})
add_dependencies(bench_show bench_show_bare)
add_executable(bench_startup_show "${CMAKE_CURRENT_LIST_DIR}/bench_startup_show.cpp")
target_link_libraries(bench_startup_show PRIVATE qv_show qv_bench_support)
qv_embed_resources(bench_startup_show ${QV_SHOW_RESOURCES})
