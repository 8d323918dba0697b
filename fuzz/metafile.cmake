mvx_fuzzer(fuzz_metafile ${CMAKE_CURRENT_LIST_DIR}/MetafileFuzz.cpp SEEDS metafile LIBS mvx_platform_metafile)
