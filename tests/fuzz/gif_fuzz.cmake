# The GIF reader (every block and extension, LZW) and the composer over every frame.
quintex_add_fuzzer(gif_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/gif_fuzz.cpp LIBS quintex_gif
  SEEDS fixtures/gif)
