// Typing in the editor, and opening a long document in it.
//
// TypeOneCharacter: one character in the middle paragraph of a formatted document of 1,000,
// 10,000 and 100,000 paragraphs (Liberation Sans through the real font back end, a page
// width), through the editor on the headless host: the key-down and the character message reach
// the editor control, which types the character into its data, re-lays the paragraph and
// rebuilds the caret; the changed lines are then painted on the host's image.
//
// Keystroke: the road a user's keystroke takes in a window. The editor sits in a shown widget
// (the offscreen platform unless a display is given); Qt delivers a key press and release to it
// (QTest), and the event loop then runs until the widget has repainted what the keystroke
// changed. Documents of about 10, 100 and 900 pages (paragraphs of 20 to 120 words, 864 pixels
// of text a page), typing at the start or at the end. "paints" counts the paint events a
// keystroke costs, "painted_kpx" the thousands of pixels they covered.
//
// OpenRtf: the generated document of bench_rtf's 900 pages (mixed runs, two lists and a small
// table a page; "height_pages" counts its pages of 864 pixels at this page width), written as
// RTF, is loaded into the shown editor, formatted, and its first page painted.
//
// In the typing benchmarks the characters make words and spaces; every 64 of them (outside the
// timing) one undo takes them away again, so the paragraph keeps its length.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "BenchDocuments.h"
#include "BenchRtfDocument.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/Startup.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/controls/HeadlessHost.h"
#include "platform/controls/QtHost.h"

namespace {

constexpr int32_t PageWidth = 624;       // 6.5 inches at 96 pixels an inch
constexpr int32_t PageTextHeight = 864;  // 9 inches
constexpr int CharactersPerUndo = 64;

// Widgets need a QApplication; without a display it runs on the offscreen platform.
void EnsureWidgetApplication() {
  static int Argc = 1;
  static char Program[] = "bench_typing";
  static char* Argv[] = {Program, nullptr};
  if (QApplication::instance() != nullptr)
    return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(Argc, Argv);
  mvx::RegisterEngineAndFormats();
}

void UseLiberationSans(TMVStyle& Style) {
  for (int32_t I = 0; I < Style.TextStyles().Count(); ++I) {
    Style.TextStyles().Items(I)->SetFontName("Liberation Sans");
    Style.TextStyles().Items(I)->SetSize(10 + 2 * (I % 2));
  }
}

// What is typed: words and spaces, so no word grows wider than the page.
constexpr char16_t Typing[] = u"typed words ";

// --- The editor on the headless host ------------------------------------------------------------

struct THeadlessDoc {
  TMVStyle Style;
  TMarrowViewEdit Editor;
  std::unique_ptr<THeadlessHost> Host;
  int32_t MiddleItem = 0;

  explicit THeadlessDoc(int64_t Paragraphs) {
    UseLiberationSans(Style);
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

THeadlessDoc& HeadlessSample(int64_t Paragraphs) {
  static std::map<int64_t, std::unique_ptr<THeadlessDoc>> Samples;
  std::unique_ptr<THeadlessDoc>& S = Samples[Paragraphs];
  if (!S)
    S = std::make_unique<THeadlessDoc>(Paragraphs);
  return *S;
}

// The key and its character, as the window system delivers them, and the repaint.
void TypeKey(THeadlessDoc& Doc, char16_t Char) {
  const TKey Key = Char == u' ' ? VK_SPACE : TKey(Char - u'a' + 'A');
  Doc.Editor.HostKeyDown(Key, 0, std::u16string_view(&Char, 1));
  Doc.Editor.HostChar(Char, false);
  Doc.Editor.HostKeyUp(Key, 0);
  Doc.Host->Update();
}

void TypeOneCharacter(benchmark::State& State) {
  EnsureWidgetApplication();
  const int64_t Paragraphs = State.range(0);
  THeadlessDoc& Doc = HeadlessSample(Paragraphs);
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

// --- The editor in a widget ---------------------------------------------------------------------

// Counts the paint events of the viewport and the pixels they cover.
class TPaintCounter : public QObject {
public:
  int64_t Paints = 0;
  int64_t Pixels = 0;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) {
      ++Paints;
      for (const QRect& R : static_cast<QPaintEvent*>(Event)->region())
        Pixels += int64_t(R.width()) * R.height();
    }
    return QObject::eventFilter(Watched, Event);
  }
};

// The editor shown in a window of a page's width and 900 pixels.
struct TWidgetEditor {
  TMVStyle Style;
  TMarrowViewEdit Editor;
  std::unique_ptr<TQtControlHost> Host;
  TPaintCounter Counter;

  TWidgetEditor() {
    UseLiberationSans(Style);
    Editor.SetStyle(&Style);
    Editor.SetBounds(0, 0, PageWidth + 60, 900);
    Host = std::make_unique<TQtControlHost>(Editor);
    Host->Widget().resize(PageWidth + 60, 900);
    Host->Viewport().installEventFilter(&Counter);
  }
  ~TWidgetEditor() { Host.reset(); }

