# Formatting a generated document of mixed text styles at a page width.
mvx_benchmark(bench_format ${CMAKE_CURRENT_LIST_DIR}/FormatBench.cpp LIBS mvx_engine_layout Qt6::Gui)
