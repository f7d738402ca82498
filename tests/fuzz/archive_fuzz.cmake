# Archive type detection and directory listing over arbitrary files.
quintex_add_fuzzer(archive_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/archive_fuzz.cpp LIBS quintex_archive_engine
  SEEDS fixtures/archive fixtures/fuzz_unix)
