// Printing layout speed: a generated document of about 100, 400 and 1,600 Letter pages
// (Liberation Sans text, headings kept with the next paragraph, a footnote every few pages) is
// formatted for a 300 dpi fake printer and paginated, and paginated alone. "pages_per_second"
// counts printed pages; "bytes_per_second" the bytes of item text; the complexity fit over the
// sizes shows whether time grows linearly.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "BenchApplication.h"
#include "BenchDocuments.h"
#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/layout/Pagination.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/ParaInfo.h"
#include "platform/printing/Printer.h"

namespace {

// Tenths of paragraphs that make about one page at this size.
constexpr int64_t ParagraphTenthsPerPage = 103;

struct TDoc {
  TMVStyle Style;
  // Letter at 300 dpi, printable from a quarter inch.
  TMVFakePrinter Printer{300, 300, 2550, 3300, 75, 75};
  std::unique_ptr<TCanvas> Canvas = Printer.CreateInfoCanvas();
  TMVFixedAreaFormattedData Source{&Style, Canvas.get()};
  TCustomMainPtblMVData Main{&Style, nullptr};
  TMVPageLayout Layout{Main};
  int64_t TextBytes = 0;

  TDoc() {
    for (int32_t I = 0; I < Style.TextStyles().Count(); ++I) {
      Style.TextStyles().Items(I)->SetFontName("Liberation Sans");
      Style.TextStyles().Items(I)->SetSize(I == 1 ? 14 : 11);
    }
    while (Style.ParaStyles().Count() < 2)
      Style.ParaStyles().Add();
    Style.ParaStyles().Items(0)->SetSpaceAfter(6);
    Style.ParaStyles().Items(1)->SetSpaceBefore(12);
    Style.ParaStyles().Items(1)->SetOptions(TMVParaOptions().Include(mvpaoKeepWithNext));
    Source.LeftMargin = 5;
    Source.RightMargin = 5;
  }

  int32_t FormatAndPaginate() {
    Main.ShareItemsFrom(&Source);
    Main.FormatForPrinter(*Canvas, 25, 25, 25, 25);
    return Layout.Paginate();
  }
};

std::unique_ptr<TDoc> Generate(int64_t Pages) {
  auto Doc = std::make_unique<TDoc>();
  std::mt19937 Random(11);
  const int64_t Paragraphs = Pages * ParagraphTenthsPerPage / 10;
  for (int64_t P = 0; P < Paragraphs; ++P) {
    if (P % 12 == 0) {
      Doc->Source.AddTextNoTag("Heading " + std::to_string(P / 12 + 1), 1, 1);
      continue;
    }
    const int Length = 30 + int(Random() % 60);
    Doc->Source.AddTextNoTag(mvx::bench::RandomWords(Random, Length), 0, 0);
    if (P % 40 == 7) {
      auto Note = std::make_unique<TMVFootnoteItemInfo>(&Doc->Source);
      Note->Document->AddTextNoTag("A footnote of a few words on the page of its reference.", 0, 0);
      Note->ParaNo = -1;
      Doc->Source.AddItem("", std::move(Note));
    }
  }
  for (int32_t I = 0; I < Doc->Source.GetItemCount(); ++I)
    Doc->TextBytes += int64_t(Doc->Source.GetItemTextRaw(I).size());
  return Doc;
}

TDoc& Sample(int64_t Pages) {
  static std::map<int64_t, std::unique_ptr<TDoc>> Samples;
  std::unique_ptr<TDoc>& S = Samples[Pages];
  if (!S)
    S = Generate(Pages);
  return *S;
}

void Report(benchmark::State& State, const TDoc& Doc, int32_t PageCount) {
  State.SetBytesProcessed(int64_t(State.iterations()) * Doc.TextBytes);
  State.SetComplexityN(State.range(0));
  State.counters["pages"] = double(PageCount);
  State.counters["pages_per_second"] =
      benchmark::Counter(double(PageCount) * double(State.iterations()), benchmark::Counter::kIsRate);
}

void FormatAndPaginate(benchmark::State& State) {
  mvx::bench::EnsureApplication("bench_paginate");
  TDoc& Doc = Sample(State.range(0));
  int32_t PageCount = 0;
  for (auto _ : State) {
    PageCount = Doc.FormatAndPaginate();
    benchmark::DoNotOptimize(PageCount);
  }
  Report(State, Doc, PageCount);
}

void PaginateOnly(benchmark::State& State) {
  mvx::bench::EnsureApplication("bench_paginate");
  TDoc& Doc = Sample(State.range(0));
  int32_t PageCount = Doc.FormatAndPaginate();
  for (auto _ : State) {
    PageCount = Doc.Layout.Paginate();
    benchmark::DoNotOptimize(PageCount);
  }
  Report(State, Doc, PageCount);
}

BENCHMARK(FormatAndPaginate)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
BENCHMARK(PaginateOnly)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
