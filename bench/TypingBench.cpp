// Typing one character in the middle paragraph of a formatted document of 1,000, 10,000 and
// 100,000 paragraphs (Liberation Sans through the real font back end, a page width), through
// the editor: the key-down and the character message reach the editor control, which types
// the character into its data, re-lays the paragraph and rebuilds the caret; the changed
// lines are then painted on the host's image. The characters make words and spaces; every 64
// of them (outside the timing) one undo takes them away again, so the paragraph keeps its
// length.
#include <benchmark/benchmark.h>

#include <QImage>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "BenchApplication.h"
#include "BenchDocuments.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/MVStyle.h"
#include "platform/controls/HeadlessHost.h"

namespace {

constexpr int32_t PageWidth = 624;  // 6.5 inches at 96 pixels an inch
constexpr int CharactersPerUndo = 64;

struct TDoc {
  TMVStyle Style;
  TMarrowViewEdit Editor;
  std::unique_ptr<THeadlessHost> Host;
  int32_t MiddleItem = 0;

  explicit TDoc(int64_t Paragraphs) {
    for (int32_t I = 0; I < Style.TextStyles().Count(); ++I) {
      Style.TextStyles().Items(I)->SetFontName("Liberation Sans");
      Style.TextStyles().Items(I)->SetSize(10 + 2 * (I % 2));
    }
    Editor.SetBounds(0, 0, PageWidth + 40, 900);
    Host = std::make_unique<THeadlessHost>(Editor, PageWidth + 40, 900);
    Editor.SetStyle(&Style);
    std::mt19937 Random(11);
    Editor.MVData().ReserveItems(int32_t(Paragraphs));
    for (int64_t P = 0; P < Paragraphs; ++P) {
      const int Length = 3 + int(Random() % 30);
      Editor.AddTextNoTag(mvx::bench::RandomWords(Random, Length), int32_t(Random() % 2), 0);
    }
    Editor.Format();
    Host->FocusBy(frOther);
    MiddleItem = int32_t(Paragraphs / 2);
    const int32_t Length = int32_t(Editor.EditData().GetItemTextRaw(MiddleItem).size());
    Editor.EditData().PlaceCaretAfterEdit(MiddleItem, 1 + Length / 2);
    Host->Update();
  }
};

TDoc& Sample(int64_t Paragraphs) {
  static std::map<int64_t, std::unique_ptr<TDoc>> Samples;
  std::unique_ptr<TDoc>& S = Samples[Paragraphs];
  if (!S)
    S = std::make_unique<TDoc>(Paragraphs);
  return *S;
}

// What is typed: words and spaces, so no word grows wider than the page.
constexpr char16_t Typing[] = u"typed words ";

// The key and its character, as the window system delivers them, and the repaint.
void TypeKey(TDoc& Doc, char16_t Char) {
  const TKey Key = Char == u' ' ? VK_SPACE : TKey(Char - u'a' + 'A');
  Doc.Editor.HostKeyDown(Key, 0, std::u16string_view(&Char, 1));
  Doc.Editor.HostChar(Char, false);
  Doc.Editor.HostKeyUp(Key, 0);
  Doc.Host->Update();
}

void TypeOneCharacter(benchmark::State& State) {
  mvx::bench::EnsureApplication("bench_typing");
  const int64_t Paragraphs = State.range(0);
  TDoc& Doc = Sample(Paragraphs);
  const int32_t PaintsBefore = Doc.Host->PaintCount();
  int Typed = 0;
  for (auto _ : State) {
    TypeKey(Doc, Typing[Typed % (std::size(Typing) - 1)]);
    if (++Typed == CharactersPerUndo) {
      State.PauseTiming();
      Doc.Editor.Undo();
      Doc.Host->Update();
      Typed = 0;
      State.ResumeTiming();
    }
  }
  if (Typed != 0) {  // leave the sample as it was made
    Doc.Editor.Undo();
    Doc.Host->Update();
  }
  State.SetComplexityN(Paragraphs);
  State.SetBytesProcessed(State.iterations());  // one byte of text a character
  State.SetItemsProcessed(State.iterations());
  State.counters["paints"] =
      double(Doc.Host->PaintCount() - PaintsBefore) / double(std::max<int64_t>(State.iterations(), 1));
  State.counters["draw_items"] = double(Doc.Editor.EditData().DrawItems.Count());
}

BENCHMARK(TypeOneCharacter)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
