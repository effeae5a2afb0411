# The show's benchmarks: frame time of the real show against the least GL work its picture needs,
# and the time from process start to the show's first presented frame.
add_executable(bench_show_bare "${CMAKE_CURRENT_LIST_DIR}/bench_show_bare.cpp")
target_link_libraries(bench_show_bare PRIVATE qv_bench_support)
add_executable(bench_show "${CMAKE_CURRENT_LIST_DIR}/bench_show.cpp")
target_link_libraries(bench_show PRIVATE qv_show qv_bench_support)
qv_embed_resources(bench_show ${QV_SHOW_RESOURCES})
add_dependencies(bench_show bench_show_bare)

# Start-up: the quelvane program and a bare program of the same window size, each timed to its
# first swap by a preloaded notice.
add_library(first_swap_notice MODULE "${CMAKE_CURRENT_LIST_DIR}/first_swap_notice.c")
target_link_libraries(first_swap_notice PRIVATE ${CMAKE_DL_LIBS})
add_executable(bench_startup_show_bare "${CMAKE_CURRENT_LIST_DIR}/bench_startup_show_bare.cpp")
target_link_libraries(bench_startup_show_bare PRIVATE PkgConfig::SDL2 PkgConfig::EPOXY)
add_executable(bench_startup_show "${CMAKE_CURRENT_LIST_DIR}/bench_startup_show.cpp")
target_link_libraries(bench_startup_show PRIVATE qv_show qv_bench_support)
qv_embed_resources(bench_startup_show ${QV_SHOW_RESOURCES})
target_compile_definitions(bench_startup_show PRIVATE
  QV_QUELVANE_PROGRAM="$<TARGET_FILE:quelvane>"
  QV_BARE_PROGRAM="$<TARGET_FILE:bench_startup_show_bare>"
  QV_FIRST_SWAP_NOTICE="$<TARGET_FILE:first_swap_notice>")
add_dependencies(bench_startup_show quelvane bench_startup_show_bare first_swap_notice)
add_executable(bench_soak "${CMAKE_CURRENT_LIST_DIR}/bench_soak.cpp")
target_link_libraries(bench_soak PRIVATE qv_show)
qv_embed_resources(bench_soak ${QV_SHOW_RESOURCES})
