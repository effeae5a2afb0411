# Spectrum analyser benchmarks: the per-frame analyser calls and the serial/parallel loop threshold.
add_executable(bench_kiss "${CMAKE_CURRENT_LIST_DIR}/bench_kiss.cpp")
target_link_libraries(bench_kiss PRIVATE qv_analysis benchmark::benchmark OpenMP::OpenMP_CXX)
