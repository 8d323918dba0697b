// Reformatting after a one-character change in the middle paragraph of a document of 1,000,
// 10,000 and 100,000 paragraphs (Liberation Sans through the real font back end, a page
// width). Each iteration inserts a character into the middle paragraph or takes it out again,
// and re-lays that paragraph. "SameLines": the paragraph keeps its lines, so nothing after it
// moves; "NewLine": the character wraps onto a line of its own (and back), so every draw item
// after the paragraph moves by a line. "tail_moves" counts how often the list of draw items
// after the paragraph was shifted, per reformat.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "BenchApplication.h"
#include "BenchDocuments.h"
#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/model/MVStyle.h"
#include "platform/graphics/QtCanvas.h"

namespace {

constexpr int32_t PageWidth = 624;  // 6.5 inches at 96 pixels an inch

struct TDoc {
  TMVStyle Style;
  QImage Image{8, 8, QImage::Format_RGB32};
  TQtCanvas Canvas{Image};
  TMVFixedAreaFormattedData Data{&Style, &Canvas};

  TDoc() {
    for (int32_t I = 0; I < Style.TextStyles().Count(); ++I) {
      Style.TextStyles().Items(I)->SetFontName("Liberation Sans");
      Style.TextStyles().Items(I)->SetSize(10 + 2 * (I % 2));
    }
    Data.ClientWidth = PageWidth + 20;
    Data.ClientHeight = 900;
    Data.LeftMargin = Data.RightMargin = Data.TopMargin = Data.BottomMargin = 10;
    // Lines wrap at the page width, a word wider than the line included.
    Data.SetOptions(TMVOptions{mvoClientTextWidth});
  }
};

// The longest run of "m" that still fits on one line of the page.
std::string FullLine() {
  TDoc Probe;
  std::string Text = "m";
  for (;;) {
    Probe.Data.Clear();
    Probe.Data.AddTextNoTag(Text + "m", 0, 0);
    Probe.Data.Format(false);
    if (Probe.Data.DrawItems.Count() > 1)
      return Text;
    Text += "m";
  }
}

// Paragraphs of one to three lines in two text styles; the middle one is short ("SameLines") or
// a line exactly full ("NewLine").
std::unique_ptr<TDoc> Generate(int64_t Paragraphs, bool FullMiddle) {
  auto Doc = std::make_unique<TDoc>();
  std::mt19937 Random(11);
  Doc->Data.ReserveItems(int32_t(Paragraphs));
  for (int64_t P = 0; P < Paragraphs; ++P) {
    std::string Text;
    if (P == Paragraphs / 2) {
      Text = FullMiddle ? FullLine() : "The middle paragraph.";
    } else {
      const int Length = 3 + int(Random() % 30);
      Text = mvx::bench::RandomWords(Random, Length);
    }
    const int32_t StyleNo = int32_t(Random() % 2);
    Doc->Data.AddTextNoTag(Text, P == Paragraphs / 2 ? 0 : StyleNo, 0);
  }
  Doc->Data.Format(false);
  return Doc;
}

TDoc& Sample(int64_t Paragraphs, bool FullMiddle) {
  static std::map<std::pair<int64_t, bool>, std::unique_ptr<TDoc>> Samples;
  std::unique_ptr<TDoc>& S = Samples[{Paragraphs, FullMiddle}];
  if (!S)
    S = Generate(Paragraphs, FullMiddle);
  return *S;
}

// Re-lays the draw items of item ItemNo, found as the editor finds them: from the item's first
// draw item.
void ReformatItem(TMVFixedAreaFormattedData& Data, int32_t ItemNo) {
  int32_t First = 0;
  Data.GetItemFirstDrawItem(ItemNo, First);
  int32_t Last = First;
  while (Last + 1 < Data.DrawItems.Count() && Data.DrawItems[Last + 1]->ItemNo == ItemNo)
    ++Last;
  Data.ReformatParasOfRange(First, Last, 0, false);
}

void ReformatAfterOneCharacter(benchmark::State& State, bool FullMiddle) {
  mvx::bench::EnsureApplication("bench_reformat");
  const int64_t Paragraphs = State.range(0);
  TMVFixedAreaFormattedData& Data = Sample(Paragraphs, FullMiddle).Data;
  const int32_t ItemNo = int32_t(Paragraphs / 2);
  const std::string Original = Data.GetItemTextRaw(ItemNo);
  const std::string Changed =
      Original.substr(0, Original.size() / 2) + "m" + Original.substr(Original.size() / 2);
  const int64_t MovesBefore = Data.DrawItems.TailMoves;
  bool Insert = true;
  for (auto _ : State) {
    Data.SetItemTextRaw(ItemNo, Insert ? Changed : Original);
    Insert = !Insert;
    ReformatItem(Data, ItemNo);
    benchmark::DoNotOptimize(Data.DocumentHeight);
  }
  State.SetComplexityN(Paragraphs);
  State.counters["draw_items"] = double(Data.DrawItems.Count());
  State.counters["tail_moves"] = double(Data.DrawItems.TailMoves - MovesBefore) /
                                 double(std::max<int64_t>(State.iterations(), 1));
  if (!Insert) {  // leave the sample as it was made
    Data.SetItemTextRaw(ItemNo, Original);
    ReformatItem(Data, ItemNo);
  }
}

void SameLines(benchmark::State& State) {
  ReformatAfterOneCharacter(State, false);
}
void NewLine(benchmark::State& State) {
  ReformatAfterOneCharacter(State, true);
}

BENCHMARK(SameLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(NewLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
