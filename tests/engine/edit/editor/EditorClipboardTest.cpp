// The editor's clipboard messages and its drop events reach the paste and drop objects: a cut
// and a paste through the messages, what EM_CANPASTE answers, a drop from another program, a
// drop taken over by OnOleDrop, and dragging the selection inside the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "platform/controls/DragData.h"
#include "platform/graphics/Clipboard.h"
#include "platform/graphics/DragDrop.h"
#include "tests/support/EditorFixture.h"

namespace {

using mvx::test::TEditorFixture;

// The type name under which the tests offer dropped text; the editor's drop event sees the same
// data as CF_UNICODETEXT.
constexpr const char* PlainText = "text/plain;charset=utf-8";

class EditorClipboardTest : public testing::Test {
protected:
  EditorClipboardTest() : FPrevious(mvx::InstallClipboard(&Clipboard)) {
    F.SetParagraphs({"Hello world"});
    F.Show();
  }
  ~EditorClipboardTest() override { mvx::InstallClipboard(FPrevious); }

  // The client point at the left edge of the first draw item of item ItemNo, half a line down.
  TPoint StartOfItem(int32_t ItemNo) {
    // Draw items are placed in document coordinates, so the scroll positions are subtracted to get
    // a client point. Half the height keeps the point inside the line instead of on its border.
    TMVEditMVData& Data = F.Editor.EditData();
    const TMVDrawLineInfo& D = *Data.DrawItems[Data.FindItemFirstDrawItem(ItemNo)];
    return TPoint{D.Left - Data.GetHScrollPos(), D.Top + D.Height / 2 - Data.GetVScrollPos()};
  }
  // Plays a whole drag in the order a drop target sees it: enter, over, drop. If DragEnter
  // refuses, the drop is never tried and DROPEFFECT_NONE is returned.
  uint32_t DropAt(const TDragData& Data, TPoint At, uint32_t Effects) {
    if (F.Editor.DragEnter(Data, 0, At, Effects) == DROPEFFECT_NONE)
      return DROPEFFECT_NONE;
    F.Editor.DragOver(0, At, Effects);
    return F.Editor.Drop(Data, 0, At, Effects);
  }

