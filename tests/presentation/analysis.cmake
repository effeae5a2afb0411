# Spectrum analyser tests.
qv_add_test(test_kiss
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_kiss_analyser.cpp"
  LIBS qv_analysis
)
# The analyser when KISS FFT runs out of memory, forced with a link-time wrapper.
qv_add_test(test_kiss_alloc_failure
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_kiss_alloc_failure.cpp"
  LIBS qv_analysis
)
target_link_options(test_kiss_alloc_failure PRIVATE "-Wl,--wrap=kiss_fftr_alloc")
