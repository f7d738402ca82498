# Inflate throughput: our inflater against zlib's raw inflate, through the members' decoder stages.
quintex_add_benchmark(quintex_unzip_inflate SOURCE ${CMAKE_CURRENT_LIST_DIR}/unzip_inflate.cpp LIBS quintex_archive_engine)
