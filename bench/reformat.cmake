# Reformatting one paragraph after a one-character change in the middle of long documents.
mvx_benchmark(bench_reformat ${CMAKE_CURRENT_LIST_DIR}/ReformatBench.cpp LIBS mvx_engine_layout Qt6::Gui)
