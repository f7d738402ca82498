# The WAV header walk and sample conversion of WAV to MP3.
quintex_add_fuzzer(wav_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/wav_fuzz.cpp
  LIBS quintex_tools_wav2mp3 SEEDS fixtures/wav2mp3)
