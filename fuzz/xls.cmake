# Spreadsheet books: the compound file, the BIFF8 records and formula tokens, and the engine.
mvx_fuzzer(fuzz_xls_reader ${CMAKE_CURRENT_LIST_DIR}/XlsFuzz.cpp SEEDS xls/fuzz LIBS mvx_formats_xls)
