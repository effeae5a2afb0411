# Spectrum analyser tests.
qv_add_test(test_kiss
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/test_kiss_analyser.cpp"
  LIBS qv_analysis
)
