// Speed of the delimited import: files of 100 to 100,000 rows of 8 fields (every fifth field
// quoted, some of those holding the delimiter, a quote or a line end), from the file's bytes to
// the table item ("MB/s" counts the file's bytes), and the finished table inserted at the caret
// of an editor, which lays it out. Both are fitted to linear growth.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>

#include "BenchApplication.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableItem.h"
#include "formats/Startup.h"
#include "formats/delimited/DelimitedTable.h"
#include "platform/controls/HeadlessHost.h"

namespace {

constexpr int Fields = 8;

std::string Word(std::mt19937& Random) {
  static const char* const Words[] = {"alpha", "beta",  "gamma", "delta",     "epsilon", "zeta",
                                      "eta",   "theta", "iota",  "kappa",     "lambda",  "mu",
                                      "1024",  "3.25",  "x",     "2026-12-28"};
  return Words[Random() % 16];
}

// Rows of 8 fields with a comma between them and CR LF after each row.
std::string DelimitedFile(int64_t Rows) {
  std::mt19937 Random(7);
  std::string File;
  File.reserve(size_t(Rows) * 70);
  for (int64_t Row = 0; Row < Rows; ++Row) {
    for (int Field = 0; Field < Fields; ++Field) {
      if (Field > 0)
        File += ',';
      if ((Row * Fields + Field) % 5 == 0) {
        const unsigned Kind = Random() % 4;
        File += '"' + Word(Random) +
                (Kind == 0   ? ", "
                 : Kind == 1 ? " \"\"said\"\" "
                 : Kind == 2 ? "\r\n"
                             : " ") +
                Word(Random) + '"';
      } else {
        File += Word(Random);
      }
    }
    File += "\r\n";
  }
  return File;
}

std::unique_ptr<TMVTableItemInfo> Build(const std::string& File, TCustomMVData& Document) {
  TCSVStringInfo Splitter;
  mvx::TDelimitedTableTarget Target;
  Target.Document = &Document;
  // The line count the wizard's preview gives.
  mvx::TDelimitedPreview Preview;
  mvx::ReadDelimitedPreview(File, Splitter, Preview);
  return mvx::BuildDelimitedTable(File, Splitter, false, Preview.LineCount, Preview.ByteSize,
                                  Target);
}

// From the file's bytes to the table item. Before the clock runs the process builds and frees
// one table of the size, as an editor at work has built documents before: the figures are the
// import's own, and the first build's time ("first_ms") shows what the system's first handing
// out of that much memory adds to it.
void BuildTable(benchmark::State& State) {
  const std::string File = DelimitedFile(State.range(0));
  TMVStyle Style;
  TMVStandaloneData Document(&Style);
  TCSVStringInfo Splitter;
  mvx::TDelimitedTableTarget Target;
  Target.Document = &Document;
  const auto FirstStart = std::chrono::steady_clock::now();
  auto First = mvx::BuildDelimitedTable(File, Splitter, false, State.range(0), -1, Target);
  const std::chrono::duration<double, std::milli> FirstTime =
      std::chrono::steady_clock::now() - FirstStart;
  const int32_t Cells = First->GetRowCount() * First->GetColCount();
  First.reset();
  for (auto _ : State) {
    auto Table = mvx::BuildDelimitedTable(File, Splitter, false, State.range(0), -1, Target);
    State.PauseTiming();
    Table.reset();
    State.ResumeTiming();
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(File.size()));
  State.SetComplexityN(State.range(0));
  State.counters["bytes"] = double(File.size());
  State.counters["cells"] = double(Cells);
  State.counters["first_ms"] = FirstTime.count();
}

// The wizard's part: the line count and the 25 preview rows, over the whole file.
void PreviewFile(benchmark::State& State) {
  const std::string File = DelimitedFile(State.range(0));
  TCSVStringInfo Splitter;
  mvx::TDelimitedPreview Preview;
  for (auto _ : State) {
    mvx::ReadDelimitedPreview(File, Splitter, Preview);
    benchmark::DoNotOptimize(Preview.LineCount);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(File.size()));
  State.SetComplexityN(State.range(0));
}

// The table inserted at the caret of an editor holding one paragraph, laid out there.
void InsertAtCaret(benchmark::State& State) {
  mvx::bench::EnsureApplication("bench_delimited_import");
  static const bool Registered = (mvx::RegisterEngineAndFormats(), true);
  (void)Registered;
  const std::string File = DelimitedFile(State.range(0));
  // Made and freed while the clock stands.
  struct TEditorDoc {
    TMVStyle Style;
    TMarrowViewEdit Editor;
    std::unique_ptr<THeadlessHost> Host;
    std::unique_ptr<TMVTableItemInfo> Table;
  };
  std::unique_ptr<TEditorDoc> Doc;
  for (auto _ : State) {
    State.PauseTiming();
    Doc.reset();
    Doc = std::make_unique<TEditorDoc>();
    Doc->Editor.SetBounds(0, 0, 800, 600);
    Doc->Host = std::make_unique<THeadlessHost>(Doc->Editor, 800, 600);
    Doc->Editor.SetStyle(&Doc->Style);
    Doc->Editor.AddTextNoTag("before the table", 0, 0);
    Doc->Editor.Format();
    Doc->Table = Build(File, Doc->Editor.GetInnermostEditor().EditData());
    State.ResumeTiming();
    if (!Doc->Editor.InsertItem("Table", std::move(Doc->Table)))
      State.SkipWithError("the table was not inserted");
  }
  Doc.reset();  // after the timed loop
  State.SetComplexityN(State.range(0));
  State.counters["bytes"] = double(File.size());
}

// The floor the engine's cells set: the table of as many empty cells alone.
void EmptyTable(benchmark::State& State) {
  TMVStyle Style;
  TMVStandaloneData Document(&Style);
  for (auto _ : State) {
    auto Table = std::make_unique<TMVTableItemInfo>(int32_t(State.range(0)), Fields, &Document);
    State.PauseTiming();
    Table.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}

void Sizes(benchmark::internal::Benchmark* Bench) {
  Bench->RangeMultiplier(10)
      ->Range(100, 100000)
      ->Unit(benchmark::kMillisecond)
      ->Complexity(benchmark::oN);
}

}  // namespace

BENCHMARK(BuildTable)->Apply(Sizes);
BENCHMARK(PreviewFile)->Apply(Sizes);
BENCHMARK(EmptyTable)->Apply(Sizes);
BENCHMARK(InsertAtCaret)->Apply(Sizes)->Iterations(2);
