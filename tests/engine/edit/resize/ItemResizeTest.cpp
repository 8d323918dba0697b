// The item resizer in a real editor widget: its handles as painted, a drag of a handle with the
// mouse (one undo step), a control resized, and the page break and word selection at the caret.
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/ItemResizer.h"
#include "engine/model/ControlItem.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/PictureItem.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/ImagePixels.h"
#include "tests/support/TestControl.h"

namespace {

using mvx::test::Rgb;

constexpr TColor Grey = 0x808080;

class TResizeEditor : public mvx::test::TEditorFixture {
public:
  TMVEditMVData& Data() { return Editor.EditData(); }

  // A grey picture of Width x Height (item 1) after the text of the first line.
  TMVGraphicItemInfo& AddPictureParagraph(int32_t Width, int32_t Height) {
    SetParagraphs({"Some text"});
    auto Picture = std::make_unique<TBitmap>(Width, Height);
    for (int32_t Y = 0; Y < Height; ++Y)
      for (int32_t X = 0; X < Width; ++X)
        Picture->SetPixel(X, Y, Grey);
    auto Item = std::make_unique<TMVGraphicItemInfo>(&Data(), std::move(Picture), mvvaBaseline);
    TMVGraphicItemInfo& Result = *Item;
    Item->ParaNo = -1;
    Editor.AddItem("", std::move(Item));
    Editor.Format();
    return Result;
  }

  // The picture added, the widget shown and its document kept in Before, the picture selected.
  TMVGraphicItemInfo& ShowSelectedPicture(int32_t Width, int32_t Height) {
    TMVGraphicItemInfo& Picture = AddPictureParagraph(Width, Height);
    Show();
    Before = NativeBytes();
    SelectItem(1);
    return Picture;
  }

  // The draw item of ItemNo in client coordinates.
  TRect ClientRectOf(int32_t ItemNo) {
    const TMVDrawLineInfo& D = *Data().DrawItems[Data().FindItemFirstDrawItem(ItemNo)];
    const int32_t X = D.Left - Data().GetHScrollPos(), Y = D.Top - Data().GetVScrollPos();
    return TRect{X, Y, X + D.Width, Y + D.Height};
  }

  void SelectItem(int32_t ItemNo) {
    Select(ItemNo, 0, 1);
    QApplication::processEvents();
  }

  void Drag(QPoint From, QPoint To, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::mousePress(&Viewport(), Qt::LeftButton, Modifiers, From);
    // The test's mouse moves carry no modifiers: the events are made here.
    for (const QPoint At : {(From + To) / 2, To}) {
      QMouseEvent Move(QEvent::MouseMove, At, Viewport().mapToGlobal(At), Qt::NoButton, Qt::LeftButton, Modifiers);
      QApplication::sendEvent(&Viewport(), &Move);
    }
    QTest::mouseRelease(&Viewport(), Qt::LeftButton, Modifiers, To);
    QApplication::processEvents();
  }

