# The single-sequence analyzer: one whole analysis of a 5000-residue sequence, and the P value
# integration on its own.
add_executable(single_analysis_bench ${CMAKE_CURRENT_LIST_DIR}/single_analysis_bench.cpp)
target_link_libraries(single_analysis_bench PRIVATE draveth_single benchmark::benchmark)
target_compile_definitions(single_analysis_bench PRIVATE
  DRAVETH_SHARED_DATA="${PROJECT_SOURCE_DIR}/../shared/data")
