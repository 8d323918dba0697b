mvx_fuzzer(fuzz_pictures ${CMAKE_CURRENT_LIST_DIR}/PictureFuzz.cpp SEEDS pictures LIBS mvx_platform_pictures)
