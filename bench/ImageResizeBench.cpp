// Shrinks an RGBA picture to a quarter of its pixels (half of each side) with the Lanczos3
// kernel. The argument is the source size in megapixels (4:3); "source_pixels" counts the
// source pixels read per second, and the complexity fit shows how the time grows with the size.
#include <cmath>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "platform/pictures/Resample.h"

namespace {

TImageBits MakePicture(int32_t Width, int32_t Height) {
  TImageBits Bits;
  Bits.Width = Width;
  Bits.Height = Height;
  Bits.HasAlpha = true;
  Bits.Pixels.resize(size_t(Width) * size_t(Height));
  uint32_t State = 12345;  // a fixed pseudo-random texture: no run of equal pixels to exploit
  for (uint32_t& Pixel : Bits.Pixels) {
    State = State * 1664525u + 1013904223u;
    Pixel = State | 0x80000000u;
  }
  return Bits;
}

void BM_ResizeToQuarterLanczos3(benchmark::State& State) {
  const int64_t Megapixels = State.range(0);
  // 4:3 sides of Megapixels million pixels: 12 gives 4000 x 3000.
  const int32_t Height = int32_t(1000.0 * std::sqrt(double(Megapixels) * 0.75));
  const int32_t Width = int32_t(Megapixels * 1000000 / Height);
  const TImageBits Source = MakePicture(Width, Height);
  for (auto _ : State) {
    TImageBits Result = mvx::Resample(Source, Width / 2, Height / 2, rfLanczos3);
    benchmark::DoNotOptimize(Result.Pixels.data());
  }
  const int64_t SourcePixels = int64_t(Width) * Height;
  State.SetComplexityN(SourcePixels);
  State.counters["source_pixels"] =
      benchmark::Counter(double(SourcePixels), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_ResizeToQuarterLanczos3)
    ->Arg(3)
    ->Arg(6)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
