# Resampling a 12-megapixel RGBA picture to a quarter with the Lanczos3 kernel.
mvx_benchmark(bench_image_resize ${CMAKE_CURRENT_LIST_DIR}/ImageResizeBench.cpp LIBS mvx_platform_pictures)