  void Show() {
    Host->Widget().show();
    Host->Widget().activateWindow();
    (void)QTest::qWaitForWindowExposed(&Host->Widget());
    Host->Viewport().setFocus();
    QApplication::processEvents();
  }
};

// Paragraphs of 20 to 120 words in text styles 0 and 1.
void AddParagraphs(TCustomMVData& Data, std::mt19937& Random, int64_t Count) {
  for (int64_t P = 0; P < Count; ++P)
    Data.AddTextNoTag(mvx::bench::RandomWords(Random, 20 + int(Random() % 101)), int32_t(Random() % 2), 0);
}

// The paragraphs that make about Pages pages: a sample of them measured on the page width.
int64_t ParagraphsForPages(int64_t Pages) {
  static int32_t SampleHeight = 0;
  constexpr int64_t SampleParagraphs = 400;
  if (SampleHeight == 0) {
    TWidgetEditor Probe;
    std::mt19937 Random(5);
    AddParagraphs(Probe.Editor.MVData(), Random, SampleParagraphs);
    Probe.Editor.Format();
    SampleHeight = Probe.Editor.EditData().DocumentHeight;
  }
  return std::max<int64_t>(1, Pages * PageTextHeight * SampleParagraphs / SampleHeight);
}

struct TTypingDoc : TWidgetEditor {
  int32_t Paragraphs = 0;

  explicit TTypingDoc(int64_t Pages) {
    const int64_t Count = ParagraphsForPages(Pages);
    std::mt19937 Random(5);
    Editor.MVData().ReserveItems(int32_t(Count));
    AddParagraphs(Editor.MVData(), Random, Count);
    Paragraphs = int32_t(Count);
    Show();
    Editor.Format();
    QApplication::processEvents();
  }

  // The caret at the document's start, or at the end of its last paragraph, scrolled into view
  // and painted.
  void PlaceCaret(bool AtEnd) {
    TMVEditMVData& Data = Editor.EditData();
    const int32_t ItemNo = AtEnd ? Data.GetItemCount() - 1 : 0;
    Data.PlaceCaretAfterEdit(ItemNo, AtEnd ? Data.GetItemLength(ItemNo) + 1 : 1);
    QApplication::processEvents();
  }
};

TTypingDoc& TypingSample(int64_t Pages) {
  static std::map<int64_t, std::unique_ptr<TTypingDoc>> Samples;
  std::unique_ptr<TTypingDoc>& S = Samples[Pages];
  if (!S)
    S = std::make_unique<TTypingDoc>(Pages);
  return *S;
}

// Key press and release as Qt delivers them, then the event loop until the repaint is done.
void Keystroke(TTypingDoc& Doc, char16_t Char) {
  QTest::keyClick(&Doc.Host->Widget(), char(Char));
  QApplication::processEvents();
}

void Keystroke(benchmark::State& State) {
  EnsureWidgetApplication();
  const int64_t Pages = State.range(0);
  const bool AtEnd = State.range(1) != 0;
  TTypingDoc& Doc = TypingSample(Pages);
  Doc.PlaceCaret(AtEnd);
  const int64_t PaintsBefore = Doc.Counter.Paints, PixelsBefore = Doc.Counter.Pixels;
  int Typed = 0;
  for (auto _ : State) {
    Keystroke(Doc, Typing[Typed % (std::size(Typing) - 1)]);
    if (++Typed == CharactersPerUndo) {
      State.PauseTiming();
      Doc.Editor.Undo();
      QApplication::processEvents();
      Typed = 0;
      State.ResumeTiming();
    }
  }
  const int64_t Strokes = std::max<int64_t>(State.iterations(), 1);
  // The undos paint too; the figures are close enough to what one keystroke paints.
  State.counters["paints"] = double(Doc.Counter.Paints - PaintsBefore) / double(Strokes);
  State.counters["painted_kpx"] = double(Doc.Counter.Pixels - PixelsBefore) / double(Strokes) / 1000.0;
  if (Typed != 0) {  // leave the sample as it was made
    Doc.Editor.Undo();
    QApplication::processEvents();
  }
  State.counters["paragraphs"] = double(Doc.Paragraphs);
  State.counters["draw_items"] = double(Doc.Editor.EditData().DrawItems.Count());
}

BENCHMARK(Keystroke)
    ->ArgNames({"pages", "at_end"})
    ->ArgsProduct({{10, 100, 900}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// --- Opening a long RTF document ----------------------------------------------------------------


void OpenRtf(benchmark::State& State) {
  EnsureWidgetApplication();
  const int64_t Pages = State.range(0);
  const std::string Rtf = mvx::bench::LongDocumentRtf(Pages);
  TWidgetEditor View;
  View.Show();
  TMVMemoryStream Stream;
  Stream.WriteString(Rtf);
  for (auto _ : State) {
    State.PauseTiming();
    View.Editor.Clear();
    View.Editor.Format();
    QApplication::processEvents();
    Stream.SetPosition(0);
    State.ResumeTiming();
    if (!View.Editor.LoadRTFFromStream(Stream))
      return State.SkipWithError("load failed");
    View.Editor.Format();
    QApplication::processEvents();
  }
  State.counters["bytes"] = double(Rtf.size());
  State.counters["items"] = double(View.Editor.EditData().GetItemCount());
  State.counters["height_pages"] = double(View.Editor.EditData().DocumentHeight) / PageTextHeight;
}

BENCHMARK(OpenRtf)->ArgName("pages")->Arg(900)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
