# GIF LZW decoding throughput on noise frames (the worst case for LZW).
quintex_add_benchmark(gif_lzw_bench SOURCE ${CMAKE_CURRENT_LIST_DIR}/gif_lzw_bench.cpp LIBS quintex_gif)
