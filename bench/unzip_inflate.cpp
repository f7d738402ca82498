// Inflate throughput of our inflater against zlib's raw inflate on the same Deflate stream,
// through the members' stages (the archive slice read in 32 KiB blocks, the CRC-32 stage, a
// file sink writing to /dev/null). The output's CRC is checked once before anything is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <zlib.h>

#include "archive/engine/decoders/stage.h"

using namespace quintex::archive;

namespace {

struct Sample {
  std::string path;
  std::uint64_t packed = 0, unpacked = 0;
  std::uint32_t crc = 0;
};

// 48 MiB: two thirds text-like lines, one third incompressible bytes.
const Sample& sample() {
  static Sample s = [] {
    std::string data;
    std::mt19937 rng(7);
    while (data.size() < 32u << 20)
      data += "line " + std::to_string(rng() % 100000) + " of some text to compress\n";
    for (std::size_t i = 0; i < 16u << 20; ++i) data += char(rng());
    Sample out;
    out.unpacked = data.size();
    out.crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    out.packed = packed.size();
    out.path = "/tmp/quintex_bench_inflate_" + std::to_string(::getpid());
    std::FILE* f = std::fopen(out.path.c_str(), "wb");
    std::fwrite(packed.data(), 1, packed.size(), f);
    std::fclose(f);
    return out;
  }();
  return s;
}

template <bool Ours>
void BM_Inflate(benchmark::State& state) {
  const Sample& s = sample();
  FileReader file(1 << 16);
  file.open(s.path);
  const int out = ::open("/dev/null", O_WRONLY);
  auto once = [&] {
    DecodeParams params;
    params.packedSize = s.packed;
    params.unpackedSize = s.unpacked;
    SliceSource src(file, 0, s.packed, nullptr);
    FileSink sink(out, s.unpacked, {});
    TDecodeJob job;
    Crc32Sink check(sink, job);
    if (Ours)
      Inflate(src, check, params);
    else
      InflateZlib(src, check, params);
    check.flush();
    if ((job.Crc32Val ^ CRC_MASK) != s.crc || sink.written() != s.unpacked)
      throw std::runtime_error("wrong output");
  };
  once();
  for (auto _ : state) once();
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(s.unpacked));
  ::close(out);
}

BENCHMARK(BM_Inflate<true>)->Name("inflate/ours")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Inflate<false>)->Name("inflate/zlib")->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
