# Benchmarks of the application framework: loop pacing and start-up time against a bare SDL2 + GL program.
add_executable(bench_loop "${CMAKE_CURRENT_LIST_DIR}/bench_loop.cpp")
target_link_libraries(bench_loop PRIVATE qv_app)

add_executable(bench_startup_bare "${CMAKE_CURRENT_LIST_DIR}/bench_startup_bare.cpp")
target_link_libraries(bench_startup_bare PRIVATE qv_bench_support)

add_executable(bench_startup "${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp")
target_link_libraries(bench_startup PRIVATE qv_app qv_bench_support)
target_compile_definitions(bench_startup PRIVATE QV_BARE_STARTUP="$<TARGET_FILE:bench_startup_bare>")
add_dependencies(bench_startup bench_startup_bare)
