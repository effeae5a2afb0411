# The spectrum analyser Kiss over KISS FFT, with OpenMP element-wise loops.
add_library(qv_analysis STATIC
  "${CMAKE_CURRENT_LIST_DIR}/Kiss.cpp"
)
target_link_libraries(qv_analysis PUBLIC qv_core PkgConfig::KISSFFT OpenMP::OpenMP_CXX)
