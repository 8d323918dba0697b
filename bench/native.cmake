# Saving and loading native documents, in memory and to a file.
mvx_benchmark(bench_native ${CMAKE_CURRENT_LIST_DIR}/NativeBench.cpp LIBS mvx_engine_model mvx_platform_pictures mvx_platform)
