# Exporting a generated document to PDF the way mvx-doc does, in process and as the tool itself.
mvx_benchmark(bench_pdf_export ${CMAKE_CURRENT_LIST_DIR}/PdfExportBench.cpp
              LIBS mvx_app_export mvx_app_pages mvx_formats_rtf mvx_platform_controls mvx_engine_layout mvx_pdf mvx_engine_model
                   mvx_platform Qt6::Gui)
target_sources(bench_pdf_export PRIVATE ${PROJECT_SOURCE_DIR}/tools/PdfExport.cpp)
target_include_directories(bench_pdf_export PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(bench_pdf_export PRIVATE MVX_DOC_PATH="$<TARGET_FILE:mvx-doc>")
add_dependencies(bench_pdf_export mvx-doc)
