mvx_fuzzer(fuzz_metafile ${CMAKE_CURRENT_LIST_DIR}/MetafileFuzz.cpp SEEDS metafile LIBS mvx_platform_metafile)
if(MVX_BUILD_FUZZ)
  # Coverage feedback from the library under test, not only from the target's own source.
  target_compile_options(mvx_platform_metafile PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()
