# Typing one character through the editor in the middle of long documents, with the repaint.
mvx_benchmark(bench_typing ${CMAKE_CURRENT_LIST_DIR}/TypingBench.cpp LIBS mvx_engine_edit mvx_platform_controls Qt6::Gui)
