# ZIP extraction (every decoder, the ciphers, the target paths) into a temporary folder.
quintex_add_fuzzer(unzip_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/unzip_fuzz.cpp LIBS quintex_archive_engine
  SEEDS fixtures/archive)