  QImage Shown() {
    QApplication::processEvents();
    const QPoint Origin = Viewport().mapTo(Widget().window(), QPoint(0, 0));
    return Widget()
        .screen()
        ->grabWindow(Widget().window()->winId(), Origin.x(), Origin.y(), Viewport().width(), Viewport().height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  std::string Before;  // the document before the change under test
};

// The eight handle points of a rectangle, corners then edge middles, moved Shift pixels outward.
std::vector<QPoint> HandlePoints(const TRect& R, int32_t Shift) {
  const int32_t W = R.Right - R.Left, H = R.Bottom - R.Top;
  const int32_t L = R.Left - Shift, T = R.Top - Shift, Rt = R.Left + W + Shift, B = R.Top + H + Shift;
  const int32_t MX = R.Left + W / 2, MY = R.Top + H / 2;
  return {{L, T}, {Rt, T}, {Rt, B}, {L, B}, {MX, T}, {Rt, MY}, {MX, B}, {L, MY}};
}

// The black outer frame of a handle at P: its four corners.
bool HandleFrameAt(const QImage& Image, QPoint P) {
  for (const QPoint C : {P + QPoint(-3, -3), P + QPoint(2, -3), P + QPoint(-3, 2), P + QPoint(2, 2)})
    if (Rgb(Image, C.x(), C.y()) != 0)
      return false;
  return true;
}

// --- Handles ------------------------------------------------------------------------------------

TEST(ItemResizerHandles, DrawnAroundTheSelectedPictureOnly) {
  struct TCase {
    int32_t Width, Height;
    int32_t Shift;  // pixels outward from the draw item's edges
  };
  // A large picture has its handles inside; one under 12 pixels has them outside.
  for (const TCase& C : {TCase{40, 30, -3}, TCase{8, 8, 3}}) {
    SCOPED_TRACE(C.Width);
    TResizeEditor F;
    F.AddPictureParagraph(C.Width, C.Height);
    F.Show();
    const QImage Before = F.Shown();
    F.SelectItem(1);
    ASSERT_NE(F.Data().ItemResizer, nullptr);
    const QImage After = F.Shown();
    for (const QPoint P : HandlePoints(F.ClientRectOf(1), C.Shift)) {
      SCOPED_TRACE(P.x() * 1000 + P.y());
      EXPECT_FALSE(HandleFrameAt(Before, P));
      EXPECT_TRUE(HandleFrameAt(After, P));
    }
    // Selecting text drops the resizer and its handles.
    F.Select(0, 1, 2);
    EXPECT_EQ(F.Data().ItemResizer, nullptr);
    EXPECT_FALSE(HandleFrameAt(F.Shown(), HandlePoints(F.ClientRectOf(1), C.Shift)[0]));
  }
}

TEST(ItemResizerHandles, NoResizerForTextOrWithNoImageResize) {
  TResizeEditor F;
  F.AddPictureParagraph(40, 30);
  F.Show();
  F.Select(0, 1, 4);
  EXPECT_EQ(F.Data().ItemResizer, nullptr);
  F.Editor.SetEditorOptions(F.Editor.EditorOptions().Include(mvoNoImageResize));
  F.SelectItem(1);
  EXPECT_EQ(F.Data().ItemResizer, nullptr);
}

// --- Dragging -----------------------------------------------------------------------------------

TEST(ItemResizerDrag, CornerKeepsTheRatioAndUndoesInOneStep) {
  TResizeEditor F;
  TMVGraphicItemInfo& Picture = F.ShowSelectedPicture(40, 30);
  const TRect R = F.ClientRectOf(1);  // the picture with a pixel of spacing around it: 42 x 32
  ASSERT_EQ(R.Right - R.Left, 42);
  // The bottom-right handle sits 3 pixels inside the corner; 20 pixels to the right widens the
  // draw item to 62 (the picture to 60), and the picture's height follows: 45.
  const QPoint Handle(R.Right - 3, R.Bottom - 3);
  F.Drag(Handle, Handle + QPoint(20, 0));
  EXPECT_EQ(Picture.ImageWidth, 60);
  EXPECT_EQ(Picture.ImageHeight, 45);
  EXPECT_EQ(F.ClientRectOf(1).Right - F.ClientRectOf(1).Left, 62);
  const std::string Resized = F.NativeBytes();
  EXPECT_NE(Resized, F.Before);
  F.Editor.Undo();
  EXPECT_EQ(F.NativeBytes(), F.Before);
  EXPECT_EQ(F.Editor.GetUndoType(), 0);
  F.Editor.Redo();
  EXPECT_EQ(F.NativeBytes(), Resized);
}

TEST(ItemResizerDrag, MiddleHandleChangesOneDimension) {
  struct TCase {
    QPoint Move;
    Qt::KeyboardModifiers Modifiers;
    int32_t Width, Height;
  };
  // The right middle handle: only the width; past the left edge the rectangle keeps 2 pixels;
  // with Shift the height follows (55 / 40 * 30 = 41.25).
  const TCase Cases[] = {
      {{15, 9}, Qt::NoModifier, 55, 30}, {{-60, 0}, Qt::NoModifier, 1, 30}, {{15, 0}, Qt::ShiftModifier, 55, 41}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Move.x());
    TResizeEditor F;
    TMVGraphicItemInfo& Picture = F.ShowSelectedPicture(40, 30);
    const TRect R = F.ClientRectOf(1);
    const QPoint Handle(R.Right - 3, R.Top + (R.Bottom - R.Top) / 2);
    F.Drag(Handle, Handle + C.Move, C.Modifiers);
    EXPECT_EQ(Picture.ImageWidth, C.Width);
    EXPECT_EQ(Picture.ImageHeight, C.Height);
  }
}

TEST(ItemResizerDrag, ControlItemTakesTheNewSize) {
  TResizeEditor F;
  F.SetParagraphs({"Some text"});
  auto Owned = std::make_unique<mvx::test::TTestControl>(50, 20);
  mvx::test::TTestControl& Control = *Owned;
  auto Item = std::make_unique<TMVControlItemInfo>(&F.Data(), std::move(Owned), mvvaBaseline);
  Item->Resizable = true;
  F.Editor.AddItem("", std::move(Item));
  F.Editor.Format();
  F.Show();
  const std::string Before = F.NativeBytes();
  F.SelectItem(1);
  ASSERT_NE(F.Data().ItemResizer, nullptr);
  const TRect R = F.ClientRectOf(1);
  // A control's handles lie outside its edges.
  const QPoint Handle(R.Left + (R.Right - R.Left) / 2, R.Bottom + 3);
  F.Drag(Handle, Handle + QPoint(0, 10));
  EXPECT_EQ(Control.Width(), 50);
  EXPECT_EQ(Control.Height(), 30);
  EXPECT_EQ(F.ClientRectOf(1).Bottom - F.ClientRectOf(1).Top, R.Bottom - R.Top + 10);
  F.Editor.Undo();
  EXPECT_EQ(Control.Height(), 20);
  EXPECT_EQ(F.NativeBytes(), Before);
}

// --- Page break and word at the caret -------------------------------------------------------------

TEST(ItemOperations, PageBreakAtTheCaretWithUndo) {
  struct TCase {
    int32_t ItemNo, Offs;
    int32_t Items;        // item count after the insertion
    int32_t BreakItemNo;  // the item with the page break
  };
  // Inside a paragraph it is split; at a paragraph's start only the flag is set; at the start
  // of a line (after Shift+Enter) the line break becomes the page break.
  for (const TCase& C : {TCase{0, 4, 3, 1}, TCase{1, 1, 2, 1}, TCase{1, 1, 3, 1}}) {
    SCOPED_TRACE(C.Items * 10 + C.Offs);
    TResizeEditor F;
    F.SetParagraphs({"abcdef", "ghi"});
    F.Show();
    if (C.Items == 3 && C.Offs == 1) {
      F.Select(0, 4, 0);
      F.Data().InsertParagraphBreak(true, false);
      ASSERT_TRUE(F.Data().GetItem(1)->GetNewLineFlag());
    }
    const std::string Before = F.NativeBytes();
    const int32_t UndoTypeBefore = F.Editor.GetUndoType();
    F.Select(C.ItemNo, C.Offs, 0);
    F.Data().InsertPageBreakAtCaret();
    EXPECT_EQ(F.Editor.GetUndoType(), 5);
    ASSERT_EQ(F.Data().GetItemCount(), C.Items);
    EXPECT_TRUE(F.Data().GetItem(C.BreakItemNo)->GetPageBreakFlag());
    EXPECT_FALSE(F.Data().GetItem(C.BreakItemNo)->GetSameLineFlag());
    EXPECT_FALSE(F.Data().GetItem(C.BreakItemNo)->GetNewLineFlag());
    F.Editor.Undo();
    EXPECT_EQ(F.NativeBytes(), Before);
    EXPECT_EQ(F.Editor.GetUndoType(), UndoTypeBefore);
  }
}

TEST(ItemOperations, SelectWordAtCaret) {
  struct TCase {
    int32_t ItemNo, Offs;
    std::string Word;
  };
  // Item 0 "Hello, big world", item 1 a picture, item 2 "next" (its own paragraph after it).
  const TCase Cases[] = {
      {0, 3, "Hello"},   // inside a word
      {0, 1, "Hello"},   // at the item's start
      {0, 6, "Hello"},   // before the comma
      {0, 7, ""},        // between the comma and the space
      {0, 8, "big"},     // after the space
      {0, 17, "world"},  // at the item's end
      {2, 1, "next"},    // at the start of the item after a picture
      {1, 0, ""},        // on a picture: nothing
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.ItemNo) + ":" + std::to_string(C.Offs));
    TResizeEditor F;
    F.SetParagraphs({"Hello, big world"});
    F.Editor.AddItem("", std::make_unique<TMVGraphicItemInfo>(&F.Data(), std::make_unique<TBitmap>(4, 4), mvvaBaseline));
    F.Editor.AddTextNoTag("next", 0, 0);
    F.Editor.Format();
    F.Show();
    F.Select(C.ItemNo, C.Offs, 0);
    F.Data().SelectWordAtCaret();
    EXPECT_EQ(F.Editor.GetSelText(), C.Word);
  }
}

}  // namespace

