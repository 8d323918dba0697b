# PCX pictures and DCX lists of them, read and written by our own coder.
mvx_fuzzer(fuzz_pcx ${CMAKE_CURRENT_LIST_DIR}/PcxFuzz.cpp SEEDS pcx/fuzz LIBS mvx_platform_pictures)
