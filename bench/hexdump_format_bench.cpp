// The dump's conversion alone (no file system): bytes of dump text per second for one
// read block's worth of random bytes. The whole-command comparison with xxd and od is
// bench/hexdump_bench.sh.
#include "viewers/hex_dump.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

void BM_FormatHexDump(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> in(n);
  std::mt19937 rng(7);
  for (auto& b : in) b = static_cast<std::uint8_t>(rng());
  std::vector<char> out(quintex::viewers::hexDumpSize(n));

  // Check the text once before timing it.
  const std::size_t len = quintex::viewers::formatHexDump(in.data(), n, out.data());
  char expect[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(expect, sizeof expect, "%02X ", in[i]);
    const std::size_t at = i / 16 * 50 + i % 16 * 3;
    if (std::string(out.data() + at, 3) != expect ||
        (i % 16 == 15 && std::string(out.data() + at + 3, 2) != "\r\n")) {
      state.SkipWithError("wrong dump text");
      return;
    }
  }
  if (len != out.size()) {
    state.SkipWithError("wrong dump length");
    return;
  }

  for (auto _ : state) {
    benchmark::DoNotOptimize(quintex::viewers::formatHexDump(in.data(), n, out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_FormatHexDump)->Arg(1 << 18)->Arg(1 << 20);

} // namespace

BENCHMARK_MAIN();
