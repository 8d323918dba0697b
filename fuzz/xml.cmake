# The XML tree parser and the reader of the engine's XML document format.
mvx_fuzzer(fuzz_xml ${CMAKE_CURRENT_LIST_DIR}/XmlFuzz.cpp SEEDS xml/fuzz LIBS mvx_formats_xml)
