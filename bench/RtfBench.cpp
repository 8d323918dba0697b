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
#include "BenchDocuments.h"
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
  TDoc() {
    Style.TextStyles().Items(3)->SetUnicode(true);
    for (TMVListType Type : {mvlstBullet, mvlstDecimal}) {
      TMVListLevel& Level = *static_cast<TMVListInfo*>(Style.ListStyles().Add())->Levels().Add();
      Level.SetListType(Type);
      Level.SetFormatString(Type == mvlstBullet ? "\xB7" : "%0:s.");
      Level.SetLeftIndent(24);
    }
  }
};

void AddTable(TCustomMVData& Data, std::mt19937& Random) {
  auto Table = std::make_unique<TMVTableItemInfo>(3, 3, &Data);
  for (int32_t R = 0; R < 3; ++R)
    for (int32_t C = 0; C < 3; ++C) {
      TMVTableCellData& Cell = *Table->GetCell(R, C);
      Cell.Clear();
      Cell.AddTextNoTag(mvx::bench::RandomWords(Random, 3), 0, 0);
    }
  Table->ParaNo = 0;
  Data.AddItem("", std::move(Table));
}

// A page: twelve paragraphs of one to three runs, three list items of each list, one table.
std::unique_ptr<TDoc> Generate(int64_t Pages) {
  auto Doc = std::make_unique<TDoc>();
  std::mt19937 Random(7);
  for (int64_t P = 0; P < Pages; ++P) {
    mvx::bench::AddMixedParagraphs(Doc->Data, 12, Random,
                                   {.MaxItems = 3, .MinWords = 6, .WordRange = 20, .WideTail = u"\u00e9\u0416"});
    for (int32_t ListNo = 0; ListNo < 2; ++ListNo)
      for (int32_t I = 0; I < 3; ++I) {
        Doc->Data.SetListMarker(Doc->Data.GetItemCount(), ListNo, 0, 1, 0, false);
        Doc->Data.AddTextNoTag(mvx::bench::RandomWords(Random, 8), 0, -1);
      }
    AddTable(Doc->Data, Random);
  }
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
