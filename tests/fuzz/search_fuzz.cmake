quintex_add_fuzzer(search_matcher_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/search_matcher_fuzz.cpp
  LIBS quintex_search_engine)
