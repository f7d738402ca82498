# gzip, compress, TAR and uuencoded files: the decoders alone (UnLzw, the gzip container over
# our inflater, the uuencode, xxencode and Base64 line decoders) and whole-archive extraction
# into a temporary folder.
quintex_add_fuzzer(unix_decoders_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/unix_decoders_fuzz.cpp
  LIBS quintex_archive_engine SEEDS fixtures/fuzz_unix)
quintex_add_fuzzer(unix_extract_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/unix_extract_fuzz.cpp
  LIBS quintex_archive_engine SEEDS fixtures/fuzz_unix)
