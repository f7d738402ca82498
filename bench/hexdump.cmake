quintex_add_benchmark(hexdump_format_bench SOURCE ${CMAKE_CURRENT_LIST_DIR}/hexdump_format_bench.cpp
  LIBS quintex_viewers_core)
