// Import speed of HTML pages, each at three sizes (1x, 4x, 16x) so that the complexity fit shows
// whether the time grows linearly; "MB/s" counts the page's bytes. The pages: our CSS writer's
// page of the generated long document (paragraphs of mixed styles, bulleted and numbered lists,
// a small table and a link on every page), a page shaped as a converter's standalone HTML5
// output (header, sections, lists, a table with head and body, links), and three hard shapes: a
// long script element, elements nested deep, and a table of many rows.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "BenchApplication.h"
#include "BenchRtfDocument.h"
#include "engine/layout/MarrowView.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/Startup.h"
#include "formats/html/HTMLWriter.h"
#include "formats/html/import/MvHtmlImporter.h"

namespace {

using mvx::bench::RandomWords;

constexpr int64_t BasePages = 300;

// The long document with a link after each page's lists, as our CSS writer writes it.
std::string CSSWriterPage(int64_t Pages) {
  TMVStyle Style;
  mvx::bench::PrepareListStyles(Style);
  TMVStandaloneData Data(&Style);
  Data.SetOptions(TMVOptions{mvoTagsArePChars});
  std::mt19937 Random(11);
  for (int64_t P = 0; P < Pages; ++P) {
    mvx::bench::AddLongDocumentPages(Data, 1);
    Data.AddText("see " + RandomWords(Random, 2), 0, 0, int32_t(0));
    Data.AddText("the link", 4, -1,
                 TMVTag(std::string("http://example.org/page") + std::to_string(P)));
  }
  TMVMemoryStream Stream;
  TMVHTMLSaveParams Params;
  Params.Title = "bench";
  Params.Options = TMVSaveOptions{mvsoUTF8};
  mvx::SaveCSSHTMLToStream(Data, Stream, Params);
  return Stream.Bytes();
}

// Sections shaped as a converter's standalone HTML5 page: a title block, then per section a
// heading, paragraphs with emphasis and links, a bulleted and a numbered list, and a table.
std::string ConverterPage(int64_t Sections) {
  std::mt19937 Random(5);
  std::string Page =
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"\" "
      "xml:lang=\"\">\n<head>\n"
      "  <meta charset=\"utf-8\" />\n  <meta name=\"generator\" content=\"converter\" />\n"
      "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, "
      "user-scalable=yes\" />\n"
      "  <title>Bench</title>\n  <style>\n    html { color: #1a1a1a; background-color: #fdfdfd; }\n"
      "    body { margin: 0 auto; max-width: 36em; }\n    code{white-space: pre-wrap;}\n  "
      "</style>\n</head>\n"
      "<body>\n<header id=\"title-block-header\">\n<h1 class=\"title\">Bench</h1>\n</header>\n";
  for (int64_t S = 0; S < Sections; ++S) {
    const std::string Id = "section-" + std::to_string(S);
    Page +=
        "<section id=\"" + Id + "\" class=\"level2\">\n<h2>" + RandomWords(Random, 3) + "</h2>\n";
    for (int P = 0; P < 3; ++P)
      Page += "<p>" + RandomWords(Random, 12) + "<em>" + RandomWords(Random, 2) + "</em> " +
              "<a href=\"https://example.org/" + Id + "\">" + RandomWords(Random, 2) + "</a>" +
              RandomWords(Random, 10) + "</p>\n";
    Page += "<ul>\n";
    for (int I = 0; I < 3; ++I)
      Page += "<li>" + RandomWords(Random, 5) + "</li>\n";
    Page += "</ul>\n<ol type=\"1\">\n";
    for (int I = 0; I < 3; ++I)
      Page += "<li>" + RandomWords(Random, 5) + "</li>\n";
    Page += "</ol>\n<table>\n<thead>\n<tr class=\"header\">\n<th>" + RandomWords(Random, 1) +
            "</th>\n<th>" + RandomWords(Random, 1) + "</th>\n</tr>\n</thead>\n<tbody>\n";
    for (int R = 0; R < 3; ++R)
      Page += std::string("<tr class=\"") + (R % 2 == 0 ? "odd" : "even") + "\">\n<td>" +
              RandomWords(Random, 2) + "</td>\n<td>" + RandomWords(Random, 2) + "</td>\n</tr>\n";
    Page += "</tbody>\n</table>\n</section>\n";
  }
  return Page + "</body>\n</html>\n";
}

// A paragraph, a script element of Characters characters (with "<" and quotes inside), and one
// more paragraph.
std::string LongScriptPage(int64_t Characters) {
  std::string Script;
  while (int64_t(Script.size()) < Characters)
    Script += "if (a < b && s != \"</p>\") { x = '<b>'; }\n";
  return "<html><body><p>before</p><script type=\"text/javascript\">" + Script +
         "</script><p>after</p></body></html>";
}

// Depth elements nested inside each other (divs, spans and bold in turn), each with a word,
// closed in reverse order.
std::string DeepPage(int64_t Depth) {
  static const char* const Open[] = {"<div>", "<span>", "<b>"};
  static const char* const Close[] = {"</div>", "</span>", "</b>"};
  std::string Page = "<html><body>";
  for (int64_t D = 0; D < Depth; ++D)
    (Page += Open[D % 3]) += "word ";
  for (int64_t D = Depth - 1; D >= 0; --D)
    Page += Close[D % 3];
  return Page + "</body></html>";
}

// A table of Rows rows of two cells.
std::string ManyRowsPage(int64_t Rows) {
  std::string Page = "<html><body><table border=\"1\">";
  for (int64_t R = 0; R < Rows; ++R)
    Page += "<tr><td>row " + std::to_string(R) + "</td><td>cell</td></tr>";
  return Page + "</table></body></html>";
}

enum TShape { CSSWriter, Converter, LongScript, Deep, ManyRows };

const std::string& PageOf(TShape Shape, int64_t N) {
  static std::map<std::pair<int, int64_t>, std::string> Pages;
  std::string& Page = Pages[{int(Shape), N}];
  if (Page.empty()) {
    switch (Shape) {
    case CSSWriter:
      Page = CSSWriterPage(N);
      break;
    case Converter:
      Page = ConverterPage(N);
      break;
    case LongScript:
      Page = LongScriptPage(N);
      break;
    case Deep:
      Page = DeepPage(N);
      break;
    case ManyRows:
      Page = ManyRowsPage(N);
      break;
    }
  }
  return Page;
}

// Imports the page into a fresh viewer on each iteration (making and freeing the viewer is not
// timed).
void Import(benchmark::State& State, TShape Shape, int64_t Unit) {
  mvx::bench::EnsureApplication("bench_html_import");
  mvx::RegisterEngineAndFormats();
  const int64_t N = Unit * State.range(0);
  const std::string& Page = PageOf(Shape, N);
  int32_t Items = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto Style = std::make_unique<TMVStyle>();
    auto Viewer = std::make_unique<TMarrowView>();
    Viewer->SetStyle(Style.get());
    TMvHtmlImporter Importer;
    Importer.MarrowView = Viewer.get();
    Importer.Encoding = mvhtmleUTF8;
    State.ResumeTiming();
    Importer.ImportHTMLText(Page);
    State.PauseTiming();
    Items = Viewer->MVData().GetItemCount();
    Viewer.reset();
    Style.reset();
    State.ResumeTiming();
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Page.size()));
  State.SetComplexityN(N);
  State.counters["bytes"] = double(Page.size());
  State.counters["items"] = double(Items);
}

void ImportCSSWriterPage(benchmark::State& State) {
  Import(State, CSSWriter, BasePages);
}
void ImportConverterPage(benchmark::State& State) {
  Import(State, Converter, 1000);
}
void ImportLongScript(benchmark::State& State) {
  Import(State, LongScript, 100000);
}
void ImportDeepNesting(benchmark::State& State) {
  Import(State, Deep, 1000);
}
void ImportManyRows(benchmark::State& State) {
  Import(State, ManyRows, 6250);
}

// Three sizes each, timed in milliseconds and fitted to linear growth.
void Sizes(benchmark::internal::Benchmark* Bench) {
  Bench->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);
}

}  // namespace

BENCHMARK(ImportCSSWriterPage)->Apply(Sizes);
BENCHMARK(ImportConverterPage)->Apply(Sizes);
BENCHMARK(ImportLongScript)->Apply(Sizes);
BENCHMARK(ImportDeepNesting)->Apply(Sizes);
// 100,000 rows at 16x.
BENCHMARK(ImportManyRows)->Apply(Sizes);
