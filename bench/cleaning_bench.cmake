# Accession-title cleaning of both tools on 1 MB of hostile input.
add_executable(cleaning_bench ${CMAKE_CURRENT_LIST_DIR}/cleaning_bench.cpp)
target_link_libraries(cleaning_bench PRIVATE draveth_batch draveth_single benchmark::benchmark)
