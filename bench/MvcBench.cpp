// Packing and unpacking speed and packed size of every container type, beside plain zlib and
// bzip2 over the whole input at the same settings. Two inputs: a generated document-like text
// (10 MB) and /usr/share/common-licenses/GPL-3 repeated to 10 MB. Counters: "MB/s" through
// bytes_per_second, "packed" (bytes) and "ratio" (packed / input, percent). Type 1 packs with
// zlib level 1, so ContainerPack/corpus/type:1 against ZlibWhole/corpus/setting:1/unpack:0 is
// what the container adds to zlib (blocks, checksums, layout); Checksum is the checksum alone.
#include <benchmark/benchmark.h>

#include <bzlib.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/mvc/MCLStream.h"

namespace {

// Both corpora are cut to exactly this many bytes, so their packed sizes compare directly and one
// percent of "ratio" stands for 100,000 packed bytes.
constexpr size_t CorpusSize = 10 * 1000 * 1000;

// The text is built on the first call and kept for the life of the process, so the returned
// reference stays valid. Callers fetch it before their timed loop, which keeps the generation out
// of the figures.
const std::string& GeneratedDocument() {
  static const std::string Text = [] {
    static const char* const Words[] = {
        "the", "document", "table", "contents", "page", "style", "paragraph", "and", "a",
        "font", "margin", "header", "footer", "picture", "is", "with", "to", "in", "text",
        "bookmark", "hyperlink", "note", "section", "column", "Arial", "12pt", "bold"};
    // The fixed seed gives every run the same sequence of draws, so sizes and times can be
    // compared between runs.
    std::mt19937 Random(2024);
    std::string Out;
    Out.reserve(CorpusSize + 64);
    int Paragraph = 0;
    while (Out.size() < CorpusSize) {
      Out += "\\pard\\s" + std::to_string(Random() % 8) + "\\fs" + std::to_string(18 + Random() % 8) + " ";
      const int Length = 20 + int(Random() % 80);
      for (int I = 0; I < Length; ++I) {
        // The divisor must equal the number of entries in Words: a larger one would read past the
        // array, a smaller one would leave the last words unused.
        Out += Words[Random() % 27];
        // Every 13th word ends a sentence: a paragraph of 30 words gets full stops after words 13
        // and 26.
        Out += I % 13 == 12 ? ". " : " ";
      }
      Out += "\\par " + std::to_string(++Paragraph) + "\r\n";
    }
    // The loop stops only after a whole paragraph has passed the limit, so the excess is cut here,
    // possibly in the middle of a word.
    Out.resize(CorpusSize);
    return Out;
  }();
  return Text;
}

// Returns an empty string if the file can't be read; the benchmarks test for that and skip the run
// with an error.
const std::string& LicenceText() {
  static const std::string Text = [] {
    std::ifstream In("/usr/share/common-licenses/GPL-3", std::ios::binary);
    std::stringstream Buffer;
    Buffer << In.rdbuf();
    const std::string One = Buffer.str();
    std::string Out;
    // Without this exit the loop below would append nothing forever.
    if (One.empty())
      return Out;
    while (Out.size() < CorpusSize)
      Out += One;
    Out.resize(CorpusSize);
    return Out;
  }();
  return Text;
}

const std::string& Corpus(int64_t Index) { return Index == 0 ? GeneratedDocument() : LicenceText(); }

std::string PackContainer(const std::string& Input, uint8_t Type) {
  // Data is declared outside the inner block so that it outlives the stream writing to it. The
  // stream is destroyed before Bytes() is read, so anything it writes on destruction is in the
  // result.
  TMemoryStream Data;
  {
    TMCLStream Stream(&Data, true, "", Type, 0);
    Stream.WriteBuffer(Input.data(), int64_t(Input.size()));
  }
  return Data.Bytes();
}

// Speed is counted in unpacked bytes for packing and unpacking alike, so the two can be compared.
// Input must not be zero; callers have already turned an empty corpus away. As an example,
// 2,500,000 packed bytes of 10,000,000 give a ratio of 25.
void Report(benchmark::State& State, size_t Input, size_t Packed) {
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Input));
  State.counters["packed"] = double(Packed);
  State.counters["ratio"] = 100.0 * double(Packed) / double(Input);
}

void ContainerPack(benchmark::State& State) {
  const std::string& Input = Corpus(State.range(0));
  if (Input.empty())
    return State.SkipWithError("input missing");
  std::string Packed;
  for (auto _ : State)
    Packed = PackContainer(Input, uint8_t(State.range(1)));
  Report(State, Input.size(), Packed.size());
}

void ContainerUnpack(benchmark::State& State) {
  const std::string& Input = Corpus(State.range(0));
  if (Input.empty())
    return State.SkipWithError("input missing");
  // Packed once before the loop, so only unpacking is timed.
  const std::string Packed = PackContainer(Input, uint8_t(State.range(1)));
  std::string Out(Input.size(), '\0');
  for (auto _ : State) {
    TMemoryStream Data;
    // Each pass starts from a new stream, so copying the packed bytes into it is part of the
    // measured time.
    Data.WriteString(Packed);
    // Type 0 is passed whatever type the data was packed with, so the comparison below holds only
    // if the reader finds the type in the data itself.
    TMCLStream Stream(&Data, false, "", 0, 0);
    Stream.ReadBuffer(Out.data(), int64_t(Out.size()));
  }
  // Compared after the loop, outside the timing; it sees the output of the last pass.
  if (Out != Input)
    State.SkipWithError("round trip differs");
  Report(State, Input.size(), Packed.size());
}

