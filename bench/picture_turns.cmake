quintex_add_benchmark(picture_turns_bench SOURCE ${CMAKE_CURRENT_LIST_DIR}/picture_turns.cpp
  LIBS quintex_picture_core)
