// Quarter turns and mirrors of a 12 MP picture: the scan-line path (24 and 32 bits) and the
// general path (8 and 32 bits), in megapixels per second. Each result is checked first: four
// turns give the picture back.
#include "picture/transforms.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

using namespace quintex::picture;

Dib picture(int bits) {
  Dib d = makeDib(4000, 3000, bits);
  unsigned seed = 1;
  for (auto& b : d.pixels) b = static_cast<std::uint8_t>(seed = seed * 1103515245u + 12345u);
  if (bits == 8) d.palette.assign(256, 0x102030);
  return d;
}

void check(const Dib& d, Operation op) {
  Dib t = d;
  const int n = op == Operation::MirrorUpDown || op == Operation::MirrorLeftRight ? 2 : 4;
  for (int i = 0; i < n; ++i) t = TransformByCopy(t, op);
  if (t.pixels != d.pixels) std::abort();
}

void generalPath(benchmark::State& state) {
  const Dib d = picture(static_cast<int>(state.range(0)));
  const auto op = static_cast<Operation>(state.range(1));
  check(d, op);
  for (auto _ : state) benchmark::DoNotOptimize(TransformByCopy(d, op));
  state.counters["MP/s"] =
      benchmark::Counter(12.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void scanLines(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  const Dib d = picture(bits);
  Dib t = d;
  for (int i = 0; i < 4; ++i) t = RotateByScanLines(t, bits, Direction::Clockwise);
  if (t.pixels != d.pixels) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(RotateByScanLines(d, bits, Direction::Clockwise));
  state.counters["MP/s"] =
      benchmark::Counter(12.0 * state.iterations(), benchmark::Counter::kIsRate);
}

// Arguments: bits, operation (2 turn clockwise, 3 up-down, 4 left-right).
BENCHMARK(generalPath)
    ->Args({8, 2})
    ->Args({32, 2})
    ->Args({8, 3})
    ->Args({8, 4})
    ->Args({32, 4})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(scanLines)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
