// The mouse on the editor's widget as a user works it (the offscreen platform, events through
// the window so that Qt makes its own double clicks): the caret goes where the pointer goes
// down, a double click selects the word under it, Shift extends the selection from where it
// began, a drag selects by characters, words or paragraphs; text typed next lands at the caret,
// in text, on pictures, in table cells and after the view was scrolled.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/model/PictureItem.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "platform/controls/QtHost.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/CellEditorWindow.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/LayoutFixture.h"

namespace {

using mvx::test::FixedCharWidth;
using mvx::test::TEditorFixture;

// An item position: item and offset (text offsets count from 1; -1 is the end of its line).
struct TPos {
  int32_t ItemNo;
  int32_t Offs;
  bool operator==(const TPos&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TPos& P) {
  return Out << P.ItemNo << ":" << P.Offs;
}

enum TGesture { gClick, gShiftClick, gDoubleClick, gDrag };

struct TStep {
  TGesture Gesture;
  TPos At;
  TPos To = {-1, 0};  // where a drag ends
};

// Where the editor's selection and caret are: anchor, moving end, caret.
struct TPlaces {
  TPos Anchor, End, Caret;
  bool operator==(const TPlaces&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TPlaces& P) {
  return Out << "anchor " << P.Anchor << " end " << P.End << " caret " << P.Caret;
}

class EditorMouseTest : public testing::Test {
public:
  EditorMouseTest() {
    // A caret that does not blink is drawn in every picture taken of the view.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
  }

  QWindow& Window() const { return *F->Widget().window()->windowHandle(); }
  QPoint InWindow(QPoint P) const { return F->Viewport().mapTo(F->Viewport().window(), P); }

  // A point of the view a pixel right of the boundary before character Offs of item ItemNo,
  // half-way down its line; Offs -1: 20 pixels right of the line's end.
  QPoint PointAt(TPos At) {
    TMVEditMVData& Data = F->Editor.EditData();
    for (int32_t I = 0; I < Data.DrawItems.Count(); ++I) {
      const TMVDrawLineInfo& D = *Data.DrawItems[I];
      if (D.ItemNo != At.ItemNo)
        continue;
      const bool Text = Data.GetItemStyleNo(D.ItemNo) >= 0;
      if (Text && At.Offs > D.FirstChar + D.CharCount)
        continue;
      const int32_t X = At.Offs < 0 ? D.Left + D.Width + 20
                        : Text      ? D.Left + (At.Offs - D.FirstChar) * FixedCharWidth + 1
                                    : D.Left + 1;
      return QPoint(X - Data.GetHScrollPos(), D.Top + D.Height / 2 - Data.GetVScrollPos());
    }
    ADD_FAILURE() << "no draw item shows " << At;
    return {};
  }

  // The pointer goes there first: the screen's pointer is where a user clicks.
  void Click(QPoint P, Qt::KeyboardModifiers Keys = {}) {
    QCursor::setPos(F->Viewport().mapToGlobal(P));
    QTest::mouseClick(&Window(), Qt::LeftButton, Keys, InWindow(P));
    QApplication::processEvents();
  }
  void Perform(const TStep& Step) {
    const QPoint P = PointAt(Step.At);
    switch (Step.Gesture) {
    case gClick:
      Click(P);
      break;
    case gShiftClick:
      Click(P, Qt::ShiftModifier);
      break;
    case gDoubleClick:
      QTest::mouseDClick(&Window(), Qt::LeftButton, {}, InWindow(P));
      break;
    case gDrag:
      QTest::mousePress(&Window(), Qt::LeftButton, {}, InWindow(P));
      QTest::mouseMove(&Window(), InWindow(PointAt(Step.To)));
      QTest::mouseRelease(&Window(), Qt::LeftButton, {}, InWindow(PointAt(Step.To)));
      break;
    }
    QApplication::processEvents();
  }

  TPlaces Places() {
    int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
    F->Editor.EditData().GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
    return TPlaces{{StartNo, StartOffs}, {EndNo, EndOffs}, {F->CaretItemNo(), F->CaretOffset()}};
  }

