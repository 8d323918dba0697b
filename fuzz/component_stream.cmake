# The component stream reader, the collection reader and both object text converters.
mvx_fuzzer(fuzz_component_stream ${CMAKE_CURRENT_LIST_DIR}/ComponentStreamFuzz.cpp SEEDS streaming LIBS mvx_platform)
