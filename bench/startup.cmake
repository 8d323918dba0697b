# The program's start: from the process's start to its first painted document frame, offscreen,
# for the welcome document and a long RTF document.
mvx_benchmark(bench_startup ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp
              LIBS mvx_formats mvx_formats_rtf mvx_engine_tables mvx_platform Qt6::Gui)
add_dependencies(bench_startup mvx)
target_include_directories(bench_startup PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(bench_startup PRIVATE MVX_PROGRAM="$<TARGET_FILE:mvx>"
                                                 MVX_WELCOME="${PROJECT_SOURCE_DIR}/resources/samples/welcome.mvd")
