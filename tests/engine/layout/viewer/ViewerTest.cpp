// The viewer without a display: timers through the pumped queue, the posted records of nested
// editors, the window-text messages, the published properties in the component stream, the
// loading wrappers against the model's readers, and the answers of the viewer data.
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/model/DocParameters.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PlainText.h"
#include "platform/ComponentStream.h"
#include "platform/ObjectText.h"
#include "platform/Stream.h"
#include "platform/StringList.h"
#include "platform/controls/HeadlessHost.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace mvx::viewertest;

// Joins the gtest base with the ready-made viewer, so each test starts with its own View, Sheet
// and Host, and no scroll position or selection carries over from one test to the next.
struct ViewerFixture : testing::Test, TViewerOnSheet {};

// --- Timers ---

TEST_F(ViewerFixture, AutoScrollRunsThroughTheQueueWhileTheButtonIsHeld) {
  AddParagraphs(View, 80);
  View.Format();
  const int32_t Below = View.ClientHeight();
  View.HostMouseDown(mbLeftButton, mvx::ShiftLeft, 10, 10);
  EXPECT_TRUE(View.TimerRunning(1));
  // The pointer stays 30 pixels below the window: 10 units a tick, without further moves.
  Host->SetCursorPos({10, Below + 30});
  View.MouseMove(mvx::ShiftLeft, 10, Below + 30);
  // Advancing 99 ms and then 1 ms pins the period: the first scroll comes at exactly 100 ms,
  // neither at the press nor at the move.
  Host->AdvanceTime(99);
  EXPECT_EQ(View.VPos(), 0);
  Host->AdvanceTime(1);
  EXPECT_EQ(View.VPos(), 10);
  Host->AdvanceTime(100);
  EXPECT_EQ(View.VPos(), 20);
  // 5 pixels below: 1 unit a tick.
  Host->SetCursorPos({10, Below + 5});
  View.MouseMove(mvx::ShiftLeft, 10, Below + 5);
  // The new distance changes the speed without restarting the scroll: the position goes on from 20
  // to 21.
  Host->AdvanceTime(100);
  EXPECT_EQ(View.VPos(), 21);
  View.HostMouseUp(mbLeftButton, 0, 10, Below + 5);
  EXPECT_FALSE(View.TimerRunning(1));
  // The release has to stop the timer itself. 500 ms would be five more ticks, so a timer left
  // running would show as a position beyond 21.
  Host->AdvanceTime(500);
  EXPECT_EQ(View.VPos(), 21);
}

// Stands in for a real list of animations. A Count of 1 gives the viewer something to animate,
// Tick only counts its calls, and Interval is public so that the test can change the period while
// the timer runs.
class TCountingAnimators : public TMVAnimatorList {
public:
  int32_t Count() const override { return 1; }
  uint32_t MinInterval() const override { return Interval; }
  void Tick() override { ++Ticks; }
  uint32_t Interval = 50;
  int32_t Ticks = 0;
};

TEST_F(ViewerFixture, TheAnimationTimerFollowsTheShortestInterval) {
  auto Owned = std::make_unique<TCountingAnimators>();
  // The list moves into the viewer's data on the next line, so this reference is the test's only
  // way to it. It must not be used once the list has been dropped at the end of the test.
  TCountingAnimators& Animators = *Owned;
  View.MVData().Animators = std::move(Owned);
  View.StartAnimation();
  // 150 ms at an interval of 50 ms makes three ticks.
  Host->AdvanceTime(150);
  EXPECT_EQ(Animators.Ticks, 3);
  Animators.Interval = 100;  // taken up at the next tick
  // The timer already set still runs its old 50 ms and gives tick 4. Only then is the interval of
  // 100 read, so the next 99 ms bring nothing and one more millisecond brings tick 5.
  Host->AdvanceTime(50);
  EXPECT_EQ(Animators.Ticks, 4);
  Host->AdvanceTime(99);
  EXPECT_EQ(Animators.Ticks, 4);
  Host->AdvanceTime(1);
  EXPECT_EQ(Animators.Ticks, 5);
  View.StopAnimation();
  Host->AdvanceTime(500);
  EXPECT_EQ(Animators.Ticks, 5);
  // Stopping leaves the list in place, and disabling the mode removes it. The tick count is
  // therefore read before this line.
  View.SetAnimationMode(mvaniDisabled);
  EXPECT_EQ(View.MVData().Animators, nullptr);
}

