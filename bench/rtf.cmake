# Writing and reading RTF documents.
mvx_benchmark(bench_rtf ${CMAKE_CURRENT_LIST_DIR}/RtfBench.cpp LIBS mvx_formats_rtf mvx_engine_tables mvx_platform Qt6::Gui)
