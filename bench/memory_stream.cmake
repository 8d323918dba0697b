# TMVMemoryStream against a plain byte vector: 100 MB written in 4 KB chunks.
mvx_benchmark(bench_memory_stream ${CMAKE_CURRENT_LIST_DIR}/MemoryStreamBench.cpp LIBS mvx_engine_model)