// --- Records of nested editors ---

TEST_F(ViewerFixture, RecordsOfNestedEditorsFireTheRootViewersEventsWhenDelivered) {
  // Each handler appends its name and arguments as text, so one comparison at the end checks which
  // events fired, what they were given and in which order.
  std::vector<std::string> Fired;
  View.OnMVDblClick = [&](TCustomMarrowView&, const std::string& Word, int32_t Style) {
    Fired.push_back("dblclick " + Word + " " + std::to_string(Style));
  };
  View.OnJump = [&](TCustomMarrowView&, int32_t Id) { Fired.push_back("jump " + std::to_string(Id)); };
  View.OnMVMouseUp = [&](TCustomMarrowView&, TMouseButton B, TShiftState, int32_t ItemNo, int32_t X, int32_t Y) {
    Fired.push_back("up " + std::to_string(B) + " " + std::to_string(ItemNo) + " " + std::to_string(X) + "," +
                    std::to_string(Y));
  };
  View.OnMVMouseDown = [&](TCustomMarrowView&, TMouseButton B, TShiftState, int32_t, int32_t X, int32_t Y) {
    Fired.push_back("down " + std::to_string(B) + " " + std::to_string(X) + "," + std::to_string(Y));
  };
  View.OnClick = [&](TCustomControl&) { Fired.push_back("click"); };
  // Only the address matters: it serves as the identity of the drag source, and the handler adds "
  // source" when the same pointer comes back.
  int Dropped = 0;
  View.OnDragDrop = [&](TCustomMarrowView&, void* Obj, int32_t X, int32_t Y) {
    Fired.push_back("drop " + std::to_string(X) + "," + std::to_string(Y) + (Obj == &Dropped ? " source" : ""));
  };
  View.OnEndDrag = [&](TCustomMarrowView&, void*, int32_t X, int32_t Y) {
    Fired.push_back("enddrag " + std::to_string(X) + "," + std::to_string(Y));
  };

  // Hands the record over to the queue. The result is expected to be true for the ignored kinds
  // too, so it tells that the record was accepted, not that an event will follow.
  auto Post = [&](std::unique_ptr<TControlMessage> Record) {
    EXPECT_TRUE(mvx::PostToRootViewer(View.MVData(), std::move(Record)));
  };
  auto Dbl = std::make_unique<TMVDblClickMessageData>();
  Dbl->ClickedWord = "word";
  Dbl->Style = 3;
  Post(std::move(Dbl));
  auto Jump = std::make_unique<TMVJumpMessageData>();
  Jump->id = 7;
  Post(std::move(Jump));
  auto Up = std::make_unique<TMVMouseUpDownMessageData>(mvmkMouseUp);
  Up->Button = mbRightButton;
  Up->ItemNo = 4;
  Up->X = 11;
  Up->Y = 12;
  Post(std::move(Up));
  // Button is left unset here, and the expected text "down 0 1,2" shows that it starts as 0.
  auto Down = std::make_unique<TMVMouseUpDownMessageData>(mvmkMouseDown);
  Down->X = 1;
  Down->Y = 2;
  Post(std::move(Down));
  Post(std::make_unique<TMVClickMessageData>());
  // Kinds 5, 6 and 9 are ignored, and so is a record whose class does not fit its kind.
  for (uint8_t Kind : {5, 6, 9})
    Post(std::make_unique<TMVMessageData>(Kind));
  // A mouse record carries no jump id. Going by the kind alone would treat it as a jump record and
  // read a field that it does not have, so the class has to be checked as well.
  Post(std::make_unique<TMVMouseUpDownMessageData>(mvmkJump));
  auto Drop = std::make_unique<TMVDNDMessageData>(mvmkDragDrop);
  Drop->X = 30;
  Drop->Y = 40;
  Drop->Obj = &Dropped;
  Post(std::move(Drop));
  auto End = std::make_unique<TMVDNDMessageData>(mvmkEndDrag);
  End->X = 5;
  End->Y = 6;
  Post(std::move(End));

  EXPECT_TRUE(Fired.empty());  // nothing before the queue is pumped
  // One pump delivers all that waits. Eleven records were posted and seven events are expected, in
  // the order of posting; the other four leave no trace.
  Host->ProcessMessages();
  const std::vector<std::string> Expected = {"dblclick word 3", "jump 7", "up 1 4 11,12", "down 0 1,2",
                                             "click", "drop 30,40 source", "enddrag 5,6"};
  EXPECT_EQ(Fired, Expected);
}

