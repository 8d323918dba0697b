// The scroller's link to the inplace editor of a nested document: releasing the old cell,
// handing the focus on, and the focus test down the chain of nested editors.
#include <memory>

#include <gtest/gtest.h>

#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/layout/Scroller.h"
#include "platform/controls/HeadlessHost.h"

namespace {

// A table cell being edited: it reports its editor control and records being released.
class TCellData : public TMVFixedAreaFormattedData {
public:
  TCellData() : TMVFixedAreaFormattedData(nullptr, nullptr) {}
  void* GetInplaceEditor() override { return Editor; }
  void DestroyInplaceEditor() override {
    ++EditorsFreed;
    Editor = nullptr;
  }
  void Deselect(TCustomMVItemInfo*, bool Notify) override {
    ++Deselects;
    EXPECT_FALSE(Notify);
  }
  TCustomControl* Editor = nullptr;
  int32_t EditorsFreed = 0;
  int32_t Deselects = 0;
};

class TTableItem : public TCustomMVItemInfo {
public:
  TTableItem() : TCustomMVItemInfo(nullptr) {}
  void DropOwnSelection() override { ++Dropped; }
  int32_t Dropped = 0;
};

TEST(ScrollerInplaceEditor, ChoosingAnotherCellReleasesTheOldOne) {
  TMVScroller View;
  THeadlessHost Host(View, 200, 100);
  TCellData First, Second;
  TTableItem Table;
  TCustomControl Editor;
  Editor.SetParent(&View);
  Editor.SetTop(15000);
  First.Editor = &Editor;
  View.SetChosenData(&First, &Table);
  EXPECT_EQ(View.GetInplaceEditor(), &Editor);
  EXPECT_EQ(View.GetChosenMVData(), &First);
  EXPECT_EQ(Editor.Tag(), 15000);  // the unclamped top scrolling moves it by

  View.SetChosenData(&Second, &Table);
  EXPECT_EQ(First.EditorsFreed, 1);
  EXPECT_EQ(First.Deselects, 1);
  EXPECT_EQ(Table.Dropped, 1);
  EXPECT_EQ(View.ChosenMVData(), &Second);
  EXPECT_EQ(View.ChosenItem(), &Table);

  // Another document than the chosen one is not released.
  View.UnassignChosenData(&First);
  EXPECT_EQ(View.ChosenMVData(), &Second);
  View.UnassignChosenData(&Second);
  EXPECT_EQ(View.ChosenMVData(), nullptr);
  EXPECT_EQ(View.ChosenItem(), nullptr);
  EXPECT_EQ(Second.Deselects, 1);
  EXPECT_EQ(Table.Dropped, 2);
}

TEST(ScrollerInplaceEditor, FocusGoesOnToTheEditorAndCountsDownTheChain) {
  TMVScroller View;
  THeadlessHost ViewHost(View, 200, 100);
  TMVScroller CellEditor;  // itself a scroller, with an editor of its own below
  THeadlessHost CellHost(CellEditor, 50, 20);
  TCellData Cell;
  Cell.Editor = &CellEditor;
  View.SetChosenData(&Cell, nullptr);
  EXPECT_FALSE(TMVScroller::IsFocusedOrEditor(&View));
  View.SetFocus();
  EXPECT_TRUE(CellEditor.Focused());  // passed on by the view's focus handling
  ViewHost.KillFocus();               // headless windows keep their focus apart
  EXPECT_TRUE(TMVScroller::IsFocusedOrEditor(&View));
  View.SetChosenDataDirect(nullptr);
  EXPECT_FALSE(TMVScroller::IsFocusedOrEditor(&View));
}

}  // namespace
