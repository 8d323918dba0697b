# The HTML importer on a viewer, the clipboard's HTML block and the paste road that reads it.
mvx_fuzzer(fuzz_html_import ${CMAKE_CURRENT_LIST_DIR}/HtmlImportFuzz.cpp SEEDS htmlimport/fuzz
           LIBS mvx_formats mvx_formats_html_import mvx_platform_graphics Qt6::Gui)
