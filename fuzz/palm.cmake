# Palm DOC e-books: the database layer, record 0, bookmarks and record decompression.
mvx_fuzzer(fuzz_palm ${CMAKE_CURRENT_LIST_DIR}/PalmFuzz.cpp SEEDS palm LIBS mvx_formats_palm)