  TMemoryClipboard Clipboard;
  TEditorFixture F;

private:
  TClipboard* FPrevious;
};

TEST_F(EditorClipboardTest, CutAndPasteMessagesGoThroughTheClipboard) {
  // Format 0 names no particular format; the answer is 0 here because the clipboard is still
  // empty.
  EXPECT_EQ(F.Editor.EMCanPaste(0), 0);
  // Six characters from offset 6 are " world", with the space.
  F.Select(0, 6, 6);
  F.Editor.WMCut();
  EXPECT_EQ(F.Text(), "Hello\n");
  ASSERT_TRUE(Clipboard.HasFormat(CF_TEXT));
  // c_str() makes the comparison stop at the first zero byte, so a terminator stored in the block
  // does not count as text.
  EXPECT_EQ(Clipboard.GetBlock(CF_TEXT).c_str(), std::string(" world"));
  EXPECT_EQ(F.Editor.EMCanPaste(0), 1);
  EXPECT_EQ(F.Editor.EMCanPaste(CF_TEXT), 1);
  F.Select(0, 1, 0);
  F.Editor.WMPaste();
  EXPECT_EQ(F.Text(), " worldHello\n");
  F.Editor.SetReadOnly(true);
  // The text is still on the clipboard, so it is read-only alone that turns the answer to 0.
  EXPECT_EQ(F.Editor.EMCanPaste(0), 0);
}

TEST_F(EditorClipboardTest, ADropInsertsAtThePointAsOneUndoStep) {
  TMemoryDragData Dropped;
  Dropped.SetData(PlainText, "dropped ");
  EXPECT_EQ(DropAt(Dropped, StartOfItem(0), DROPEFFECT_COPY), DROPEFFECT_COPY);
  EXPECT_EQ(F.Text(), "dropped Hello world\n");
  EXPECT_EQ(F.Editor.EditData().UndoHistory->Count(), 1);
  EXPECT_FALSE(F.Editor.EditData().IsDragDropCaretShown());
  F.Editor.Undo();
  EXPECT_EQ(F.Text(), "Hello world\n");
}

TEST_F(EditorClipboardTest, TheDropCaretShowsWhileADragIsOverTheEditorAndTheEdgesScroll) {
  // Sixty lines are taller than the editor, which gives the drag something to scroll.
  std::vector<std::string> Lines(60, "line");
  F.SetParagraphs(Lines);
  TMemoryDragData Dropped;
  Dropped.SetData(PlainText, "dropped");
  const TPoint Middle{20, F.Editor.ClientHeight() / 2};
  ASSERT_EQ(F.Editor.DragEnter(Dropped, 0, Middle, DROPEFFECT_COPY), DROPEFFECT_COPY);
  EXPECT_TRUE(F.Editor.EditData().IsDragDropCaretShown());
  const int32_t Top = F.Editor.VPos();
  // Five pixels from the bottom edge scrolls down. The same distance from the top edge then
  // scrolls back by as much, so the position returns exactly to Top.
  F.Editor.DragOver(0, TPoint{20, F.Editor.ClientHeight() - 5}, DROPEFFECT_COPY);
  EXPECT_GT(F.Editor.VPos(), Top);
  F.Editor.DragOver(0, TPoint{20, 5}, DROPEFFECT_COPY);
  EXPECT_EQ(F.Editor.VPos(), Top);
  F.Editor.DragLeave();
  EXPECT_FALSE(F.Editor.EditData().IsDragDropCaretShown());
  // The drag left without a drop, so no text was inserted.
  EXPECT_EQ(F.Text().substr(0, 5), "line\n");
}

TEST_F(EditorClipboardTest, AReadOnlyEditorRefusesDropsUnlessItsFlagAllowsThem) {
  TMemoryDragData Dropped;
  Dropped.SetData(PlainText, "dropped ");
  F.Editor.SetReadOnly(true);
  EXPECT_EQ(DropAt(Dropped, StartOfItem(0), DROPEFFECT_COPY), DROPEFFECT_NONE);
  EXPECT_EQ(F.Text(), "Hello world\n");
  // Added to the flags already set, and the editor stays read-only: the flag alone lets the same
  // drop through.
  F.Editor.SetViewerFlags(F.Editor.ViewerFlags() | mvflDropIntoReadOnly);
  EXPECT_EQ(DropAt(Dropped, StartOfItem(0), DROPEFFECT_COPY), DROPEFFECT_COPY);
  EXPECT_EQ(F.Text(), "dropped Hello world\n");
}

TEST_F(EditorClipboardTest, OnOleDropCanTakeTheDropOver) {
  TMemoryDragData Dropped;
  Dropped.SetData(PlainText, "dropped ");
  TCustomMarrowView* Sender = nullptr;
  F.Editor.OnOleDrop = [&](TCustomMarrowView& View, const TFormatDragData& Data, TShiftState, int32_t, int32_t,
                           TMVOleDropEffects, TMVOleDropEffect& Effect, bool& DoDefault) {
    Sender = &View;
    EXPECT_TRUE(Data.HasFormat(CF_UNICODETEXT));
    Effect = mvdeCopy;
    // With DoDefault false the editor inserts nothing itself, although the effect is reported as a
    // copy.
    DoDefault = false;
  };
  DropAt(Dropped, StartOfItem(0), DROPEFFECT_COPY);
  EXPECT_EQ(Sender, &F.Editor);
  EXPECT_EQ(F.Text(), "Hello world\n");
}

TEST_F(EditorClipboardTest, DraggingTheSelectionMovesItInOneUndoStep) {
  TMemoryDragDrop Service;
  TMemoryDragData Platform;  // what the desktop would hand the target; the editor reads its own
  Platform.SetData(PlainText, "ignored");
  F.Editor.DragService = &Service;
  // Stands in for the desktop during the drag: it drops back on the same editor, at the start of
  // the text. Had the editor read Platform instead of its own data, "ignored" would appear in the
  // result.
  Service.OnDrag = [&](const TFormatDragData&, uint32_t Allowed) { return DropAt(Platform, StartOfItem(0), Allowed); };
  F.Select(0, 7, 5);  // "world"
  // The drag starts from a posted message, so nothing happens until the queue is pumped.
  F.Editor.PostMessage(std::make_unique<TControlMessage>(WM_MVSTARTDRAG));
  F.Editor.Queue().Pump();
  EXPECT_EQ(Service.Drags, 1);
  EXPECT_EQ(F.Text(), "worldHello \n");
  // The removal at the old place and the insertion at the new one share one group, so one Undo
  // restores both.
  EXPECT_EQ(F.Editor.EditData().UndoHistory->Count(), 1);
  F.Editor.Undo();
  EXPECT_EQ(F.Text(), "Hello world\n");
}

}  // namespace
