// Save and load speed of the native format, in memory and to a file on /dev/shm, for a
// generated document of 100,000 paragraphs of mixed text styles (single-byte and UTF-16 items,
// several items a paragraph), at 1x, 4x and 16x that size. "MB/s" counts the bytes of the saved stream; the complexity
// fit over the three sizes shows whether the time grows linearly.
// TextToNativeFile is the whole road of a plain text file converted to a native file, as the
// document tool takes it: UTF-8 text read from a file, loaded line by line into UTF-16 items,
// saved to a file and the document freed; "MB/s" counts the bytes of the text, from 64 KB to
// 32 MB.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchDocuments.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PlainText.h"
#include "engine/model/StandaloneMVData.h"
#include "platform/Stream.h"

namespace {

constexpr int64_t BaseParagraphs = 100000;

struct TDoc {
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
  TDoc() {
    Style.TextStyles().Items(3)->SetUnicode(true);
    Data.SetMVFOptions(TMVStandaloneData::DefaultMVFOptions());
  }
};

std::unique_ptr<TDoc> Generate(int64_t Paragraphs) {
  auto Doc = std::make_unique<TDoc>();
  std::mt19937 Random(7);
  mvx::bench::AddMixedParagraphs(Doc->Data, Paragraphs, Random,
                                 {.MaxItems = 3, .MinWords = 3, .WordRange = 12, .WideTail = u"\u00e9\u0416"});
  return Doc;
}

// One document and its saved bytes per size, made once.
struct TSample {
  std::unique_ptr<TDoc> Doc;
  std::string Saved;
};

TSample& Sample(int64_t Paragraphs, bool Binary) {
  static std::map<std::pair<int64_t, bool>, TSample> Samples;
  TSample& S = Samples[{Paragraphs, Binary}];
  if (!S.Doc) {
    S.Doc = Generate(Paragraphs);
    TMVFOptions O = S.Doc->Data.GetMVFOptions();
    if (Binary) O.Include(mvfoSaveBinary);
    S.Doc->Data.SetMVFOptions(O);
    TMVMemoryStream Stream;
    mvx::SaveMVFToStream(S.Doc->Data, Stream, false, clNone, nullptr, nullptr);
    S.Saved = Stream.Bytes();
  }
  return S;
}

void NativeSave(benchmark::State& State) {
  const int64_t Paragraphs = BaseParagraphs * State.range(0);
  TSample& S = Sample(Paragraphs, State.range(1) != 0);
  for (auto _ : State) {
    TMVMemoryStream Stream;
    if (!mvx::SaveMVFToStream(S.Doc->Data, Stream, false, clNone, nullptr, nullptr))
      return State.SkipWithError("save failed");
    benchmark::DoNotOptimize(Stream.Size());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(S.Saved.size()));
  State.SetComplexityN(Paragraphs);
  State.counters["bytes"] = double(S.Saved.size());
}

// The path a user's save takes: through the atomic file stream to a file, here on /dev/shm so
// that the disk does not enter the figures.
void NativeSaveFile(benchmark::State& State) {
  const int64_t Paragraphs = BaseParagraphs * State.range(0);
  TSample& S = Sample(Paragraphs, State.range(1) != 0);
  const std::string FileName = "/dev/shm/bench_native_" + std::to_string(::getpid()) + ".mvd";
  for (auto _ : State) {
    if (!mvx::SaveMVFToFile(S.Doc->Data, FileName, false, clNone, nullptr, nullptr))
      return State.SkipWithError("save to file failed");
  }
  std::remove(FileName.c_str());
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(S.Saved.size()));
  State.SetComplexityN(Paragraphs);
  State.counters["bytes"] = double(S.Saved.size());
}

