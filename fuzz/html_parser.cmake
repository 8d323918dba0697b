# The HTML tokenizer with its value helpers, and the style-sheet reader.
mvx_fuzzer(fuzz_html_parser ${CMAKE_CURRENT_LIST_DIR}/HtmlParserFuzz.cpp SEEDS htmlimport/fuzz
           LIBS mvx_formats_html_import mvx_engine_layout mvx_platform_pictures mvx_platform Qt6::Gui)
