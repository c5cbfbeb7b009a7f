# Drawing the score plots and encoding the picture files.
add_executable(plots_bench ${CMAKE_CURRENT_LIST_DIR}/plots_bench.cpp)
target_link_libraries(plots_bench PRIVATE draveth_plots benchmark::benchmark)