void NativeLoad(benchmark::State& State) {
  const int64_t Paragraphs = BaseParagraphs * State.range(0);
  TSample& S = Sample(Paragraphs, State.range(1) != 0);
  // The saved bytes are read where they are, as from any stream in memory. Each load reads
  // into new memory, as a program loading its file does: the document of the load before is
  // freed and the heap hands the memory back to the system, so that no load finds the pages of
  // the last one (or of an earlier run) already there and a large one does not. Freeing first
  // also keeps the bench from holding three large documents at once.
  TMVMemoryStream Stream;
  Stream.WriteString(S.Saved);
  std::unique_ptr<TDoc> Loaded;
  for (auto _ : State) {
    State.PauseTiming();
    Loaded.reset();
    malloc_trim(0);
    Stream.SetPosition(0);
    Loaded = std::make_unique<TDoc>();
    TDoc& Target = *Loaded;
    State.ResumeTiming();
    TColor Color = clNone;
    if (!mvx::LoadMVFFromStream(Target.Data, Stream, Color, nullptr, nullptr))
      return State.SkipWithError("load failed");
    State.PauseTiming();
    if (Target.Data.GetItemCount() != S.Doc->Data.GetItemCount()) return State.SkipWithError("item count differs");
    State.ResumeTiming();
  }
  Loaded.reset();
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(S.Saved.size()));
  State.SetComplexityN(Paragraphs);
  State.counters["bytes"] = double(S.Saved.size());
}

// Text of about Size bytes as a book has it: lines of a few words, a blank line between
// paragraphs, now and then a word with a Latin-1 letter (in UTF-8).
std::string BookText(size_t Size) {
  std::mt19937 Random(5);
  std::string Text;
  Text.reserve(Size + 128);
  while (Text.size() < Size) {
    Text += mvx::bench::RandomWords(Random, 6 + int(Random() % 8));
    if (Random() % 16 == 0) Text += "caf\xC3\xA9";
    Text += Random() % 5 == 0 ? "\n\n" : "\n";
  }
  return Text;
}

// In memory where the system has a memory file system, so that the disk does not enter the
// figures.
std::string ShmName(const char* Stem) {
  const char* Folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(Folder) + "/" + Stem + std::to_string(::getpid());
}

void TextToNativeFile(benchmark::State& State) {
  const std::string Text = BookText(size_t(State.range(0)));
  const std::string In = ShmName("bench_native_text_") + ".txt";
  const std::string Out = ShmName("bench_native_text_") + ".mvd";
  mvx::WriteFileAtomically(In, Text);
  int64_t Written = 0;
  for (auto _ : State) {
    TMVStyle Style;
    TMVStandaloneData Data(&Style);
    Style.TextStyles().Items(0)->SetUnicode(true);
    {
      TFileStream File(In, fmOpenRead);
      if (!mvx::LoadTextFromStreamAsUnicode(Data, File, 65001, 0, 0, false))
        return State.SkipWithError("load failed");
    }
    if (!mvx::SaveMVFToFile(Data, Out, false, clNone, nullptr, nullptr))
      return State.SkipWithError("save failed");
    Written = TFileStream(Out, fmOpenRead).Size();
  }
  std::remove(In.c_str());
  std::remove(Out.c_str());
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
  State.SetComplexityN(int64_t(Text.size()));
  State.counters["bytes"] = double(Written);
}

// Argument: the bytes of text.
BENCHMARK(TextToNativeFile)
    ->RangeMultiplier(8)
    ->Range(64 << 10, 32 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Arguments: size factor, binary mode.
BENCHMARK(NativeSave)
    ->ArgsProduct({{1, 4, 16}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);
BENCHMARK(NativeSaveFile)
    ->ArgsProduct({{1, 4, 16}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);
BENCHMARK(NativeLoad)
    ->ArgsProduct({{1, 4, 16}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);
BENCHMARK(NativeSave)
    ->ArgsProduct({{1, 4, 16}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);
BENCHMARK(NativeSaveFile)
    ->ArgsProduct({{1, 4, 16}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);
BENCHMARK(NativeLoad)
    ->ArgsProduct({{1, 4, 16}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

}  // namespace
