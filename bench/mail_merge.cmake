# Mail merge on the main window: a one-page letter filled for 1,000 records, each exported to PDF.
mvx_benchmark(bench_mail_merge ${CMAKE_CURRENT_LIST_DIR}/MailMergeBench.cpp LIBS mvx_app Qt6::Widgets)
target_include_directories(bench_mail_merge PRIVATE ${PROJECT_SOURCE_DIR})
