# Reading HTML pages into documents.
mvx_benchmark(bench_html_import ${CMAKE_CURRENT_LIST_DIR}/HtmlImportBench.cpp
              LIBS mvx_formats mvx_formats_html_import mvx_formats_html mvx_engine_tables mvx_platform Qt6::Gui)
