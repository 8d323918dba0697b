// Components the viewer refers to without owning them (the style sheet, the context menu, the
// smart-popup menu and image list): destroyed before the viewer they are forgotten, and the
// viewer paints, answers clicks and keys and goes away without touching them (the sanitizer
// build catches any use after free). The smart-popup settings are made on first use.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "engine/layout/SmartPopup.h"
#include "engine/model/SubData.h"
#include "engine/tables/TableItem.h"
#include "platform/controls/Menu.h"
#include "platform/pictures/ImageList.h"

namespace {

using namespace mvx::viewertest;

// A component the viewer is given, and where the viewer keeps it.
struct TReference {
  const char* What;
  std::function<std::unique_ptr<TComponent>(TCustomMarrowView& View)> Attach;
  std::function<const void*(TCustomMarrowView& View)> Held;
};

const TReference References[] = {
    {"style sheet",
     [](TCustomMarrowView& View) {
       auto Sheet = std::make_unique<TMVStyle>();
       PrepareSheet(*Sheet);
       View.SetStyle(Sheet.get());
       return std::unique_ptr<TComponent>(std::move(Sheet));
     },
     [](TCustomMarrowView& View) -> const void* { return View.Style(); }},
    {"context menu",
     [](TCustomMarrowView& View) {
       auto Menu = std::make_unique<TPopupMenu>();
       Menu->Items().Add("Copy");
       View.SetPopupMenu(Menu.get());
       return std::unique_ptr<TComponent>(std::move(Menu));
     },
     [](TCustomMarrowView& View) -> const void* { return View.PopupMenu(); }},
    {"smart-popup menu",
     [](TCustomMarrowView& View) {
       auto Menu = std::make_unique<TPopupMenu>();
       Menu->Items().Add("Fix");
       View.SmartPopupProperties().SetMenu(Menu.get());
       return std::unique_ptr<TComponent>(std::move(Menu));
     },
     [](TCustomMarrowView& View) -> const void* { return View.SmartPopupProperties().Menu(); }},
    {"smart-popup image list",
     [](TCustomMarrowView& View) {
       auto Images = std::make_unique<TImageList>(16, 16);
       View.SmartPopupProperties().SetImageList(Images.get());
       return std::unique_ptr<TComponent>(std::move(Images));
     },
     [](TCustomMarrowView& View) -> const void* {
       return View.SmartPopupProperties().ImageList();
     }},
};

// A viewer with a laid-out document.
struct TShownViewer : TViewerOnSheet {
  TShownViewer() {
    AddParagraphs(View, 3);
    View.Format();
  }