TEST_F(ViewerFixture, RecordsForAViewerThatHasGoneAreDropped) {
  auto Gone = std::make_unique<TMarrowView>();
  THeadlessHost GoneHost(*Gone, 100, 100);
  // Taken while the viewer lives and used after it has gone. The target must therefore find out by
  // itself that the viewer no longer exists, and answer false instead of reaching for it.
  const TPostTarget Target = Gone->PostTarget();
  bool Fired = false;
  Gone->OnJump = [&](TCustomMarrowView&, int32_t) { Fired = true; };
  // One waits in the queue when the viewer goes; another arrives afterwards.
  EXPECT_TRUE(mvx::PostToRootViewer(Gone->MVData(), std::make_unique<TMVJumpMessageData>()));
  // The viewer goes before its host, with one record still queued. The pump below has to drop that
  // record without touching the destroyed viewer.
  Gone.reset();
  EXPECT_FALSE(Target.Post(std::make_unique<TMVJumpMessageData>()));
  GoneHost.ProcessMessages();
  EXPECT_FALSE(Fired);
}

// --- The live-spelling hand-back ---

TEST_F(ViewerFixture, TheSpellingThreadNeverSeesAHalfWrittenRecheckPosition) {
  // Both counters are shared with the reader thread, hence atomic. Done has to be set before the
  // join, or the reader's loop would not end.
  std::atomic<bool> Done{false};
  std::atomic<int32_t> Torn{0};
  std::thread Reader([&] {
    while (!Done) {
      const auto State = View.LiveSpellingState();
      // The writer below stores the same number in both fields, so two different numbers can only
      // come from a state copied halfway through a write. States without data, as before the first
      // hand-back, are not counted.
      if (State.RecheckItemNo != State.RecheckOffs && State.RecheckData != nullptr)
        ++Torn;
    }
  });
  for (int32_t I = 0; I < 20000; ++I)
    View.LiveSpellingSetBack(View.MVData(), I, I);
  Done = true;
  Reader.join();
  EXPECT_EQ(Torn, 0);
  // With the reader joined, the last write must stand: the loop ends at 19999.
  const auto State = View.LiveSpellingState();
  EXPECT_EQ(State.RecheckData, &View.MVData());
  EXPECT_EQ(State.RecheckItemNo, 19999);
  // Forgetting the data clears the pointer to it and sets CellRemoved, so the spelling side can
  // tell that its position is gone from there having been none.
  View.LiveSpellingForgetMVData(View.MVData());
  EXPECT_TRUE(View.LiveSpellingState().CellRemoved);
  EXPECT_EQ(View.LiveSpellingState().RecheckData, nullptr);
}

// --- Window-text and selection messages ---

