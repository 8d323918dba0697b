# The mvc container: its header and block chain, the block coders and the PPM decoder.
mvx_fuzzer(fuzz_mvc ${CMAKE_CURRENT_LIST_DIR}/MvcFuzz.cpp SEEDS mvc LIBS mvx_formats_mvc)
if(MVX_BUILD_FUZZ)
  # The PPM model reaches its arena through a reference and a pointer on every field access.
  # With the null, alignment and pointer-overflow checks each access is several traced
  # comparisons, which made decoding five times slower; AddressSanitizer still checks every
  # access and the rest of UndefinedBehaviorSanitizer stays on.
  target_compile_options(mvx_formats_mvc PRIVATE -fno-sanitize=null,alignment,pointer-overflow)
endif()
