# The playlist index, list file and m3u readers.
foreach(reader index list m3u)
  quintex_add_fuzzer(playlist_${reader}_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/playlist_${reader}_fuzz.cpp
    LIBS quintex_media_core SEEDS fixtures/media)
endforeach()
