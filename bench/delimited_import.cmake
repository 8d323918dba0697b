# Delimited text files read into a table item, and the table inserted at an editor's caret.
mvx_benchmark(bench_delimited_import ${CMAKE_CURRENT_LIST_DIR}/DelimitedImportBench.cpp
              LIBS mvx_formats mvx_formats_delimited mvx_engine_tables mvx_engine_edit mvx_platform_controls Qt6::Gui)
