# Writing and reading Palm DOC books, and plain text converted to a book through a document.
mvx_benchmark(bench_palm ${CMAKE_CURRENT_LIST_DIR}/PalmBench.cpp LIBS mvx_formats_palm mvx_engine_model mvx_platform)
