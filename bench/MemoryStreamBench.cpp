// Writes 100 MB in 4 KB chunks into a TMVMemoryStream and, for comparison, appends the same
// chunks to a std::vector<char>. The stream doubles its block as the vector does; the "ratio"
// counter of the stream case is its time over the vector's.
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/model/MVMemoryStream.h"

namespace {

constexpr int64_t TotalBytes = 100 * 1000 * 1000;
constexpr int64_t ChunkBytes = 4096;

const std::vector<char>& Chunk() {
  static const std::vector<char> Bytes(ChunkBytes, 'x');
  return Bytes;
}

double VectorSeconds() {
  const auto Start = std::chrono::steady_clock::now();
  std::vector<char> Buffer;
  for (int64_t Done = 0; Done < TotalBytes; Done += ChunkBytes)
    Buffer.insert(Buffer.end(), Chunk().begin(), Chunk().end());
  benchmark::DoNotOptimize(Buffer.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

double StreamSeconds() {
  const auto Start = std::chrono::steady_clock::now();
  TMVMemoryStream Stream;
  for (int64_t Done = 0; Done < TotalBytes; Done += ChunkBytes)
    Stream.WriteBuffer(Chunk().data(), ChunkBytes);
  benchmark::DoNotOptimize(Stream.Memory());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void BM_VectorAppend(benchmark::State& State) {
  for (auto _ : State)
    State.SetIterationTime(VectorSeconds());
  State.SetBytesProcessed(State.iterations() * TotalBytes);
}

void BM_MVMemoryStreamWrite(benchmark::State& State) {
  double Stream = 0;
  double Vector = 0;
  for (auto _ : State) {
    const double Seconds = StreamSeconds();
    State.SetIterationTime(Seconds);
    Stream += Seconds;
    State.PauseTiming();
    Vector += VectorSeconds();  // measured alongside, so both see the same machine state
    State.ResumeTiming();
  }
  State.SetBytesProcessed(State.iterations() * TotalBytes);
  State.counters["ratio"] = Vector > 0 ? Stream / Vector : 0;
}

}  // namespace

BENCHMARK(BM_VectorAppend)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MVMemoryStreamWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
