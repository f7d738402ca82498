# GIF LZW decoding throughput on noise frames (the worst case for LZW).
quintex_add_benchmark(gif_lzw_bench SOURCE ${CMAKE_CURRENT_LIST_DIR}/gif_lzw_bench.cpp LIBS quintex_gif)
# The painter thread's CPU share while it plays a GIF (no window): GIF [seconds].
if(TARGET quintex_gif_qt)
  add_executable(gif_painter_cpu ${CMAKE_CURRENT_LIST_DIR}/gif_painter_cpu.cpp)
  target_link_libraries(gif_painter_cpu PRIVATE quintex_gif_qt)
endif()
