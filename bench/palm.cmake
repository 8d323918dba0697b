# Writing and reading Palm DOC books.
mvx_benchmark(bench_palm ${CMAKE_CURRENT_LIST_DIR}/PalmBench.cpp LIBS mvx_formats_palm mvx_platform)
