mvx_fuzzer(fuzz_sfnt ${CMAKE_CURRENT_LIST_DIR}/SfntFuzz.cpp SEEDS sfnt LIBS mvx_platform_graphics)
