// The WAV header walk and the sample conversion over arbitrary bytes.
#include "tools/wav2mp3/wav_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintex::tools;
  MemoryWavInput in(std::span(data, size));
  WavFormat format;
  if (readWavHeader(in, format) != WavStatus::Ok) return 0;
  if (format.dataSize > in.remaining()) std::abort(); // the data may never run past the input
  std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(format.dataSize, 1u << 16));
  const std::size_t got = in.read(chunk.data(), chunk.size());
  std::vector<std::int16_t> pcm(got);
  for (std::uint16_t bits : {format.bitsPerSample, std::uint16_t(8), std::uint16_t(24)}) {
    if (convertTo16(std::span(chunk.data(), got), bits, pcm.data()) > pcm.size()) std::abort();
  }
  return 0;
}
