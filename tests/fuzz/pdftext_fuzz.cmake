# The PDF text extraction's stream loop and scanner.
quintex_add_fuzzer(pdftext_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/pdftext_fuzz.cpp
  LIBS quintex_tools_pdftext SEEDS fixtures/pdftext)
