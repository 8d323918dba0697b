# The OpenDocument and Office Open XML package road: the archive, its limits, the typing events
# and the picture markers.
mvx_fuzzer(fuzz_package_import ${CMAKE_CURRENT_LIST_DIR}/PackageImportFuzz.cpp SEEDS package/fuzz
           LIBS mvx_app_import)
