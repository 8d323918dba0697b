# Formatting a generated document for a printer and cutting it into pages.
mvx_benchmark(bench_paginate ${CMAKE_CURRENT_LIST_DIR}/PaginateBench.cpp
              LIBS mvx_engine_layout mvx_platform_printing Qt6::Gui)