namespace {

TEST(ItemResizerDrag, CancelledDragChangesNothing) {
  TResizeEditor F;
  TMVGraphicItemInfo& Picture = F.ShowSelectedPicture(40, 30);
  EXPECT_FALSE(F.Data().CancelItemResize());  // no drag yet
  const TRect R = F.ClientRectOf(1);
  const QPoint Handle(R.Right - 3, R.Bottom - 3);
  QTest::mousePress(&F.Viewport(), Qt::LeftButton, Qt::NoModifier, Handle);
  QTest::mouseMove(&F.Viewport(), Handle + QPoint(30, 30));
  QTest::keyClick(&F.Viewport(), Qt::Key_Escape);  // the editor cancels the drag
  EXPECT_FALSE(F.Data().CancelItemResize());       // nothing left to cancel
  QTest::mouseRelease(&F.Viewport(), Qt::LeftButton, Qt::NoModifier, Handle + QPoint(30, 30));
  EXPECT_EQ(Picture.ImageWidth, 0);
  EXPECT_EQ(F.NativeBytes(), F.Before);
  EXPECT_EQ(F.Editor.GetUndoType(), 0);
}

TEST(ItemResizerDrag, ClickOnAHandleStillRecordsAndReports) {
  TResizeEditor F;
  TMVGraphicItemInfo& Picture = F.AddPictureParagraph(40, 30);
  std::vector<std::vector<int32_t>> Reports;
  F.Editor.OnItemResize = [&](TCustomMarrowViewEdit&, TCustomMVFormattedData&, int32_t ItemNo, int32_t A, int32_t B) {
    Reports.push_back({ItemNo, A, B});
  };
  F.Show();
  F.SelectItem(1);
  const TRect R = F.ClientRectOf(1);
  F.Drag(QPoint(R.Left + 3, R.Top + 3), QPoint(R.Left + 3, R.Top + 3));
  EXPECT_EQ(Picture.ImageWidth, 40);
  EXPECT_EQ(Picture.ImageHeight, 30);
  EXPECT_EQ(F.Editor.GetUndoType(), 13);
  EXPECT_EQ(Reports, (std::vector<std::vector<int32_t>>{{1, -1, -1}}));
}

TEST(ItemResizerHandles, ReadOnlyEditorOnlyWhenDraggingOutIsAllowed) {
  for (const bool DragOut : {false, true}) {
    SCOPED_TRACE(DragOut);
    TResizeEditor F;
    F.AddPictureParagraph(40, 30);
    F.Show();
    F.Editor.SetReadOnly(true);
    if (DragOut)
      F.Editor.SetViewerFlags(uint16_t(F.Editor.ViewerFlags() | mvflDropIntoReadOnly));
    F.SelectItem(1);
    EXPECT_EQ(F.Data().ItemResizer != nullptr, DragOut);
  }
}

TEST(ItemOperations, ControlChangedFromCodeIsAdjusted) {
  TResizeEditor F;
  F.SetParagraphs({"Some text"});
  auto Owned = std::make_unique<mvx::test::TTestControl>(50, 20);
  mvx::test::TTestControl& Control = *Owned;
  auto Item = std::make_unique<TMVControlItemInfo>(&F.Data(), std::move(Owned), mvvaBaseline);
  Item->ParaNo = -1;
  F.Editor.AddItem("", std::move(Item));
  F.Editor.Format();
  F.Show();
  const TRect R = F.ClientRectOf(1);
  // Moved only: back inside its draw item's margin, the layout kept.
  const TMVDrawLineInfo* Kept = F.Data().DrawItems[F.Data().FindItemFirstDrawItem(1)];
  Control.SetLeft(0);
  Control.SetTop(0);
  F.Data().AdjustControlItem(1);
  EXPECT_EQ(Control.Left(), R.Left + 1);
  EXPECT_EQ(Control.Top(), R.Top + 1);
  EXPECT_EQ(F.Data().DrawItems[F.Data().FindItemFirstDrawItem(1)], Kept);
  // A new size lays the paragraph out again.
  Control.SetWidth(70);
  F.Data().AdjustControlItem(1);
  EXPECT_EQ(F.ClientRectOf(1).Right - F.ClientRectOf(1).Left, 72);
  EXPECT_THROW(F.Data().AdjustControlItem(0), EMarrowViewError);
}

}  // namespace