  // Types Text where the keyboard focus is, as a user does.
  static void Type(const char* Text) {
    QTest::keyClicks(QApplication::focusWidget(), Text);
    QApplication::processEvents();
  }

  std::unique_ptr<TEditorFixture> F = std::make_unique<TEditorFixture>(320, 200);
};

TEST_F(EditorMouseTest, ThePointerPlacesTheCaretAndTheSelection) {
  struct TCase {
    const char* Name;
    TMVSelectionMode Mode;
    std::vector<TStep> Steps;
    TPlaces Expected;
  };
  // Item 0 "Hello world again", item 1 "Second line here".
  const TCase Cases[] = {
      {"a click in a word", mvsmChar, {{gClick, {0, 4}}}, {{0, 4}, {0, 4}, {0, 4}}},
      {"a click on the next line", mvsmChar, {{gClick, {1, 8}}}, {{1, 8}, {1, 8}, {1, 8}}},
      {"a click right of a line's end", mvsmChar, {{gClick, {0, -1}}}, {{0, 18}, {0, 18}, {0, 18}}},
      {"a click where the caret was before",
       mvsmChar,
       {{gClick, {1, 3}}, {gClick, {0, 1}}},
       {{0, 1}, {0, 1}, {0, 1}}},
      {"a double click on a word", mvsmChar, {{gDoubleClick, {0, 9}}}, {{0, 7}, {0, 12}, {0, 12}}},
      {"a double click on the last word of a line",
       mvsmChar,
       {{gDoubleClick, {1, 15}}},
       {{1, 13}, {1, 17}, {1, 17}}},
      {"Shift+click after a click",
       mvsmChar,
       {{gClick, {0, 4}}, {gShiftClick, {1, 3}}},
       {{0, 4}, {1, 3}, {1, 3}}},
      {"Shift+click before the caret",
       mvsmChar,
       {{gClick, {1, 5}}, {gShiftClick, {0, 2}}},
       {{1, 5}, {0, 2}, {0, 2}}},
      {"Shift+click after a double click",
       mvsmChar,
       {{gDoubleClick, {0, 9}}, {gShiftClick, {1, 3}}},
       {{0, 7}, {1, 3}, {1, 3}}},
      {"a click inside the selection",
       mvsmChar,
       {{gDoubleClick, {0, 9}}, {gClick, {0, 10}}},
       {{0, 10}, {0, 10}, {0, 10}}},
      {"a drag by characters", mvsmChar, {{gDrag, {0, 2}, {1, 4}}}, {{0, 2}, {1, 4}, {1, 4}}},
      {"a drag backwards", mvsmChar, {{gDrag, {1, 4}, {0, 9}}}, {{1, 4}, {0, 9}, {0, 9}}},
      {"a drag by words", mvsmWord, {{gDrag, {0, 9}, {1, 3}}}, {{0, 7}, {1, 7}, {1, 7}}},
      {"Shift+click by words",
       mvsmWord,
       {{gClick, {0, 9}}, {gShiftClick, {1, 3}}},
       {{0, 7}, {1, 7}, {1, 7}}},
      {"a drag by paragraphs",
       mvsmParagraph,
       {{gDrag, {0, 4}, {1, 3}}},
       {{0, 1}, {1, 17}, {1, 17}}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    F = std::make_unique<TEditorFixture>(320, 200);
    F->Sheet.SetSelectionMode(Case.Mode);
    F->SetParagraphs({"Hello world again", "Second line here"});
    F->Show();
    for (const TStep& Step : Case.Steps)
      Perform(Step);
    EXPECT_EQ(Places(), Case.Expected);
  }
}

// The caret is drawn where it stands: the one column the view shows inverted is the caret's,
// at the point of the click.
TEST_F(EditorMouseTest, TheCaretIsDrawnAtTheClick) {
  F->SetParagraphs({"Hello world again", "Second line here"});
  F->Show();
  const QPoint At = PointAt({1, 5});
  Click(At);
  const QImage Shown = F->Viewport().grab().toImage().convertToFormat(QImage::Format_RGB32);
  F->Editor.HideCaret();
  const QImage Hidden = F->Viewport().grab().toImage().convertToFormat(QImage::Format_RGB32);
  F->Editor.ShowCaret();
  QRect Differing;
  for (int32_t Y = 0; Y < Shown.height(); ++Y)
    for (int32_t X = 0; X < Shown.width(); ++X)
      if (Shown.pixel(X, Y) != Hidden.pixel(X, Y))
        Differing |= QRect(X, Y, 1, 1);
  ASSERT_FALSE(Differing.isEmpty());
  EXPECT_EQ(Differing.left(), At.x() - 1) << "the boundary the click was nearest to";
  EXPECT_EQ(Differing.width(), 1);
  EXPECT_TRUE(Differing.contains(At - QPoint(1, 0))) << "on the clicked line";
}

TEST_F(EditorMouseTest, TypingAfterAClickLandsThere) {
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    std::string Text;
  };
  const TCase Cases[] = {
      {"inside a word", {{gClick, {0, 3}}}, "HeXYllo world\nSecond\n"},
      {"at a line's end", {{gClick, {1, -1}}}, "Hello world\nSecondXY\n"},
      {"over a double-clicked word", {{gDoubleClick, {0, 9}}}, "Hello XY\nSecond\n"},
      {"over a Shift+click selection", {{gClick, {0, 2}}, {gShiftClick, {1, 4}}}, "HXYond\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    F = std::make_unique<TEditorFixture>(320, 200);
    F->Sheet.SetSelectionMode(mvsmChar);
    F->SetParagraphs({"Hello world", "Second"});
    F->Show();
    for (const TStep& Step : Case.Steps)
      Perform(Step);
    Type("XY");
    EXPECT_EQ(F->Text(), Case.Text);
  }
}

// A view scrolled down, by its scroll bar or the wheel, places the caret at the paragraph under
// the pointer, not at the one that stood there before the view moved.
TEST_F(EditorMouseTest, AClickAfterScrollingPlacesTheCaretUnderThePointer) {
  struct TCase {
    const char* Name;
    void (*Scroll)(EditorMouseTest& T);
  };
  const TCase Cases[] = {
      {"the bar's value set",
       [](EditorMouseTest& T) { T.F->Host->Widget().verticalScrollBar()->setValue(9); }},
      {"the bar's step",
       [](EditorMouseTest& T) {
         for (int I = 0; I < 9; ++I)
           T.F->Host->Widget().verticalScrollBar()->triggerAction(
               QAbstractSlider::SliderSingleStepAdd);
       }},
      {"the wheel",
       [](EditorMouseTest& T) {
         const QPointF At(50, 50);
         QWheelEvent Event(At, T.F->Viewport().mapToGlobal(At), QPoint(), QPoint(0, -120 * 4),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(&T.F->Viewport(), &Event);
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    F = std::make_unique<TEditorFixture>(320, 200);
    std::vector<std::string> Lines;
    for (int I = 0; I < 40; ++I)
      Lines.push_back("line " + std::to_string(I));
    F->SetParagraphs(Lines);
    F->Show();
    Case.Scroll(*this);
    QApplication::processEvents();
    TMVEditMVData& Data = F->Editor.EditData();
    ASSERT_GT(Data.GetVScrollPos(), 0);
    // The paragraph now half-way down the view.
    int32_t DrawNo = -1, Offs = 0;
    Data.FindDrawItemAtPos(10, Data.GetVScrollPos() + 100, DrawNo, Offs, false);
    ASSERT_GE(DrawNo, 0);
    const int32_t ItemNo = Data.DrawItems[DrawNo]->ItemNo;
    ASSERT_GT(ItemNo, 5);
    Click(PointAt({ItemNo, 3}));
    EXPECT_EQ(Places(), (TPlaces{{ItemNo, 3}, {ItemNo, 3}, {ItemNo, 3}}));
    Type("X");
    EXPECT_EQ(Data.GetItemTextRaw(ItemNo), "liXne " + std::to_string(ItemNo));
  }
}

// A picture on a line: a click on its left half puts the caret before it; on its right half
// after it, with the picture selected whole (it can be resized); typing replaces the selection.
TEST_F(EditorMouseTest, AClickOnAPicturePlacesTheCaretBesideIt) {
  struct TCase {
    const char* Name;
    int32_t X;  // from the picture's left edge
    TPlaces Expected;
  };
  const TCase Cases[] = {
      {"its left half", 5, {{1, 0}, {1, 1}, {1, 1}}},
      {"its right half", 35, {{1, 0}, {1, 1}, {1, 1}}},
      {"the text before it", -FixedCharWidth - 3, {{0, 3}, {0, 3}, {0, 3}}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    F = std::make_unique<TEditorFixture>(320, 200);
    F->Sheet.SetSelectionMode(mvsmChar);
    F->SetParagraphs({"ab "});
    mvx::test::AddPictureItem(F->Editor.EditData(), std::make_unique<TBitmap>(40, 30), -1);
    F->Editor.EditData().AddTextNoTag(" cd", 0, -1);
    F->Editor.Format();
    F->Show();
    const QPoint Picture = PointAt({1, 0});
    Click(QPoint(Picture.x() - 1 + Case.X, Picture.y()));
    EXPECT_EQ(Places(), Case.Expected);
  }
}

// Without a window factory: a click in a cell opens the cell's editor in a window of its own
// over the cell, with the caret where the pointer went down (a double click: the word under it
// selected), also in a view scrolled down; typing goes into the cell.
TEST_F(EditorMouseTest, TheMouseInATableCellPlacesTheCaretInTheCell) {
  mvx::RegisterTableItemType();
  struct TCase {
    const char* Name;
    int32_t Scrolled;  // the bar's value before the click
    bool Double;
    TPlaces Expected;
    std::string Typed;
  };
  const TCase Cases[] = {
      {"a click", 0, false, {{0, 4}, {0, 4}, {0, 4}}, "alpXYha beta"},
      {"a click in a scrolled view", 1, false, {{0, 4}, {0, 4}, {0, 4}}, "alpXYha beta"},
      {"a double click", 0, true, {{0, 1}, {0, 6}, {0, 6}}, "XY beta"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    F = std::make_unique<TEditorFixture>(320, 200);
    F->Sheet.SetSelectionMode(mvsmChar);
    F->SetParagraphs({"before"});
    TMVTableItemInfo& Table = mvx::test::AppendTable(F->Editor.EditData(), 2, 2);
    Table.SetCellPadding(2);
    Table.GetCell(1, 0)->SetItemTextRaw(0, "alpha beta");
    for (int I = 0; I < 20; ++I)
      F->Editor.AddTextNoTag("after", 0, 0);
    F->Editor.Format();
    F->Show();
    F->Host->Widget().verticalScrollBar()->setValue(Case.Scrolled);
    QApplication::processEvents();
    TMVEditMVData& Data = F->Editor.EditData();
    ASSERT_EQ(Data.GetVScrollPos(), Case.Scrolled * F->Editor.VSmallStep());
    const TMVTableCellData& Cell = *Table.GetCell(1, 0);
    int32_t TableLeft = 0, TableTop = 0;
    ASSERT_TRUE(Data.GetItemClientCoords(1, TableLeft, TableTop));
    // A pixel right of the boundary after "alp" in the cell's first line.
    const QPoint At(TableLeft + Cell.Left + Table.CellHPadding() + 3 * FixedCharWidth + 1,
                    TableTop + Cell.Top + Table.CellVPadding() + 5);
    if (Case.Double)
      QTest::mouseDClick(&Window(), Qt::LeftButton, {}, InWindow(At));
    else
      Click(At);
    QApplication::processEvents();
    TMVTableInplaceEdit* Editor = Table.CellEditor();
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Editor->Cell(), &Cell);
    int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
    Editor->EditData().GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
    EXPECT_EQ((TPlaces{{StartNo, StartOffs},
                       {EndNo, EndOffs},
                       {Editor->GetCaretItemNo(), Editor->GetCaretOffset()}}),
              Case.Expected);
    Type("XY");
    EXPECT_EQ(Editor->EditData().GetItemTextRaw(0), Case.Typed);
    EXPECT_EQ(F->Text().find("XY"), std::string::npos) << "nothing typed around the table";
    Table.DestroyInplaceEditor(true);
    EXPECT_EQ(Table.GetCell(1, 0)->GetItemTextRaw(0), Case.Typed);
  }
}

}  // namespace
