# Delimited text files: decoding, records, the splitter, the guess, the preview and the table.
mvx_fuzzer(fuzz_delimited_import ${CMAKE_CURRENT_LIST_DIR}/DelimitedImportFuzz.cpp SEEDS delimited/fuzz
           LIBS mvx_formats_delimited)
