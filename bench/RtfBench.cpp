// Write and read speed of RTF for a generated document of about 900 pages (paragraphs of mixed
// text styles, bulleted and numbered lists and a small table on every page) at 1x, 4x and 16x
// that size. "MB/s" counts the bytes of the RTF; the complexity fit over the three sizes shows
// whether the time grows linearly. RtfRead runs the RTF reader with handlers that only take every
// text run (the reader's own cost); RtfLoad builds the document through the import settings.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "BenchApplication.h"
#include "BenchRtfDocument.h"
#include "engine/model/EngineRegistration.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/rtf/RTFImport.h"
#include "formats/rtf/RTFReader.h"
#include "formats/rtf/RTFWriter.h"

namespace {

constexpr int64_t BasePages = 900;

struct TDoc {
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
  TDoc() { mvx::bench::PrepareListStyles(Style); }
};

std::unique_ptr<TDoc> Generate(int64_t Pages) {
  auto Doc = std::make_unique<TDoc>();
  mvx::bench::AddLongDocumentPages(Doc->Data, Pages);
  return Doc;
}

struct TSample {
  std::unique_ptr<TDoc> Doc;
  std::string Rtf;
};

TSample& Sample(int64_t Pages) {
  static std::map<int64_t, TSample> Samples;
  TSample& S = Samples[Pages];
  if (!S.Doc) {
    mvx::bench::EnsureApplication("bench_rtf");
    mvx::RegisterEngineItemClasses();
    mvx::RegisterTableItemType();
    S.Doc = Generate(Pages);
    TMVMemoryStream Stream;
    mvx::SaveRTFToStream(S.Doc->Data, Stream, false, {});
    S.Rtf = Stream.Bytes();
  }
  return S;
}

// MB/s of the RTF's bytes, and the size for the complexity fit.
void Report(benchmark::State& State, const TSample& S, int64_t Pages) {
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(S.Rtf.size()));
  State.SetComplexityN(Pages);
  State.counters["bytes"] = double(S.Rtf.size());
}

void RtfWrite(benchmark::State& State) {
  const int64_t Pages = BasePages * State.range(0);
  TSample& S = Sample(Pages);
  for (auto _ : State) {
    // The stream has the room of the RTF from the start, so that the figure is the writer's and
    // not the growing of a memory block.
    State.PauseTiming();
    TMVMemoryStream Stream;
    Stream.SetSize(int64_t(S.Rtf.size()));
    Stream.SetPosition(0);
    State.ResumeTiming();
    if (!mvx::SaveRTFToStream(S.Doc->Data, Stream, false, {}))
      return State.SkipWithError("write failed");
    benchmark::DoNotOptimize(Stream.Size());
  }
  Report(State, S, Pages);
}

void RtfRead(benchmark::State& State) {
  const int64_t Pages = BasePages * State.range(0);
  TSample& S = Sample(Pages);
  TMVMemoryStream Stream;
  Stream.WriteString(S.Rtf);
  int64_t Characters = 0;
  for (auto _ : State) {
    Stream.SetPosition(0);
    TMVRTFReader Reader;
    Reader.OnNewText = [&](TMVRTFReader&, const AnsiString& Text, TMVRTFPosition) { Characters += Text.size(); };
    Reader.OnNewUnicodeText = [&](TMVRTFReader&, const WideString& Text, TMVRTFPosition) {
      Characters += Text.size();
    };
    if (Reader.ReadFromStream(Stream) != rtf_ec_OK)
      return State.SkipWithError("read failed");
  }
  benchmark::DoNotOptimize(Characters);
  Report(State, S, Pages);
}

void RtfLoad(benchmark::State& State) {
  const int64_t Pages = BasePages * State.range(0);
  TSample& S = Sample(Pages);
  TMVMemoryStream Stream;
  Stream.WriteString(S.Rtf);
  std::unique_ptr<TDoc> Loaded;
  for (auto _ : State) {
    State.PauseTiming();
    Loaded.reset();
    Loaded = std::make_unique<TDoc>();
    Stream.SetPosition(0);
    State.ResumeTiming();
    if (mvx::LoadRTFFromStream(Loaded->Data, Stream) != 0)
      return State.SkipWithError("load failed");
  }
  Report(State, S, Pages);
  State.counters["items"] = double(Loaded ? Loaded->Data.GetItemCount() : 0);
}

BENCHMARK(RtfWrite)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
BENCHMARK(RtfRead)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
BENCHMARK(RtfLoad)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);

}  // namespace
