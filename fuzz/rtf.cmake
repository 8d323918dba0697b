# The RTF reader: tokenizer, groups, destinations, lists, tables and pictures.
mvx_fuzzer(fuzz_rtf ${CMAKE_CURRENT_LIST_DIR}/RtfFuzz.cpp SEEDS rtf LIBS mvx_formats_rtf)
