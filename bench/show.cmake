# The show's benchmarks: frame time of the real show against a bare SDL2 + GL program drawing
# the same picture, and the time from process start to the show's first presented frame.
add_executable(bench_show_bare "${CMAKE_CURRENT_LIST_DIR}/bench_show_bare.cpp")
target_link_libraries(bench_show_bare PRIVATE PkgConfig::SDL2 PkgConfig::EPOXY)
