quintex_add_fuzzer(picture_png_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/picture_png_fuzz.cpp
  LIBS quintex_picture_core SEEDS fixtures/picture/seeds)
quintex_add_fuzzer(picture_bmp_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/picture_bmp_fuzz.cpp
  LIBS quintex_picture_core SEEDS fixtures/picture/seeds)
quintex_add_fuzzer(picture_jpeg_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/picture_jpeg_fuzz.cpp
  LIBS quintex_picture_core SEEDS fixtures/picture/seeds)
quintex_add_fuzzer(picture_metafile_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/picture_metafile_fuzz.cpp
  LIBS quintex_picture_core SEEDS fixtures/picture/seeds)