namespace {

TEST(ItemOperations, PageBreakRefusedByAReadOnlyEditor) {
  TResizeEditor F;
  F.SetParagraphs({"abcdef"});
  F.Show();
  const std::string Before = F.NativeBytes();
  F.Editor.SetReadOnly(true);
  F.Select(0, 4, 0);
  F.Data().InsertPageBreakAtCaret();
  EXPECT_EQ(F.NativeBytes(), Before);
  EXPECT_EQ(F.Editor.GetUndoType(), 0);
}

TEST(ItemResizerDrag, CursorsOverAHandleAndWhileDragging) {
  TResizeEditor F;
  F.ShowSelectedPicture(40, 30);
  const TRect R = F.ClientRectOf(1);
  const QPoint Handle(R.Right - 3, R.Top + (R.Bottom - R.Top) / 2);
  QTest::mouseMove(&F.Viewport(), Handle);
  EXPECT_EQ(F.Viewport().cursor().shape(), Qt::SizeHorCursor);
  QTest::mousePress(&F.Viewport(), Qt::LeftButton, Qt::NoModifier, Handle);
  EXPECT_EQ(F.Viewport().cursor().shape(), Qt::CrossCursor);
  QTest::mouseMove(&F.Viewport(), Handle + QPoint(5, 0));
  QTest::mouseRelease(&F.Viewport(), Qt::LeftButton, Qt::NoModifier, Handle + QPoint(5, 0));
  EXPECT_EQ(F.Viewport().cursor().shape(), Qt::IBeamCursor);
}

}  // namespace

namespace {

TEST(ItemResizerHandles, ClickOnAPictureSelectsItForResizing) {
  TResizeEditor F;
  F.AddPictureParagraph(40, 30);
  F.Show();
  const TRect R = F.ClientRectOf(1);
  QTest::mouseClick(&F.Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(R.Left + 20, R.Top + 15));
  EXPECT_EQ(F.Data().GetSelectedWholeItem(), 1);
  EXPECT_NE(F.Data().ItemResizer, nullptr);
}

}  // namespace

namespace {

TEST(ItemResizerHandles, GoWithTheDeletedPicture) {
  TResizeEditor F;
  F.ShowSelectedPicture(40, 30);
  const TPoint Corner{F.ClientRectOf(1).Left + 3, F.ClientRectOf(1).Top + 3};
  ASSERT_TRUE(F.Data().DeleteSelection());
  EXPECT_EQ(F.Data().ItemResizer, nullptr);
  EXPECT_FALSE(HandleFrameAt(F.Shown(), QPoint(Corner.X, Corner.Y)));
  F.Editor.Undo();
  F.Shown();
  EXPECT_EQ(F.NativeBytes(), F.Before);
}

}  // namespace