  // Paints with the smart-popup button shown, right-clicks, clicks the button and presses its
  // shortcut.
  void Exercise() {
    View.MVData().ShowSmartPopup(View.MVData(), 0);
    View.Invalidate();
    Host->Update();
    View.HostMouseDown(mbRightButton, mvx::ShiftRight, 20, 5);
    View.HostMouseUp(mbRightButton, 0, 20, 5);
    View.ClickSmartPopup();
    TKey Key = VK_DOWN;
    View.KeyDown(Key, mvx::ShiftCtrl | mvx::ShiftShift);
  }
};

TEST(ViewerReferences, AComponentDestroyedFirstIsForgottenAndNeverTouched) {
  for (const TReference& R : References) {
    SCOPED_TRACE(R.What);
    TShownViewer Shown;
    std::unique_ptr<TComponent> Referred = R.Attach(Shown.View);
    ASSERT_EQ(R.Held(Shown.View), Referred.get());
    Shown.Exercise();
    const size_t MenusBefore = Shown.Host->MenusShown().size();
    const void* Gone = Referred.get();

    Referred.reset();
    EXPECT_EQ(R.Held(Shown.View), nullptr);
    Shown.Exercise();
    // A menu that is gone is never shown again.
    for (size_t I = MenusBefore; I < Shown.Host->MenusShown().size(); ++I)
      EXPECT_NE(static_cast<const void*>(Shown.Host->MenusShown()[I].Menu), Gone);
  }
}

TEST(ViewerReferences, AComponentOutlivingTheViewerHasNobodyToTell) {
  for (const TReference& R : References) {
    SCOPED_TRACE(R.What);
    std::unique_ptr<TComponent> Referred;
    {
      TShownViewer Shown;
      Referred = R.Attach(Shown.View);
      Shown.Exercise();
    }
    Referred.reset();  // must not reach the viewer that went
  }
}

TEST(ViewerSmartPopupSettings, AreMadeOnFirstUseAndFreedByNone) {
  TShownViewer Shown;
  TMarrowView& View = Shown.View;
  EXPECT_FALSE(View.HasSmartPopupProperties());
  View.Invalidate();
  Shown.Host->Update();
  TKey Key = VK_DOWN;
  View.KeyDown(Key, mvx::ShiftCtrl | mvx::ShiftShift);
  EXPECT_FALSE(View.HasSmartPopupProperties());  // painting and keys do not make them

  TMVSmartPopupProperties& Own = View.SmartPopupProperties();
  EXPECT_TRUE(View.HasSmartPopupProperties());
  Own.SetShortCut(0x4041);
  View.SetSmartPopupProperties(&Own);  // its own object: nothing happens
  EXPECT_EQ(&View.SmartPopupProperties(), &Own);
  EXPECT_EQ(Own.ShortCut(), 0x4041);

  TMVSmartPopupProperties Other;
  Other.SetPosition(mvsppTopLeft);
  View.SetSmartPopupProperties(&Other);  // copied into its own
  EXPECT_EQ(&View.SmartPopupProperties(), &Own);
  EXPECT_EQ(Own.Position(), mvsppTopLeft);
  EXPECT_EQ(Own.ShortCut(), Other.ShortCut());

  // None frees them; the button shown with them goes first.
  View.MVData().ShowSmartPopup(View.MVData(), 0);
  ASSERT_TRUE(View.MVData().SmartPopupButton);
  View.SetSmartPopupProperties(nullptr);
  EXPECT_FALSE(View.HasSmartPopupProperties());
  EXPECT_FALSE(View.MVData().SmartPopupButton);
  View.Invalidate();
  Shown.Host->Update();
}

// Items of a document nested in the viewer's (a note's text, a table cell) are reported by the
// viewer with the nested document.
TEST(ViewerItemActions, ThoseOfANestedDocumentReachTheViewer) {
  TShownViewer Shown;
  TMarrowView& View = Shown.View;
  TMVSubData Note(nullptr, &View.MVData());
  auto Owned = std::make_unique<TMVTableItemInfo>(1, 1, &View.MVData());
  TMVTableItemInfo& Table = *Owned;
  View.MVData().AddItem("", std::move(Owned));
  TCustomMVData& Cell = *Table.TableRows->GetRow(0)->GetCell(0);
  for (TCustomMVData* Nested : {static_cast<TCustomMVData*>(&Note), &Cell}) {
    SCOPED_TRACE(Nested == &Note ? "note" : "cell");
    std::vector<std::pair<TMVItemAction, std::string>> Actions;
    View.OnItemAction = [&](TCustomMarrowView& Sender, TMVItemAction Action, TCustomMVItemInfo*,
                            std::string& Text, TCustomMVData* MVData) {
      EXPECT_EQ(&Sender, &View);
      EXPECT_EQ(MVData, Nested);
      Actions.emplace_back(Action, Text);
    };
    Nested->Clear();
    Actions.clear();
    Nested->AddTextNoTag("note", 0, 0);
    Nested->Clear();
    const std::vector<std::pair<TMVItemAction, std::string>> Expected{
        {mviaInserting, "note"}, {mviaInserted, ""}, {mviaDestroying, "note"}};
    EXPECT_EQ(Actions, Expected);
  }
  View.OnItemAction = nullptr;
}

// The mouse over a table cell's item (the cell's own mouse handling, at its scroll position): the
// viewer's hint is that of the cell's item; OnItemHint is asked with the cell and the item's
// index in it, and may change the hint.
TEST(ViewerItemHints, ThoseOfACellsItemsNameTheCell) {
  TViewerOnSheet Shown;
  TMarrowView& View = Shown.View;
  TMVOptions Options = View.Options();
  Options.Include(mvoShowItemHints);
  View.SetOptions(Options);
  auto Owned = std::make_unique<TMVTableItemInfo>(1, 1, &View.MVData());
  TMVTableItemInfo& Table = *Owned;
  View.MVData().AddItem("", std::move(Owned));
  TMVTableCellData& Cell = *Table.GetCell(0, 0);
  Cell.Clear();
  Cell.AddTextNoTag("asked ", 0, 0);
  Cell.AddTextNoTag("hinted ", 0, -1);
  Cell.AddTextNoTag("plain", 0, -1);
  Cell.GetItem(1)->Hint = "the cell's hint";
  View.Format();
  std::vector<std::pair<const TCustomMVData*, int32_t>> Asked;
  View.OnItemHint = [&](TCustomMarrowView&, TCustomMVData& MVData, int32_t ItemNo, std::string& Hint) {
    Asked.emplace_back(&MVData, ItemNo);
    if (&MVData == &Cell && ItemNo == 0)
      Hint = "made by the event";
  };
  const struct {
    int32_t ItemNo;
    const char* Hint;
  } Cases[] = {{0, "made by the event"}, {1, "the cell's hint"}, {2, ""}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.ItemNo);
    Asked.clear();
    const TMVDrawLineInfo& D = *Cell.DrawItems[Cell.FindItemFirstDrawItem(C.ItemNo)];
    Cell.MouseMove(0, D.Left + 2 - Cell.GetHScrollPos(), D.Top + 2 - Cell.GetVScrollPos());
    EXPECT_EQ(View.Hint(), C.Hint);
    EXPECT_EQ(Asked, (std::vector<std::pair<const TCustomMVData*, int32_t>>{{&Cell, C.ItemNo}}));
  }
  View.OnItemHint = nullptr;
}

}  // namespace
