// LZW decoding of GIF frames: 640 × 480 pixels of 8-bit noise, and the same of a smooth
// gradient, encoded here with a plain GIF LZW encoder. The decoded pixels are compared with the
// input before anything is timed. Rates are of decoded pixels (one byte each).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "picture/gif/gif_lzw.h"

using namespace quintex::picture::gif;

namespace {

constexpr int kW = 640, kH = 480;

// Packs codes least significant bit first, clearing the table when it is full.
std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& px) {
  const int clear = 256, end = 257;
  std::vector<std::uint16_t> next(4096 * 256, 0); // (prefix, byte) -> code, 0 = none
  std::vector<std::uint8_t> out;
  std::uint64_t acc = 0;
  int bits = 0, width = 9, nextFree = 258;
  auto put = [&](int code) {
    acc |= std::uint64_t(code) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(std::uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  put(clear);
  int prefix = px[0];
  for (std::size_t i = 1; i < px.size(); ++i) {
    const int c = px[i];
    if (const int code = next[std::size_t(prefix) * 256 + c]) {
      prefix = code;
      continue;
    }
    put(prefix);
    if (nextFree < 4096) {
      next[std::size_t(prefix) * 256 + c] = std::uint16_t(nextFree);
      // The decoder adds its entry one code later, so it widens when this count passes 2^width.
      if (nextFree++ == (1 << width) && width < 12) ++width;
    } else {
      put(clear);
      std::fill(next.begin(), next.end(), 0);
      nextFree = 258;
      width = 9;
    }
    prefix = c;
  }
  put(prefix);
  put(end);
  if (bits) out.push_back(std::uint8_t(acc));
  return out;
}

struct Sample {
  std::vector<std::uint8_t> pixels, packed;
};

Sample make(bool noise) {
  Sample s;
  std::mt19937 rng(11);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      s.pixels.push_back(noise ? std::uint8_t(rng()) : std::uint8_t((x / 3 + y / 5) & 0xFF));
  s.packed = encode(s.pixels);
  std::vector<std::uint8_t> check(s.pixels.size());
  decodeLzw(8, s.packed, check.data(), check.size());
  if (check != s.pixels) throw std::runtime_error("LZW round trip failed");
  return s;
}

void run(benchmark::State& state, const Sample& s) {
  std::vector<std::uint8_t> out(s.pixels.size());
  for (auto _ : state) {
    decodeLzw(8, s.packed, out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
  state.counters["packed_bytes"] = double(s.packed.size());
}

void BM_LzwNoise(benchmark::State& state) {
  static const Sample s = make(true);
  run(state, s);
}
void BM_LzwGradient(benchmark::State& state) {
  static const Sample s = make(false);
  run(state, s);
}

} // namespace

BENCHMARK(BM_LzwNoise);
BENCHMARK(BM_LzwGradient);
BENCHMARK_MAIN();
