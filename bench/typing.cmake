# Typing through the editor (headless, and in a widget from Qt's key event to the repaint) in
# long documents, and opening a long RTF document in the editor widget.
find_package(Qt6 REQUIRED COMPONENTS Test)
mvx_benchmark(bench_typing ${CMAKE_CURRENT_LIST_DIR}/TypingBench.cpp
              LIBS mvx_formats mvx_engine_edit mvx_engine_tables mvx_platform_controls Qt6::Widgets Qt6::Test)