struct WindowTextFixture : ViewerFixture {
  // The linear positions must be installed before the first window-text message. The size of 12 is
  // the 11 characters of the text and its terminator, and the result 1 means that the text was
  // taken.
  WindowTextFixture() {
    InstallLinearText();
    EXPECT_EQ(View.WMSetText("Hello world", 12), 1);
  }
};

TEST_F(WindowTextFixture, SetTextReplacesTheDocumentAndGetTextIsBoundByTheBuffer) {
  EXPECT_EQ(View.GetItemCount(), 1);
  EXPECT_EQ(View.WMGetTextLength(), 11);
  char Buffer[8];
  // The filler makes bytes that were not written visible in the comparison below.
  std::memset(Buffer, '#', sizeof Buffer);
  // The size counts the terminator: 5 bytes hold "Hell" and a zero, and the result 4 leaves the
  // zero out. The sixth byte must still be the filler.
  EXPECT_EQ(View.WMGetText(Buffer, 5), 4);
  EXPECT_EQ(std::string(Buffer, 6), std::string("Hell\0#", 6));
  EXPECT_EQ(View.WMGetText(Buffer, 0), 0);
  // The size given bounds the text read; the document is kept with no size or no text.
  const char Unterminated[3] = {'a', 'b', 'c'};
  EXPECT_EQ(View.WMSetText(Unterminated, 3), 1);
  EXPECT_EQ(View.WMGetText(Buffer, 8), 3);
  EXPECT_STREQ(Buffer, "abc");
  // A refused text answers 0, and the length of 3 read afterwards shows that "abc" is still there.
  EXPECT_EQ(View.WMSetText("other", 0), 0);
  EXPECT_EQ(View.WMSetText(nullptr, 5), 0);
  EXPECT_EQ(View.WMGetText(Buffer, 8), 3);
  // Without bit 11 of the flags the viewer leaves the messages to the default handling.
  View.SetViewerFlags(View.ViewerFlags() & ~mvflAnswersWindowText);
  // -1 stands for a message left unanswered, which differs from 0, the answer for an empty result
  // or a refused text.
  EXPECT_EQ(View.WMGetText(Buffer, 8), -1);
  EXPECT_EQ(View.WMSetText("x", 2), -1);
  EXPECT_EQ(View.WMGetTextLength(), -1);
}

TEST_F(WindowTextFixture, GetTextRangeIsBoundByTheDocumentAndTheBuffer) {
  struct Case {
    int32_t First, Last, BufferSize;
    int32_t Result;
    const char* Text;
  };
  // A Last of -1 means the end of the document, and bounds outside it are cut to it: -3..2 gives
  // "He". A reversed range such as 5..2 is empty and is not swapped. The buffer size includes the
  // terminator, so 4 bytes hold "Hel" and 1 byte holds only the zero.
  const Case Cases[] = {
      {0, 5, 32, 5, "Hello"},  {6, -1, 32, 5, "world"}, {6, 1000, 32, 5, "world"}, {-3, 2, 32, 2, "He"},
      {20, 30, 32, 0, ""},     {5, 2, 32, 0, ""},       {0, -1, 4, 3, "Hel"},      {0, 5, 1, 0, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.First) + ".." + std::to_string(C.Last) + " in " + std::to_string(C.BufferSize));
    // One byte more than the size passed to the call, as a guard that must keep its filler.
    std::vector<char> Buffer(size_t(C.BufferSize) + 1, '#');
    EXPECT_EQ(View.EMGetTextRange(C.First, C.Last, Buffer.data(), C.BufferSize), C.Result);
    EXPECT_STREQ(Buffer.data(), C.Text);
    EXPECT_EQ(Buffer.back(), '#');  // nothing written past the buffer
  }
  EXPECT_EQ(View.EMGetTextRange(0, 5, nullptr, 10), 0);
}

