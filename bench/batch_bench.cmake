# The batch scorer without the randomized test: splitting, rows, and whole jobs by thread count.
add_executable(batch_records_bench ${CMAKE_CURRENT_LIST_DIR}/batch_records_bench.cpp)
target_link_libraries(batch_records_bench PRIVATE draveth_batch benchmark::benchmark)
target_compile_definitions(batch_records_bench PRIVATE
  DRAVETH_SHARED_DATA="${PROJECT_SOURCE_DIR}/../shared/data")

# Time per phase of a batch job on one input file (read, decompress, split, score, write).
add_executable(batch_phases ${CMAKE_CURRENT_LIST_DIR}/batch_phases.cpp)
target_link_libraries(batch_phases PRIVATE draveth_batch)