// Plain zlib over the whole input (window 15, memory level 8, default strategy).
void ZlibWhole(benchmark::State& State) {
  const std::string& Input = Corpus(State.range(0));
  if (Input.empty())
    return State.SkipWithError("input missing");
  const int Level = int(State.range(1));
  const bool Unpack = State.range(2) != 0;
  // compressBound gives the worst-case size for this input, so even incompressible data fits.
  std::vector<uint8_t> Packed(compressBound(uLong(Input.size())));
  uLongf PackedSize = uLongf(Packed.size());
  // Runs in both modes: it makes the input for unpacking and the size that Report shows.
  // PackedSize goes in as the capacity and comes back as the bytes used.
  compress2(Packed.data(), &PackedSize, reinterpret_cast<const Bytef*>(Input.data()),
            uLong(Input.size()), Level);
  std::string Out(Input.size(), '\0');
  for (auto _ : State) {
    if (Unpack) {
      // The call overwrites this with the size produced, so the capacity has to be set again on
      // each pass.
      uLongf OutSize = uLongf(Out.size());
      uncompress(reinterpret_cast<Bytef*>(Out.data()), &OutSize, Packed.data(), PackedSize);
    } else {
      uLongf Size = uLongf(Packed.size());
      compress2(Packed.data(), &Size, reinterpret_cast<const Bytef*>(Input.data()),
                uLong(Input.size()), Level);
    }
  }
  Report(State, Input.size(), PackedSize);
}

void Bzip2Whole(benchmark::State& State) {
  const std::string& Input = Corpus(State.range(0));
  if (Input.empty())
    return State.SkipWithError("input missing");
  // bzip2 counts its block size in units of 100,000 bytes, so setting 2 means blocks of 200,000
  // bytes.
  const int BlockSize = int(State.range(1));
  const bool Unpack = State.range(2) != 0;
  // Room for data that grows when packed: the input plus one percent and 600 bytes, 10,100,600 for
  // a full corpus.
  std::vector<char> Packed(Input.size() + Input.size() / 100 + 600);
  unsigned PackedSize = unsigned(Packed.size());
  BZ2_bzBuffToBuffCompress(Packed.data(), &PackedSize, const_cast<char*>(Input.data()),
                           unsigned(Input.size()), BlockSize, 0, 0);
  std::string Out(Input.size(), '\0');
  for (auto _ : State) {
    if (Unpack) {
      unsigned OutSize = unsigned(Out.size());
      BZ2_bzBuffToBuffDecompress(Out.data(), &OutSize, Packed.data(), PackedSize, 0, 0);
    } else {
      unsigned Size = unsigned(Packed.size());
      BZ2_bzBuffToBuffCompress(Packed.data(), &Size, const_cast<char*>(Input.data()),
                               unsigned(Input.size()), BlockSize, 0, 0);
    }
  }
  Report(State, Input.size(), PackedSize);
}

// The block checksum alone over the whole input.
void Checksum(benchmark::State& State) {
  const std::string& Input = Corpus(State.range(0));
  if (Input.empty())
    return State.SkipWithError("input missing");
  // Feeding each result into Crc and through DoNotOptimize keeps the compiler from dropping the
  // calls. The final value means nothing, as equal checksums cancel in pairs.
  uint32_t Crc = 0;
  for (auto _ : State)
    benchmark::DoNotOptimize(
        Crc ^= mvx::BlockChecksum(reinterpret_cast<const uint8_t*>(Input.data()), int64_t(Input.size())));
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Input.size()));
}

// Arguments: corpus (0 generated document, 1 licence text), then the type or setting.
void ContainerTypes(benchmark::internal::Benchmark* B) {
  B->ArgNames({"corpus", "type"});
  // Two corpora by nine types give 18 runs for each benchmark this is applied to.
  for (int Corpus = 0; Corpus < 2; ++Corpus)
    for (int Type = 1; Type <= 9; ++Type)
      B->Args({Corpus, Type});
  // A single pass per run, so each time is one measurement and not an average.
  B->Iterations(1)->Unit(benchmark::kMillisecond);
}

// Unpack varies fastest, so packing and unpacking at one setting stand next to each other in the
// output. Three values give 2 x 3 x 2 = 12 runs.
void Settings(benchmark::internal::Benchmark* B, std::initializer_list<int> Values) {
  B->ArgNames({"corpus", "setting", "unpack"});
  for (int Corpus = 0; Corpus < 2; ++Corpus)
    for (int Value : Values)
      for (int Unpack = 0; Unpack < 2; ++Unpack)
        B->Args({Corpus, Value, Unpack});
  B->Iterations(1)->Unit(benchmark::kMillisecond);
}

}  // namespace

// No iteration count is fixed here, so the library repeats the checksum until the timing is steady
// enough for it.
BENCHMARK(Checksum)->ArgNames({"corpus"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ContainerPack)->Apply(ContainerTypes);
BENCHMARK(ContainerUnpack)->Apply(ContainerTypes);
BENCHMARK(ZlibWhole)->Apply([](benchmark::internal::Benchmark* B) { Settings(B, {1, 5, 9}); });
BENCHMARK(Bzip2Whole)->Apply([](benchmark::internal::Benchmark* B) { Settings(B, {2, 6, 9}); });
