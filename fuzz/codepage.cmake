# The code-page layer: every page both ways, the double-byte and user-character stepping.
mvx_fuzzer(fuzz_codepage ${CMAKE_CURRENT_LIST_DIR}/CodePageFuzz.cpp SEEDS codepage LIBS mvx_platform)
