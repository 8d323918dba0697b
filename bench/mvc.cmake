mvx_benchmark(bench_mvc ${CMAKE_CURRENT_LIST_DIR}/MvcBench.cpp LIBS mvx_formats_mvc)
