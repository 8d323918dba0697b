// Document operations of the viewer without a display: find options and search, the standard
// copy and select-all actions, the tab order around embedded controls, and soft page breaks
// taken from a print layout.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "engine/layout/PrintComponent.h"
#include "engine/model/ControlItem.h"
#include "engine/model/Normalize.h"
#include "engine/tables/TableItem.h"
#include "platform/pictures/Bitmap.h"
#include "platform/controls/Actions.h"
#include "platform/controls/HeadlessHost.h"
#include "platform/printing/Printer.h"
#include "tests/support/TestControl.h"

namespace {

using namespace mvx::viewertest;

struct ViewerOperationsFixture : testing::Test, TViewerOnSheet {};

TEST(ViewerFindOptions, OnlyMatchCaseDownAndWholeWordCount) {
  constexpr auto Bit = [](TFindOption O) { return uint16_t(1u << O); };
  const struct {
    uint16_t Find;
    uint8_t Search;
  } Cases[] = {
      {0, 0},
      {Bit(frMatchCase), mvseMatchCase},
      {Bit(frDown), mvseDown},
      {Bit(frWholeWord), mvseWholeWord},
      {uint16_t(Bit(frMatchCase) | Bit(frDown) | Bit(frWholeWord)), uint8_t(mvseMatchCase | mvseDown | mvseWholeWord)},
      {uint16_t(Bit(frFindNext) | Bit(frReplace) | Bit(frReplaceAll) | Bit(frHideMatchCase) | Bit(frShowHelp)), 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Find);
    EXPECT_EQ(TCustomMarrowView::FindOptionsToSearchOptions(C.Find), C.Search);
  }
}

TEST_F(ViewerOperationsFixture, SearchSelectsTheNextOccurrenceWithTheOptionsGiven) {
  View.AddTextNoTag("The cat and the Category", 0, 0);
  View.Format();
  EXPECT_TRUE(View.SearchText("cat", mvseDown));
  EXPECT_EQ(View.GetSelText(), "cat");
  EXPECT_TRUE(View.SearchText("Cat", mvseDown | mvseMatchCase));
  EXPECT_EQ(View.GetSelText(), "Cat");
  View.Deselect();
  EXPECT_FALSE(View.SearchText("categ", mvseDown | mvseWholeWord));
  EXPECT_FALSE(View.SelectionExists());
}

TEST_F(ViewerOperationsFixture, CopyAndSelectAllAreEnabledByTheSelectionAndTheDocument) {
  struct Case {
    const char* Name;
    const char* Text;  // null: no item
    bool Select;
    bool Focused;
    bool Taken;  // the viewer answers the update
    bool CopyEnabled, SelectAllEnabled;
  };
  const Case Cases[] = {
      {"no items", nullptr, false, true, true, false, false},
      {"one empty text item", "", false, true, true, false, false},
      {"text", "some text", false, true, true, false, true},
      {"text selected", "some text", true, true, true, true, true},
      {"not focused", "some text", true, false, false, true, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    View.Clear();
    if (C.Text != nullptr)
      View.AddTextNoTag(C.Text, 0, 0);
    View.Format();
    if (C.Select)
      View.SelectAll();
    if (C.Focused)
      Host->SetFocus();
    else
      Host->KillFocus();
    TEditCopy Copy;
    TEditSelectAll SelectAll;
    EXPECT_EQ(View.UpdateAction(Copy), C.Taken);
    EXPECT_EQ(View.UpdateAction(SelectAll), C.Taken);
    if (!C.Taken)
      continue;
    EXPECT_EQ(Copy.Enabled, C.CopyEnabled);
    EXPECT_EQ(SelectAll.Enabled, C.SelectAllEnabled);
  }
  View.Deselect();
  TEditSelectAll SelectAll;
  EXPECT_TRUE(View.ExecuteAction(SelectAll));
  EXPECT_EQ(View.GetSelText(), "some text");
  TBasicAction Other;
  EXPECT_FALSE(View.ExecuteAction(Other));
}

// Tab passes through the viewer's items between the controls embedded in it.
TEST_F(ViewerOperationsFixture, TheViewerComesBackInTheTabOrderAroundItsControls) {
  TCustomControl Form, First, Second;
  View.SetParent(&Form);
  First.SetParent(&View);
  Second.SetParent(&View);
  for (const TMVTabNavigationType Navigation : {mvtnTab, mvtnNone}) {
    SCOPED_TRACE(Navigation);
    View.SetTabNavigation(Navigation);
    std::vector<TCustomControl*> List;
    Form.GetTabOrderList(List);
    const std::vector<TCustomControl*> Expected =
        Navigation == mvtnNone ? std::vector<TCustomControl*>{&View, &First, &Second}
                               : std::vector<TCustomControl*>{&View, &First, &View, &Second, &View};
    EXPECT_EQ(List, Expected);
  }
  First.SetParent(nullptr);
  Second.SetParent(nullptr);
  View.SetParent(nullptr);
}

TEST_F(ViewerOperationsFixture, SoftPageBreaksComeFromAPrintLayoutOfTheDocument) {
  for (int32_t I = 1; I <= 90; ++I)
    View.AddTextNoTag("Line " + std::to_string(I), 0, 0);
  View.Format();
  TMVFakePrinter Printer(96, 96, 400, 600, 10, 20);
  TMVPrint Print(Printer);
  Print.AssignSource(View.MVData());
  EXPECT_FALSE(View.AssignSoftPageBreaks(Print));  // not laid out yet
  EXPECT_EQ(View.MVData().GetSoftPageBreaks(), nullptr);
  Print.FormatPages();
  ASSERT_GT(Print.GetPagesCount(), 1);
  ASSERT_TRUE(View.AssignSoftPageBreaks(Print));
  ASSERT_NE(View.MVData().GetSoftPageBreaks(), nullptr);
  EXPECT_EQ(View.MVData().GetSoftPageBreaks()->Count(), Print.GetPagesCount() - 1);
  View.ClearSoftPageBreaks();
  EXPECT_EQ(View.MVData().GetSoftPageBreaks(), nullptr);
}

// With item hints on, the item under the pointer gives the viewer's hint (as OnItemHint makes
// it), shown once when it changes and taken away over an item without one.
TEST_F(ViewerOperationsFixture, TheHintOfTheItemUnderThePointerShowsAtThePointer) {
  TMVOptions Options = View.Options();
  Options.Include(mvoShowItemHints);
  View.SetOptions(Options);
  View.AddTextNoTag("plain ", 0, 0);
  View.AddTextNoTag("hinted", 0, -1);
  View.AddTextNoTag(" asked", 0, -1);
  View.Format();
  TMarrowViewMVData& Data = View.MVData();
  Data.GetItem(1)->Hint = "the hint";
  View.OnItemHint = [](TCustomMarrowView&, TCustomMVData&, int32_t ItemNo, std::string& Hint) {
    if (ItemNo == 2)
      Hint = "made by the event";
  };
  auto MoveOver = [&](int32_t ItemNo) {
    const TMVDrawLineInfo& D = *Data.DrawItems[Data.FindItemFirstDrawItem(ItemNo)];
    const TPoint At{D.Left + 2, D.Top + 2};
    Host->SetCursorPos(At);
    View.MouseMove(0, At.X, At.Y);
    return At;
  };
  const TPoint At = MoveOver(1);
  EXPECT_EQ(Host->HintShown(), "the hint");
  EXPECT_EQ(View.Hint(), "the hint");
  EXPECT_EQ(Host->HintAt().X, At.X);
  EXPECT_EQ(Host->HintAt().Y, At.Y);
  MoveOver(1);  // the same hint is not shown again
  EXPECT_EQ(Host->HintsShown(), 1);
  MoveOver(2);
  EXPECT_EQ(Host->HintShown(), "made by the event");
  MoveOver(0);
  EXPECT_EQ(Host->HintShown(), "");
  EXPECT_EQ(View.Hint(), "");
  EXPECT_EQ(Host->HintsShown(), 2);
}

TEST_F(ViewerOperationsFixture, ItemsAndControlsReportWhatHappensToThem) {
  struct TAction {
    TMVItemAction Action;
    std::string Text;
    bool operator==(const TAction&) const = default;
  };
  std::vector<TAction> ItemActions;
  View.OnItemAction = [&](TCustomMarrowView& Sender, TMVItemAction Action, TCustomMVItemInfo*, std::string& Text,
                          TCustomMVData* MVData) {
    EXPECT_EQ(&Sender, &View);
    EXPECT_EQ(MVData, &View.MVData());
    ItemActions.push_back({Action, Text});
  };
  std::vector<std::pair<TMVControlAction, IMVControl*>> ControlActions;
  View.OnControlAction = [&](TCustomMarrowView&, TMVControlAction Action, int32_t,
                             std::unique_ptr<IMVControl>& Control) {
    ControlActions.emplace_back(Action, Control.get());
  };
  View.AddTextNoTag("words", 0, 0);
  auto Owned = std::make_unique<mvx::test::TTestControl>(20, 10);
  IMVControl* Control = Owned.get();
  View.AddItem("", std::make_unique<TMVControlItemInfo>(&View.MVData(), std::move(Owned), mvvaBaseline));
  ASSERT_GE(ItemActions.size(), 2u);
  EXPECT_EQ(ItemActions.back().Action, mviaInserted);
  ItemActions.clear();
  View.Clear();
  const std::vector<TAction> Destroyed{{mviaDestroying, "words"}, {mviaDestroying, ""}};
  EXPECT_EQ(ItemActions, Destroyed);
  ASSERT_EQ(ControlActions.size(), 1u);
  EXPECT_EQ(ControlActions[0].first, mvcaDestroy);
  EXPECT_EQ(ControlActions[0].second, Control);
}

// What OnItemAction makes of the text going into the document is what the document holds: the
// text of an inserted item, and the text an item's text becomes (neighbours joined into it).
TEST_F(ViewerOperationsFixture, TheTextOnItemActionMakesIsTheTextStored) {
  View.AddTextNoTag("ab", 0, 0);
  View.AddTextNoTag("cd", 0, -1);
  std::vector<TMVItemAction> Actions;
  View.OnItemAction = [&](TCustomMarrowView&, TMVItemAction Action, TCustomMVItemInfo*, std::string& Text,
                          TCustomMVData*) {
    Actions.push_back(Action);
    for (char& C : Text)
      C = char(std::toupper(static_cast<unsigned char>(C)));
  };
  View.AddTextNoTag("ef", 0, -1);
  ASSERT_EQ(View.GetItemCount(), 3);
  EXPECT_EQ(View.MVData().GetItemTextRaw(0), "ab");
  EXPECT_EQ(View.MVData().GetItemTextRaw(2), "EF");
  Actions.clear();
  NormalizeDocumentData(View.MVData());
  ASSERT_EQ(View.GetItemCount(), 1);
  EXPECT_EQ(View.MVData().GetItemTextRaw(0), "ABCDEF");
  EXPECT_EQ(Actions, (std::vector<TMVItemAction>{mviaTextModifying, mviaTextModifying}));
  View.OnItemAction = nullptr;
}

// OnControlAction gets the item's own control: a control put in its place is the item's from
// then on, and one the handler takes is not freed with the item. While the event runs, the
// style sheet's CurrentMVData names the document holding the item, a table cell too.
TEST_F(ViewerOperationsFixture, OnControlActionNamesTheDocumentAndMayReplaceOrTakeTheControl) {
  auto OwnedTable = std::make_unique<TMVTableItemInfo>(1, 1, &View.MVData());
  TMVTableItemInfo& Table = *OwnedTable;
  View.MVData().AddItem("", std::move(OwnedTable));
  TCustomMVData& Cell = *Table.GetCell(0, 0);
  for (TCustomMVData* Holder : {static_cast<TCustomMVData*>(&View.MVData()), &Cell}) {
    SCOPED_TRACE(Holder == &Cell ? "cell" : "viewer's document");
    Holder->AddItem("", std::make_unique<TMVControlItemInfo>(
                            Holder, std::make_unique<mvx::test::TTestControl>(20, 10), mvvaBaseline));
    const int32_t ItemNo = Holder->GetItemCount() - 1;
    auto* Item = dynamic_cast<TMVControlItemInfo*>(Holder->GetItem(ItemNo));
    ASSERT_NE(Item, nullptr);
    std::unique_ptr<IMVControl> Replacement = std::make_unique<mvx::test::TTestControl>(30, 10);
    IMVControl* const Second = Replacement.get();
    std::unique_ptr<IMVControl> Taken;
    std::vector<const void*> Named;
    View.OnControlAction = [&](TCustomMarrowView&, TMVControlAction Action, int32_t,
                               std::unique_ptr<IMVControl>& Control) {
      Named.push_back(Sheet.CurrentMVData);
      if (Action == mvcaAfterMVFLoad)
        Control = std::move(Replacement);
      else if (Action == mvcaDestroy)
        Taken = std::move(Control);
    };
    Sheet.CurrentMVData = nullptr;
    Holder->DoControlAction(mvcaAfterMVFLoad, Item, ItemNo);
    EXPECT_EQ(Item->Control.get(), Second);
    Sheet.CurrentMVData = nullptr;
    Holder->DeleteItems(ItemNo, 1);
    EXPECT_EQ(Taken.get(), Second);
    EXPECT_EQ(Named, (std::vector<const void*>{Holder, Holder}));
  }
  View.OnControlAction = nullptr;
}

// A picture exported for HTML: the event names its place and keeps the file from being written.
TEST_F(ViewerOperationsFixture, AnExportedPictureIsPlacedByTheEvent) {
  View.OnSaveImage2 = [](TCustomMarrowView&, TGraphic&, int32_t, const std::string& Path, const std::string& Prefix,
                         int32_t& ImageSaveNo, std::string& Location, bool& DoDefault) {
    Location = Path + Prefix + std::to_string(++ImageSaveNo) + ".png";
    DoDefault = false;
  };
  TBitmap Picture(4, 4);
  int32_t Number = 6;
  const std::string Location =
      View.MVData().DoSaveImage2(Picture, 0, "/nonexistent/", "img", Number, clWhite);
  EXPECT_EQ(Location, "/nonexistent/img7.png");
  EXPECT_EQ(Number, 7);
}

// The focus a form's Tab gives the viewer lands on its first focusable item (Shift+Tab: the
// last); a click or the program leaves the items alone; past the last item the form's next
// control is asked.
TEST_F(ViewerOperationsFixture, TheWayTheFocusCameDecidesTheFocusedItem) {
  View.AddTextNoTag("plain ", 0, 0);
  View.AddTextNoTag("one", JumpStyle, -1);
  View.AddTextNoTag(" and ", 0, -1);
  View.AddTextNoTag("two", JumpStyle, -1);
  View.Format();
  const struct {
    TFocusReason Reason;
    int32_t Focused;
  } Cases[] = {{frTab, 1}, {frBacktab, 3}, {frMouse, -1}, {frOther, -1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Reason);
    Host->KillFocus();
    View.Deselect();
    Host->FocusBy(C.Reason);
    EXPECT_EQ(View.MVData().FocusedItemNo, C.Focused);
  }
  std::vector<bool> Asked;
  Host->NextControl = [&](bool Backward) {
    Asked.push_back(Backward);
    return true;
  };
  Host->KillFocus();
  View.Deselect();
  Host->FocusBy(frTab);
  for (int I = 0; I < 2; ++I) {
    TKey Key = VK_TAB;
    View.KeyDown(Key, 0);
  }
  EXPECT_EQ(Asked, std::vector<bool>{false});
  EXPECT_FALSE(View.Focused());
}

}  // namespace
