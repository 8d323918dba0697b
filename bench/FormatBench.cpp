// Formatting speed of a generated document of 10,000 paragraphs of mixed text styles (three
// Liberation families, sizes, bold and italic, single-byte and UTF-16 items, several items a
// paragraph) at a page width, at 1x, 4x and 16x that size, measured through the real font back
// end. "bytes_per_second" counts the bytes of item text; "layout_per_text" is the memory of the
// draw items per byte of text; the complexity fit over the sizes shows whether time grows
// linearly.
#include <benchmark/benchmark.h>

#include <QImage>
#include <map>
#include <memory>
#include <random>

#include "BenchApplication.h"
#include "BenchDocuments.h"
#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/model/MVStyle.h"
#include "platform/graphics/QtCanvas.h"

namespace {

constexpr int64_t BaseParagraphs = 10000;
constexpr int32_t PageWidth = 624;  // 6.5 inches at 96 pixels an inch

struct TDoc {
  TMVStyle Style;
  QImage Image{8, 8, QImage::Format_RGB32};
  TQtCanvas Canvas{Image};
  TMVFixedAreaFormattedData Data{&Style, &Canvas};
  int64_t TextBytes = 0;

  TDoc() {
    static const char* const Families[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono"};
    for (int32_t I = 0; I < Style.TextStyles().Count(); ++I) {
      TFontInfo& F = *Style.TextStyles().Items(I);
      F.SetFontName(Families[I % 3]);
      F.SetSize(9 + 2 * (I % 4));
      TFontStyles S;
      if (I % 2 == 1)
        S.Include(fsBold);
      if (I == 2)
        S.Include(fsItalic);
      F.SetStyle(S);
    }
    Style.TextStyles().Items(3)->SetUnicode(true);
    Data.ClientWidth = PageWidth + 20;
    Data.ClientHeight = 900;
    Data.LeftMargin = 10;
    Data.RightMargin = 10;
    Data.TopMargin = 10;
    Data.BottomMargin = 10;
  }
};

std::unique_ptr<TDoc> Generate(int64_t Paragraphs) {
  auto Doc = std::make_unique<TDoc>();
  std::mt19937 Random(7);
  mvx::bench::AddMixedParagraphs(Doc->Data, Paragraphs, Random,
                                 {.MaxItems = 4, .MinWords = 2, .WordRange = 20, .WideTail = u"\u00e9\u0416 "});
  for (int32_t I = 0; I < Doc->Data.GetItemCount(); ++I)
    Doc->TextBytes += int64_t(Doc->Data.GetItemTextRaw(I).size());
  return Doc;
}

TDoc& Sample(int64_t Paragraphs) {
  static std::map<int64_t, std::unique_ptr<TDoc>> Samples;
  std::unique_ptr<TDoc>& S = Samples[Paragraphs];
  if (!S)
    S = Generate(Paragraphs);
  return *S;
}

// The heap the layout holds: each draw item with its allocation header, the list's slots and
// the hyperlink records.
int64_t LayoutBytes(const TCustomMVFormattedData& Data) {
  constexpr int64_t AllocationHeader = 16;
  return int64_t(Data.DrawItems.Count()) * int64_t(sizeof(TMVDrawLineInfo) + AllocationHeader) +
         int64_t(Data.DrawItems.Capacity()) * int64_t(sizeof(void*)) +
         int64_t(Data.Jumps.Count()) * int64_t(sizeof(TMVJumpInfo) + AllocationHeader + sizeof(void*));
}

void FormatWholeDocument(benchmark::State& State) {
  mvx::bench::EnsureApplication("bench_format");
  const int64_t Paragraphs = BaseParagraphs * State.range(0);
  TDoc& Doc = Sample(Paragraphs);
  for (auto _ : State) {
    Doc.Data.Format(false);
    benchmark::DoNotOptimize(Doc.Data.DocumentHeight);
  }
  if (Doc.Data.LastFormattedItemNo != Doc.Data.GetItemCount() - 1)
    return State.SkipWithError("not every item was laid out");
  State.SetBytesProcessed(int64_t(State.iterations()) * Doc.TextBytes);
  State.SetComplexityN(Paragraphs);
  State.counters["text_bytes"] = double(Doc.TextBytes);
  State.counters["draw_items"] = double(Doc.Data.DrawItems.Count());
  State.counters["layout_per_text"] = double(LayoutBytes(Doc.Data)) / double(Doc.TextBytes);
}

BENCHMARK(FormatWholeDocument)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

}  // namespace
