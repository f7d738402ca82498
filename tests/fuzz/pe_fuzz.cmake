quintex_add_fuzzer(pe_report_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/pe_report_fuzz.cpp
  LIBS quintex_viewers_core SEEDS fixtures/pe)
