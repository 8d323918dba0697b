# The native document reader (tables included) and the plain-text loaders.
mvx_fuzzer(fuzz_native ${CMAKE_CURRENT_LIST_DIR}/NativeFuzz.cpp SEEDS fuzz/native
           LIBS mvx_engine_tables mvx_engine_layout mvx_engine_model mvx_platform_pictures mvx_platform Qt6::Gui)
