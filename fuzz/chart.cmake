# Chart files (".tee"): the chart classes read from a component stream.
mvx_fuzzer(fuzz_chart_file ${CMAKE_CURRENT_LIST_DIR}/ChartFuzz.cpp SEEDS chart/fuzz LIBS mvx_app_ui)