TEST_F(WindowTextFixture, SetSelSelectsAllOrNothing) {
  int32_t Start = -1, End = -1;
  // An end of -1 reaches to the end of the text, so 0 and -1 select all 11 characters.
  View.EMSetSel(0, -1);
  View.EMGetSel(Start, End);
  EXPECT_EQ(Start, 0);
  EXPECT_EQ(End, 11);
  // Reversed bounds are accepted here, and the selection is reported in ascending order, as 2 and
  // 8.
  View.EMSetSel(8, 2);
  View.EMGetSel(Start, End);
  EXPECT_EQ(Start, 2);
  EXPECT_EQ(End, 8);
  // A start of -1 removes the selection whatever the end is.
  View.EMSetSel(-1, 4);
  EXPECT_FALSE(View.SelectionExists());
}

// Saving only the selection writes what is selected, not the document; nothing selected writes
// nothing.
TEST_F(WindowTextFixture, SavingTheSelectionWritesOnlyTheSelectedText) {
  // Positions 6 to 11 of "Hello world" cover "world".
  View.EMSetSel(6, 11);
  TMemoryStream Stream;
  ASSERT_TRUE(View.SaveMVFToStream(Stream, true));
  TMarrowView Target;
  Target.SetStyle(View.Style());
  Stream.SetPosition(0);
  ASSERT_TRUE(Target.LoadMVFFromStream(Stream));
  ASSERT_EQ(Target.GetItemCount(), 1);
  EXPECT_EQ(Target.GetItemText(0), "world");

  View.EMSetSel(-1, 0);
  TMemoryStream Nothing;
  // An empty selection counts as a successful save, so a caller learns only from the stream's size
  // that there is nothing to read back.
  EXPECT_TRUE(View.SaveMVFToStream(Nothing, true));
  EXPECT_EQ(Nothing.Size(), 0);
}

// --- Properties in the component stream ---

std::string ObjectText(TComponent& Component) {
  TMemoryStream Stream;
  mvx::WriteComponent(Stream, Component);
  return mvx::ObjectBinaryToText(std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size())));
}

TEST(ViewerProperties, StreamWithTheirDeclaredDefaults) {
  TMarrowView Default;
  // These values are the contract with stored forms: a property equal to its default is left out
  // of the stream, so changing a default would change what existing streams mean when read.
  EXPECT_EQ(Default.ViewerFlags(), 0x0D03);
  EXPECT_EQ(Default.Options().ToBits(), 326949u);
  EXPECT_EQ(Default.MVFOptions().ToBits(), 49219u);
  EXPECT_EQ(Default.RTFOptions().ToBits(), 14u);
  EXPECT_EQ(Default.Delimiters().size(), 28u);
  EXPECT_EQ(Default.NoteText(), "?");
  // Only the component's header: every property holds its default.
  EXPECT_EQ(ObjectText(Default).find('='), std::string::npos) << ObjectText(Default);

  TMarrowView Changed;
  Changed.SetLeftMargin(12);
  Changed.SetAllowSelection(false);
  Changed.SetVAlign(tlBottom);
  Changed.SetColor(clRed);
  // Zero is a real setting here and not the default, so it has to be written; otherwise the reader
  // would fall back to its own step.
  Changed.SetWheelStep(0);
  Changed.SetBorderStyle(bsNone);
  Changed.SetAnimationMode(mvaniOnFormat);
  Changed.SetDelimiters(" .");
  const std::string Text = ObjectText(Changed);
  for (const char* Name : {"LeftMargin", "Options", "VAlign", "Color", "WheelStep", "BorderStyle",
                           "AnimationMode", "Delimiters"})
    EXPECT_NE(Text.find(std::string(Name) + " ="), std::string::npos) << Name << " in\n" << Text;
  EXPECT_EQ(Text.find("TopMargin"), std::string::npos);

  TMemoryStream Stream;
  mvx::WriteComponent(Stream, Changed);
  Stream.SetPosition(0);
  TMarrowView Read;
  mvx::ReadComponent(Stream, Read);
  EXPECT_EQ(Read.LeftMargin(), 12);
  // The margin was left out of the stream, so this 5 is the reading viewer's own default.
  EXPECT_EQ(Read.TopMargin(), 5);
  EXPECT_FALSE(Read.AllowSelection());
  // AllowSelection is the lowest bit of the options: 326949 without it is 326948. That is why the
  // change shows up in the stream under Options.
  EXPECT_EQ(Read.Options().ToBits(), 326948u);
  EXPECT_EQ(Read.VAlign(), tlBottom);
  EXPECT_EQ(Read.Color(), clRed);
  EXPECT_EQ(Read.WheelStep(), 0);
  EXPECT_EQ(Read.BorderStyle(), bsNone);
  EXPECT_EQ(Read.AnimationMode(), mvaniOnFormat);
  EXPECT_EQ(Read.Delimiters(), " .");

  // Delimiters set back to the default are not stored.
  Changed.SetDelimiters(TCustomMarrowView::DefaultDelimiters());
  EXPECT_EQ(ObjectText(Changed).find("Delimiters"), std::string::npos);
}

