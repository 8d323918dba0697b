mvx_fuzzer(fuzz_mvc ${CMAKE_CURRENT_LIST_DIR}/MvcFuzz.cpp SEEDS mvc LIBS mvx_formats_mvc)
