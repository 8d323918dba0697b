# Metafile to PDF conversion: the records of a loaded metafile are outside data.
mvx_fuzzer(fuzz_emwparser ${CMAKE_CURRENT_LIST_DIR}/EMWParserFuzz.cpp SEEDS pdf/emw LIBS mvx_pdf)