// --- Loading through the viewer's wrappers ---

// A document read by the model's readers, with the viewer's native-format options.
class TReferenceData : public TMVFixedAreaFormattedData {
public:
  using TMVFixedAreaFormattedData::TMVFixedAreaFormattedData;
  // The readers ask the data for its options, so this override is what lets the model load under
  // the same options as the viewer.
  TMVFOptions GetMVFOptions() const override { return Options; }
  TMVFOptions Options;
};

// Saves the data with no colour, layout or background, so the bytes of two documents can be
// compared without the settings of the window that shows one of them.
std::string NativeBytes(TCustomMVData& Data) {
  TMemoryStream Stream;
  EXPECT_TRUE(mvx::SaveMVFToStream(Data, Stream, false, clNone, nullptr, nullptr));
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

TEST(ViewerLoading, GivesTheDocumentTheModelsReadersGive) {
  enum TKind { Native, Text, Unicode };
  const std::pair<const char*, TKind> Files[] = {
      {"native/welcome.mvd", Native}, {"native/lists.mvd", Native}, {"native/items.mvd", Native},
      {"native/utf16.mvd", Native},   {"native/lines.txt", Text},   {"native/utf16.txt", Unicode},
  };
  for (const auto& [File, Kind] : Files) {
    SCOPED_TRACE(File);
    const std::string Path = mvx::test::DataPath(File);
    TMVStyle ViewSheet;
    TMarrowView View;
    View.SetStyle(&ViewSheet);
    // Each side has its own sheet, so that neither load can affect the other through shared
    // styles.
    TMVStyle ModelSheet;
    TReferenceData Model(&ModelSheet, nullptr);
    Model.Options = View.MVFOptions();
    switch (Kind) {
    case Native: {
      ASSERT_TRUE(View.LoadMVF(Path));
      // The model's reader hands colour, layout and background back to its caller, while the
      // viewer's wrapper applies what it reads to itself. The colour is compared to check that
      // step.
      TColor Color = clNone;
      TMVLayoutInfo Layout;
      TMVBackground Background(true);
      ASSERT_TRUE(mvx::LoadMVFFromFile(Model, Path, Color, &Layout, &Background));
      EXPECT_EQ(View.Color(), Color);
      break;
    }
    case Text:
      ASSERT_TRUE(View.LoadText(Path, 0, 0, false));
      ASSERT_TRUE(mvx::LoadTextFromFile(Model, Path, 0, 0, false));
      break;
    case Unicode:
      ASSERT_TRUE(View.LoadTextW(Path, 0, 0, false));
      ASSERT_TRUE(mvx::LoadUnicodeTextFromFile(Model, Path, 0, 0, false));
      break;
    }
    // Two empty documents would compare equal, so this makes sure that something was loaded at
    // all.
    EXPECT_GT(View.GetItemCount(), 0);
    EXPECT_EQ(View.GetItemCount(), Model.GetItemCount());
    EXPECT_EQ(NativeBytes(View.MVData()), NativeBytes(Model));
  }
  TMarrowView View;
  EXPECT_FALSE(View.LoadMVF(mvx::test::DataPath("native/no-such-file.mvd")));
}

TEST(ViewerPainting, WithoutAStyleSheetTheWindowSaysSo) {
  TMarrowView View;
  View.SetName("Viewer1");
  View.AddTextNoTag("never laid out", 0, 0);
  THeadlessHost Host(View, 300, 100);
  View.Format();
  // Without a sheet, Format produces no draw items, so the document's own text cannot account for
  // the dark pixels counted below.
  EXPECT_TRUE(View.MVData().DrawItems.Empty());
  View.Invalidate();
  Host.Update();
  int32_t Dark = 0;
  // Counts the pixels darker than middle grey. A lower bound is enough to tell text from an empty
  // window and does not depend on the exact glyphs.
  for (int Y = 0; Y < Host.Image().height(); ++Y)
    for (int X = 0; X < Host.Image().width(); ++X)
      Dark += qGray(Host.Image().pixel(X, Y)) < 128;
  EXPECT_GT(Dark, 50);  // the message text
}

TEST(ViewerLoading, ALayoutBlockAndColourComeBackWithoutFormatting) {
  TMVStyle Sheet;
  PrepareSheet(Sheet);
  // Turns on both the saving and the loading options, so the same set-up serves the writing and
  // the reading viewer.
  auto WithLayout = [](TMarrowView& View) {
    View.SetMVFOptions(View.MVFOptions().Include(mvfoSaveLayout).Include(mvfoLoadLayout).Include(mvfoSaveBack)
                           .Include(mvfoLoadBack));
  };
  TMarrowView Source;
  Source.SetStyle(&Sheet);
  WithLayout(Source);
  Source.AddTextNoTag("laid out", 0, 0);
  Source.SetLeftMargin(20);
  Source.SetMaxTextWidth(400);
  Source.SetBiDiMode(mvbdRightToLeft);
  Source.SetColor(clRed);
  TMemoryStream Stream;
  ASSERT_TRUE(Source.SaveMVFToStream(Stream, false));

  TMarrowView Target;
  Target.SetStyle(&Sheet);
  WithLayout(Target);
  // The window has to exist before the load, because the change of BiDiMode is meant to meet a
  // window that it must recreate.
  THeadlessHost Host(Target, 300, 100);
  Stream.SetPosition(0);
  ASSERT_TRUE(Target.LoadMVFFromStream(Stream));
  EXPECT_EQ(Target.LeftMargin(), 20);
  EXPECT_EQ(Target.MaxTextWidth(), 400);
  EXPECT_EQ(Target.BiDiMode(), mvbdRightToLeft);
  EXPECT_EQ(Target.Color(), clRed);
  // The BiDiMode change recreated the window without laying the document out: the caller does.
  EXPECT_TRUE(Target.MVData().DrawItems.Empty());
  // Loading has set the margins, direction and colour but made no draw items; they appear only
  // with this call.
  Target.Format();
  EXPECT_FALSE(Target.MVData().DrawItems.Empty());
}

// The viewer's document property lines and page setup travel in its native files and come back
// into the viewer that reads them; a viewer without a page setup writes none and reads none.
TEST(ViewerLoading, PropertyLinesAndPageSetupComeBackFromANativeFile) {
  TMVStyle Sheet;
  PrepareSheet(Sheet);
  auto WithExtras = [](TMarrowView& View) {
    View.SetMVFOptions(View.MVFOptions().Include(mvfoSaveDocProperties).Include(mvfoLoadDocProperties));
  };
  TMarrowView Source;
  Source.SetStyle(&Sheet);
  WithExtras(Source);
  Source.AddTextNoTag("text", 0, 0);
  Source.DocProperties().Add("HeaderText=On top");
  Source.DocProperties().Add("Subject=Lines");
  TMemoryStream Bare;
  // Saved after the property lines were added but before the page setup is first touched, so this
  // stream has the lines and no page setup.
  ASSERT_TRUE(Source.SaveMVFToStream(Bare, false));
  Source.DocParameters()->LeftMargin = 3;
  Source.DocParameters()->Orientation = poLandscape;
  TMemoryStream Stream;
  ASSERT_TRUE(Source.SaveMVFToStream(Stream, false));

  TMarrowView Target;
  Target.SetStyle(&Sheet);
  WithExtras(Target);
  Stream.SetPosition(0);
  ASSERT_TRUE(Target.LoadMVFFromStream(Stream));
  ASSERT_EQ(Target.DocProperties().Count(), 2);
  EXPECT_EQ(Target.DocProperties().Strings(0), "HeaderText=On top");
  EXPECT_EQ(Target.DocProperties().Strings(1), "Subject=Lines");
  // Asked before DocParameters is called, since calling that on a viewer without a page setup
  // would give it one and hide a failed load.
  ASSERT_TRUE(Target.HasDocParameters());
  EXPECT_EQ(Target.DocParameters()->LeftMargin, 3);
  EXPECT_EQ(Target.DocParameters()->Orientation, poLandscape);

  TMarrowView Plain;
  Plain.SetStyle(&Sheet);
  WithExtras(Plain);
  Bare.SetPosition(0);
  ASSERT_TRUE(Plain.LoadMVFFromStream(Bare));
  EXPECT_FALSE(Plain.HasDocParameters());
  // The two lines arrive even without a page setup, so the two parts are read independently.
  EXPECT_EQ(Plain.DocProperties().Count(), 2);
}

// --- Answers of the viewer data ---

TEST_F(ViewerFixture, TheScrollUnitKeepsTheRangeWithin32000Units) {
  TMarrowViewMVData& Data = View.MVData();
  // The height is set directly, without a real document, so the step can be checked for sizes that
  // would be slow to lay out.
  Data.DocumentHeight = 400000;
  Data.AdjustVSmallStep();
  // 400000 / 12 is 33333 units, while 400000 / 13 is 30769, so 13 is the smallest step that fits.
  EXPECT_EQ(View.VSmallStep(), 13);  // 400000 div 12 would still exceed 32000
  Data.DocumentHeight = 300000;
  Data.AdjustVSmallStep();
  // The step also comes down again when the document shrinks: 300000 / 10 is 30000 units.
  EXPECT_EQ(View.VSmallStep(), 10);
  Data.DocumentHeight = 40000;
  View.SetVSmallStep(0);
  // A step of 1 would make 40000 units, above the limit, and 0 cannot divide the height. Neither
  // is taken over, and the step stays at 10.
  View.SetVSmallStep(1);
  EXPECT_EQ(View.VSmallStep(), 10);
}

TEST_F(ViewerFixture, ColourAndVerticalPlacementComeFromTheViewer) {
  TMarrowViewMVData& Data = View.MVData();
  Sheet.SetColor(clYellow);
  EXPECT_EQ(Data.GetColor(), clYellow);  // clNone: the style sheet's
  View.SetColor(clRed);
  EXPECT_EQ(Data.GetColor(), clRed);
  Data.DocumentHeight = 50;
  // The window is 200 pixels high and the document 50, which leaves 150: none of it above at the
  // top, half (75) when centred, all of it at the bottom.
  const std::pair<TTextLayout, int32_t> Placements[] = {{tlTop, 0}, {tlCenter, 75}, {tlBottom, 150}};
  for (const auto& [Layout, Offset] : Placements) {
    View.SetVAlign(Layout);
    EXPECT_EQ(Data.GetVertOffset(), Offset);
  }
  Data.DocumentHeight = 1000;  // taller than the window
  // The placement is still tlBottom from the loop, and 200 - 1000 would be -800. The offset stops
  // at 0, so the start of a tall document stays reachable.
  EXPECT_EQ(Data.GetVertOffset(), 0);
}

}  // namespace
