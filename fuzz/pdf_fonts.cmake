# TrueType subsetting of the PDF writer: the sfnt tables of a font file are outside data.
mvx_fuzzer(fuzz_pdf_fonts ${CMAKE_CURRENT_LIST_DIR}/PdfFontFuzz.cpp SEEDS pdf/fonts LIBS mvx_pdf)
