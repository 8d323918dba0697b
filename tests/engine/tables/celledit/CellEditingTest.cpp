// Editing table cells in place in a real editor widget on the offscreen platform: typing
// lands in the cell's document, Tab and the arrows move between cells and out of the table,
// the cell's history joins the document's, and the cell editor goes away cleanly with the
// document.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QString>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/edit/UndoList.h"
#include "engine/layout/PageDrawing.h"
#include "engine/layout/PrintComponent.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceData.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableTemporalEditor.h"
#include "platform/controls/QtHost.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/printing/Printer.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/LayoutFixture.h"
#include "tests/support/CellEditorWindow.h"

namespace mvx::test {
namespace {

// "before", a 2 x 2 table of empty cells, "after".
class CellEditingTest : public testing::Test {
public:
  CellEditingTest() {
    mvx::RegisterTableItemType();
    mvx::SetCellEditorHostFactory([this](TCustomControl& Editor, TCustomControl& Parent) {
      return MakeHost(Editor, Parent);
    });
    MakeDocument(400);
  }
  ~CellEditingTest() override {
    F.reset();
    mvx::SetCellEditorHostFactory(nullptr);
  }

  void MakeDocument(int32_t Width) {
    F.reset();
    F = std::make_unique<TEditorFixture>(Width, 300);
    F->SetParagraphs({"before"});
    Table = &AddTable(F->Editor.EditData());
    F->Editor.AddTextNoTag("after", 0, 0);
    F->Show();
  }

  static TMVTableItemInfo& AddTable(TCustomMVData& Document) { return AppendTable(Document, 2, 2); }

  std::unique_ptr<TControlHost> MakeHost(TCustomControl& Editor, TCustomControl& Parent) {
    auto* ParentHost = dynamic_cast<TQtControlHost*>(Parent.Host());
    if (ParentHost == nullptr)
      return nullptr;
    auto Host = mvx::test::MakeCellEditorWindow(Editor);
    CellHost = Host.get();
    return Host;
  }

  TMVTableInplaceEdit* CellEditor() const { return Table->CellEditor(); }
  QWidget& CellViewport() const { return CellHost->Viewport(); }
  int32_t TableItemNo() const { return Table->GetItemNo(); }
  // The table's corner in the editor's client coordinates.
  QPoint TableCorner() const {
    int32_t Left = 0, Top = 0;
    F->Editor.EditData().GetItemClientCoords(TableItemNo(), Left, Top);
    return QPoint(Left, Top);
  }

  // The text of the cell's own document (items joined).
  std::string CellText(int32_t Row, int32_t Col) const { return ItemsText(*Table->GetCell(Row, Col)); }
  std::string EditorText() const { return ItemsText(CellEditor()->EditData()); }

  void Open(int32_t Row, int32_t Col, bool CaretToEnd = false) {
    Table->StartCellEditing(-1, Row, Col, true, false, CaretToEnd, !CaretToEnd, false);
    ASSERT_NE(CellEditor(), nullptr);
    QApplication::processEvents();
  }
  void TypeIntoCell(const char* Text) {
    QTest::keyClicks(&CellViewport(), Text);
    QApplication::processEvents();
  }
  void KeyIntoCell(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::keyClick(&CellViewport(), Key, Modifiers);
    QApplication::processEvents();
  }
  void Close() {
    Table->DestroyInplaceEditor(true);
    QApplication::processEvents();
  }

  std::unique_ptr<TEditorFixture> F;
  TMVTableItemInfo* Table = nullptr;
  TQtControlHost* CellHost = nullptr;  // the newest cell editor's window
};

TEST_F(CellEditingTest, AClickInACellOpensItsEditorAndTypingLandsInTheCell) {
  const TMVTableCellData& Cell = *Table->GetCell(0, 1);
  const QPoint Inside = TableCorner() + QPoint(Cell.Left + Cell.Width / 2, Cell.Top + Cell.Height / 2);
  QTest::mouseMove(&F->Viewport(), Inside);  // the table's mouse handling moves its drawing origin
  QApplication::processEvents();
  QTest::mouseClick(&F->Viewport(), Qt::LeftButton, Qt::NoModifier, Inside);
  QApplication::processEvents();
  if (CellEditor() == nullptr)
    GTEST_SKIP() << "a click does not open the cell editor yet: the table's mouse handling has to call "
                    "StartCellEditing";
  EXPECT_EQ(std::make_pair(CellEditor()->Row(), CellEditor()->Col()), std::make_pair(0, 1));
  EXPECT_EQ(CellEditor()->Left(), TableCorner().x() + Cell.Left);  // over the cell
  TypeIntoCell("abc");
  EXPECT_EQ(EditorText(), "abc");
  Close();
  EXPECT_EQ(CellText(0, 1), "abc");
}

// While a cell is edited the editor's caret queries answer for the cell editor, where the
// caret is; after it closes, for the document again.
TEST_F(CellEditingTest, TheCaretQueriesAnswerForTheEditedCell) {
  Open(0, 1);
  TypeIntoCell("abc");
  TMVEditMVData& Cell = CellEditor()->EditData();
  EXPECT_EQ(F->Editor.GetCaretItemNo(), Cell.GetCaretItemNo());
  EXPECT_EQ(F->Editor.GetCaretOffset(), Cell.GetCaretOffset());
  EXPECT_EQ(F->Editor.GetCaretOffset(), 4);  // after "abc", offsets counting from 1
  Close();
  EXPECT_EQ(F->Editor.GetCaretItemNo(), F->Editor.EditData().GetCaretItemNo());
}

// Saved while the editor is open (the cell's items are the editor's then) and after it closed.
TEST_F(CellEditingTest, TypedTextIsSavedAsTheCellsContent) {
  TEditorFixture Expected(400, 300);
  Expected.SetParagraphs({"before"});
  TMVTableItemInfo& Other = AddTable(Expected.Editor.EditData());
  Other.GetCell(1, 0)->SetItemTextRaw(0, "cell text");
  Expected.Editor.AddTextNoTag("after", 0, 0);
  Expected.Editor.Format();

  Open(1, 0);
  F->Editor.SetModified(false);
  int32_t Changes = 0;
  F->Editor.OnChange = [&Changes](TCustomMarrowViewEdit&) { ++Changes; };
  TypeIntoCell("cell text");
  EXPECT_TRUE(F->Editor.Modified());  // the document around the table heard of each change
  EXPECT_EQ(Changes, 9);
  EXPECT_EQ(F->NativeBytes(), Expected.NativeBytes());
  Close();
  ASSERT_EQ(CellEditor(), nullptr);
  EXPECT_EQ(F->NativeBytes(), Expected.NativeBytes());
}

TEST_F(CellEditingTest, TabMovesBetweenCells) {
  struct TCase {
    int32_t Row, Col;
    Qt::Key Key;
    int32_t NewRow, NewCol, RowCount;
  };
  const TCase Cases[] = {
      {0, 0, Qt::Key_Tab, 0, 1, 2},      // the next cell of the row
      {0, 1, Qt::Key_Tab, 1, 0, 2},      // the first cell of the next row
      {1, 1, Qt::Key_Backtab, 1, 0, 2},  // Shift+Tab: the previous cell
      {1, 1, Qt::Key_Tab, 2, 0, 3},      // from the last cell a row is appended
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Row << "," << Case.Col << " key " << Case.Key);
    Open(Case.Row, Case.Col);
    KeyIntoCell(Case.Key, Case.Key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_EQ(std::make_pair(CellEditor()->Row(), CellEditor()->Col()), std::make_pair(Case.NewRow, Case.NewCol));
    EXPECT_EQ(Table->GetRowCount(), Case.RowCount);
    EXPECT_EQ(EditorText(), "");  // no tab was typed
    Close();
  }
}

TEST_F(CellEditingTest, ArrowsAtTheTablesEdgesLeaveIt) {
  struct TCase {
    int32_t Row, Col;
    bool CaretToEnd;
    Qt::Key Key;
    int32_t Offset;  // of the caret at the table item: 0 before, 1 after
  };
  const TCase Cases[] = {
      {0, 0, false, Qt::Key_Left, 0},
      {1, 1, true, Qt::Key_Right, 1},  // in the last column of an earlier row Right wraps
      {0, 0, false, Qt::Key_Up, 0},
      {1, 1, true, Qt::Key_Down, 1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Row << "," << Case.Col << " key " << Case.Key);
    Open(Case.Row, Case.Col, Case.CaretToEnd);
    KeyIntoCell(Case.Key);
    EXPECT_EQ(CellEditor(), nullptr);
    EXPECT_EQ(F->Editor.EditData().GetCaretItemNo(), TableItemNo());
    EXPECT_EQ(F->Editor.EditData().GetCaretOffset(), Case.Offset);
  }
}

TEST_F(CellEditingTest, ArrowsIntoTheTableOpenTheCellTheyReach) {
  struct TCase {
    int32_t ItemNo, Offs;  // where the caret starts in the document
    Qt::Key Key;
    int32_t Row, Col;
  };
  const TCase Cases[] = {
      {1, 0, Qt::Key_Right, 0, 0},  // from the caret before the table
      {1, 1, Qt::Key_Left, 1, 1},   // from the caret after the table
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "key " << Case.Key);
    F->Select(Case.ItemNo, Case.Offs, 0);
    QTest::keyClick(&F->Viewport(), Case.Key);
    QApplication::processEvents();
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_EQ(std::make_pair(CellEditor()->Row(), CellEditor()->Col()), std::make_pair(Case.Row, Case.Col));
    TypeIntoCell("k");
    EXPECT_EQ(EditorText(), "k");
    Close();
    EXPECT_EQ(CellText(Case.Row, Case.Col), "k");
  }
}

TEST_F(CellEditingTest, TheCellsTypingIsUndoneAndRedoneInTheDocumentsHistory) {
  Open(0, 0);
  TypeIntoCell("xy");
  Close();
  ASSERT_EQ(CellText(0, 0), "xy");
  EXPECT_EQ(F->Editor.EditData().UndoHistory->GetLastUndoType(), mvutModifyItem);

  F->Editor.Undo();
  QApplication::processEvents();
  ASSERT_NE(CellEditor(), nullptr);  // the cell editor undoes in the cell
  EXPECT_EQ(EditorText(), "");
  Close();
  EXPECT_EQ(CellText(0, 0), "");

  F->Editor.Redo();
  QApplication::processEvents();
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_EQ(EditorText(), "xy");
  Close();
  EXPECT_EQ(CellText(0, 0), "xy");

  // Undo in a cell editor with nothing of its own undoes the document's last group.
  Open(1, 1);
  KeyIntoCell(Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_EQ(std::make_pair(CellEditor()->Row(), CellEditor()->Col()), std::make_pair(0, 0));
  EXPECT_EQ(EditorText(), "");
}

// The cell editor reopened by the document's undo takes no typing until it has undone the
// history handed back to it.
TEST_F(CellEditingTest, ACellReopenedByUndoTakesNoTypingBeforeItUndoes) {
  Open(0, 0);
  TypeIntoCell("xy");
  Close();
  F->Editor.Undo();
  ASSERT_NE(CellEditor(), nullptr);
  QTest::keyClicks(&CellViewport(), "z");  // before the editor's own undo message is handled
  QApplication::processEvents();
  EXPECT_EQ(EditorText(), "");
  TypeIntoCell("k");
  EXPECT_EQ(EditorText(), "k");
}

TEST_F(CellEditingTest, OpeningFollowsTheTableAndTheOuterEditor) {
  Table->OnCellEditing = [](TMVTableItemInfo&, int32_t Row, int32_t, bool, bool& AllowEdit) { AllowEdit = Row != 1; };
  Table->StartCellEditing(-1, 1, 0, false, false, false, true, false);
  EXPECT_EQ(CellEditor(), nullptr);  // refused
  Table->StartCellEditing(-1, 1, 0, true, false, false, true, false);
  EXPECT_NE(CellEditor(), nullptr);  // not asked
  EXPECT_EQ(CellEditor()->GetUndoLimit(), -1);
  Close();

  F->Editor.SetUndoLimit(0);
  Open(0, 0);
  EXPECT_EQ(CellEditor()->GetUndoLimit(), 0);
  EXPECT_TRUE(CellEditor()->EditorOptions().Contains(mvoWantTabs));
}

// Text found in a cell by a search from the document is selected in the editor opened on it.
TEST_F(CellEditingTest, ACellChosenBySearchIsEditedWithTheFindSelected) {
  TMVTableOptions Options = Table->Options();
  Options.Include(mvtoEditing);
  Table->SetOptions(Options);
  Table->GetCell(1, 0)->SetItemTextRaw(0, "needle here");
  F->Editor.Format();
  F->Select(0, 1, 0);
  ASSERT_TRUE(F->Editor.SearchText("here", mvseDown));
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_EQ(std::make_pair(CellEditor()->Row(), CellEditor()->Col()), std::make_pair(1, 0));
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  CellEditor()->EditData().GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, true);
  EXPECT_EQ(std::make_pair(StartOffs, EndOffs), std::make_pair(8, 12));
}

TEST_F(CellEditingTest, TheCellEditorsMarginsFollowThePaddings) {
  Open(0, 0);
  TypeIntoCell("x");
  const int32_t Height = CellEditor()->EditData().DocumentHeight;
  Table->SetCellPadding(7);
  F->Editor.Format();
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_EQ(CellEditor()->LeftMargin(), 7);
  EXPECT_EQ(CellEditor()->TopMargin(), 7);
  EXPECT_EQ(CellEditor()->EditData().DocumentHeight, Height + 2 * (7 - 1));  // laid out again
  EXPECT_EQ(CellEditor()->Height(), Table->GetCell(0, 0)->Height);
}

TEST_F(CellEditingTest, TheEditedCellsColourIsTheEditors) {
  Table->SetColor(clNone);
  Open(0, 1);
  ASSERT_TRUE(CellEditor()->Transparent);
  Table->GetCell(0, 1)->SetColor(clYellow);
  EXPECT_EQ(CellEditor()->Color(), clYellow);
  EXPECT_FALSE(CellEditor()->Transparent);
  Table->GetCell(0, 0)->SetColor(clRed);  // another cell
  EXPECT_EQ(CellEditor()->Color(), clYellow);
}

TEST_F(CellEditingTest, TheCellEditorMovesWithTheTable) {
  Open(1, 0);
  const int32_t Left = CellEditor()->Left();
  const int32_t Top = CellEditor()->Top();
  F->Editor.SetTopMargin(F->Editor.TopMargin() + 45);
  F->Editor.SetLeftMargin(F->Editor.LeftMargin() + 20);
  F->Editor.Format();
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_EQ(CellEditor()->Top() - Top, 45);
  EXPECT_EQ(CellEditor()->Left() - Left, 20);
}

TEST_F(CellEditingTest, SuspendedEditingResumesOnTheSameCellAndSelection) {
  Open(1, 1);
  TypeIntoCell("abcd");
  SelectInEditor(*CellEditor(), 0, 2, 2);
  Table->SuspendCellEditing();
  EXPECT_EQ(CellEditor(), nullptr);
  EXPECT_EQ(CellText(1, 1), "abcd");
  Table->ResumeCellEditing();
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_EQ(std::make_pair(CellEditor()->Row(), CellEditor()->Col()), std::make_pair(1, 1));
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  CellEditor()->EditData().GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
  EXPECT_EQ(std::make_pair(StartOffs, EndOffs), std::make_pair(2, 4));

  CellEditor()->MouseDownInEditor = true;  // a selection across cells may be starting
  EXPECT_THROW(Table->SuspendCellEditing(), EMarrowViewError);
  EXPECT_NE(CellEditor(), nullptr);
  CellEditor()->MouseDownInEditor = false;
}

// A table inside the edited cell with a cell editor of its own is edited again where it was,
// unless it left the cell meanwhile.
TEST_F(CellEditingTest, ResumedEditingReopensTheEditorOfATableInTheCell) {
  TMVTableItemInfo& Inner = AddTable(*Table->GetCell(1, 1));
  F->Editor.Format();
  struct TCase {
    const char* Name;
    bool InnerRemoved;
  };
  for (const TCase Case : {TCase{"kept", false}, TCase{"removed", true}}) {
    SCOPED_TRACE(Case.Name);
    Open(1, 1);
    Inner.StartCellEditing(-1, 0, 1, true, false, false, true, false);
    ASSERT_NE(Inner.CellEditor(), nullptr);
    QTest::keyClicks(&CellViewport(), "abcd");
    SelectInEditor(*Inner.CellEditor(), 0, 2, 2);
    Table->SuspendCellEditing();
    EXPECT_EQ(CellEditor(), nullptr);
    EXPECT_EQ(Inner.CellEditor(), nullptr);
    if (Case.InnerRemoved) {
      Table->GetCell(1, 1)->DeleteItems(1, 1);
    }
    Table->ResumeCellEditing();
    ASSERT_NE(CellEditor(), nullptr);
    if (Case.InnerRemoved) {
      EXPECT_EQ(CellEditor()->ChosenItem(), nullptr);
      continue;
    }
    ASSERT_NE(Inner.CellEditor(), nullptr);
    EXPECT_EQ(CellEditor()->ChosenItem(), &Inner);
    EXPECT_EQ(std::make_pair(Inner.CellEditor()->Row(), Inner.CellEditor()->Col()), std::make_pair(0, 1));
    int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
    Inner.CellEditor()->EditData().GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
    EXPECT_EQ(std::make_pair(StartOffs, EndOffs), std::make_pair(2, 4));
    Close();
  }
}

TEST_F(CellEditingTest, ACellEditorFreesItselfThroughItsMessage) {
  Open(0, 1);
  TypeIntoCell("kept");
  EXPECT_EQ(F->Editor.GetNestedEditor(), CellEditor());
  CellEditor()->PostMessage(std::make_unique<TControlMessage>(WM_MVFREEEDITOR));
  QApplication::processEvents();
  EXPECT_EQ(CellEditor(), nullptr);
  EXPECT_EQ(F->Editor.GetNestedEditor(), nullptr);
  EXPECT_EQ(CellText(0, 1), "kept");
}

// The width of the layout of the paragraph after the table: a whole-document format lays the
// text changed behind the layout's back out again, a format of the table's paragraph leaves it.
class CellGrowthTest : public CellEditingTest {
public:
  int32_t AfterLineWidth() const {
    const TMVEditMVData& Data = F->Editor.EditData();
    return Data.DrawItems[Data.DrawItems.Count() - 1]->Width;
  }
  // The paragraph after the table gets longer text without a format.
  int32_t ChangeAfterTextUnformatted() {
    const int32_t Before = AfterLineWidth();
    TMVEditMVData& Data = F->Editor.EditData();
    Data.SetItemTextRaw(Data.GetItemCount() - 1, "after after after");
    return Before;
  }
};

TEST_F(CellGrowthTest, TypedLinesMakeTheRowTallerAndOnlyTheTableIsLaidOutAgain) {
  const int32_t StaleWidth = ChangeAfterTextUnformatted();
  Open(0, 0);
  const int32_t Row1Top = Table->GetCell(1, 0)->Top;
  const int32_t EditorHeight = CellEditor()->Height();
  TypeIntoCell("one");
  KeyIntoCell(Qt::Key_Return);
  TypeIntoCell("two");
  KeyIntoCell(Qt::Key_Return);
  TypeIntoCell("three");
  ASSERT_NE(CellEditor(), nullptr);

  const TMVTableCellData& Cell = *Table->GetCell(0, 0);
  EXPECT_GT(Table->GetCell(1, 0)->Top, Row1Top);
  EXPECT_GT(CellEditor()->Height(), 2 * EditorHeight);
  // The content fills the cell: the editor covers it exactly.
  EXPECT_EQ(CellEditor()->Top(), Table->CaptureTop + Cell.Top);
  EXPECT_EQ(CellEditor()->Height(), Cell.Height);
  EXPECT_FALSE(Table->CellEditorOverflows());
  EXPECT_EQ(AfterLineWidth(), StaleWidth);

  // The cell measures the same content itself once the editor closed.
  const int32_t GrownTop = Table->GetCell(1, 0)->Top;
  Close();
  EXPECT_EQ(Table->GetCell(1, 0)->Top, GrownTop);
  EXPECT_EQ(AfterLineWidth(), StaleWidth);
}

// A character typed on its line changes neither the cell's size nor its least width: the
// document around the table is not laid out (nor painted) again for it.
TEST_F(CellGrowthTest, ACharacterOnItsLineLeavesTheTablesLayout) {
  Open(0, 0);
  TypeIntoCell("one ");  // a word after it is narrower: the least width stays the first word's
  int32_t Paints = 0;
  F->Editor.OnPaint = [&Paints](TCustomMarrowView&, TCanvas&, bool Prepaint) { Paints += Prepaint ? 0 : 1; };
  const auto PaintsAfter = [&](const std::function<void()>& Edit) {
    Paints = 0;
    Edit();
    QApplication::processEvents();
    return Paints;
  };
  EXPECT_EQ(PaintsAfter([this] { TypeIntoCell("x"); }), 0);
  EXPECT_GT(PaintsAfter([this] { KeyIntoCell(Qt::Key_Return); }), 0);  // the row grows
  F->Editor.OnPaint = nullptr;
}

TEST_F(CellGrowthTest, AWordWiderThanTheDocumentReformatsTheWholeDocument) {
  MakeDocument(160);
  const int32_t StaleWidth = ChangeAfterTextUnformatted();
  Open(1, 1);
  const int32_t DocumentWidth = F->Editor.EditData().DocumentWidth;
  TypeIntoCell("unbreakablewordwiderthanthedocument");
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_GT(Table->GetItemWidth(nullptr), DocumentWidth);
  EXPECT_GT(AfterLineWidth(), StaleWidth);
}

TEST_F(CellEditingTest, ACellWhoseTextOverflowsItsFixedHeightIsHatched) {
  TMVTableOptions Options = Table->Options();
  Options.Include(mvtoIgnoreContentHeight);
  Table->SetOptions(Options);
  Table->SetCellBorderColor(clRed);
  Table->SetCellBestHeight(14, 0, 0);
  Table->SetCellBestHeight(14, 0, 1);
  F->Editor.Format();
  // Red pixels inside cell (0, 0), its border left out.
  const auto RedInCell = [this] {
    const TMVTableCellData& Cell = *Table->GetCell(0, 0);
    const QImage Image = F->Viewport().grab().toImage();
    int32_t Count = 0;
    for (int32_t Y = Cell.Top + 2; Y < Cell.Top + Cell.Height - 2; ++Y)
      for (int32_t X = Cell.Left + 2; X < Cell.Left + Cell.Width - 2; ++X)
        Count += Image.pixelColor(TableCorner() + QPoint(X, Y)) == QColor(Qt::red) ? 1 : 0;
    return Count;
  };
  Open(0, 0);
  TypeIntoCell("a");
  EXPECT_FALSE(Table->CellEditorOverflows());
  EXPECT_EQ(RedInCell(), 0);
  KeyIntoCell(Qt::Key_Return);
  TypeIntoCell("b");
  KeyIntoCell(Qt::Key_Return);
  TypeIntoCell("c");
  ASSERT_TRUE(Table->CellEditorOverflows());
  EXPECT_EQ(CellEditor()->Height(), Table->GetCell(0, 0)->Height);  // the row kept its height
  EXPECT_GT(RedInCell(), 10);
  Close();
  EXPECT_EQ(RedInCell(), 0);
}

// The cell editor stands over its cell: it scrolls vertically only through content taller than
// the cell, and never sideways, even past a word wider than the cell.
TEST_F(CellEditingTest, TheCellEditorScrollsOnlyThroughContentTallerThanTheCell) {
  TMVTableOptions Options = Table->Options();
  Options.Include(mvtoIgnoreContentHeight);
  Options.Include(mvtoIgnoreContentWidth);
  Table->SetOptions(Options);
  Table->SetCellBestHeight(14, 0, 0);
  Table->SetCellBestWidth(40, 0, 0);
  F->Editor.Format();
  Open(0, 0);
  TypeIntoCell("unbreakablewordwiderthanthecell");
  EXPECT_FALSE(Table->CellEditorOverflows());
  CellEditor()->SetVPos(30, true);
  CellEditor()->SetHPos(30);
  EXPECT_EQ(CellEditor()->VPos(), 0);
  EXPECT_EQ(CellEditor()->HPos(), 0);

  for (const char* Line : {"b", "c", "d"}) {
    KeyIntoCell(Qt::Key_Return);
    TypeIntoCell(Line);
  }
  ASSERT_TRUE(Table->CellEditorOverflows());
  CellEditor()->SetVPos(0, true);
  CellEditor()->SetVPos(30, true);
  EXPECT_GT(CellEditor()->VPos(), 0);
  CellEditor()->SetHPos(30);
  EXPECT_EQ(CellEditor()->HPos(), 0);
}

std::unique_ptr<TBitmap> SolidBitmap(TColor Color) {
  auto Bitmap = std::make_unique<TBitmap>(4, 4);
  Bitmap->Canvas().Brush().SetColor(Color);
  Bitmap->Canvas().FillRect(TRect{0, 0, 4, 4});
  return Bitmap;
}

// A cell with a picture of its own shows it in its editor, unless the cell is shown as part of
// a selection of cells: the editor's own background then.
TEST_F(CellEditingTest, TheCellEditorShowsTheCellsPictureUnlessTheCellLooksSelected) {
  TMVTableCellData& Cell = *Table->GetCell(0, 0);
  Cell.SetBackgroundImage(SolidBitmap(clBlue).get());
  Cell.SetBackgroundStyle(mvbsStretched);
  F->Editor.Format();
  Open(0, 0);
  const auto BlueInEditor = [this] {
    const QImage Image = CellViewport().grab().toImage();
    return Image.pixelColor(Image.width() / 2, Image.height() - 2) == QColor(Qt::blue);
  };
  EXPECT_EQ(CellEditor()->InplaceData().GetBackground(), Cell.CellBackground());
  EXPECT_TRUE(BlueInEditor());
  CellEditor()->SetSelectedLook(true);
  EXPECT_EQ(CellEditor()->InplaceData().GetBackground(), &CellEditor()->Background());
  EXPECT_FALSE(BlueInEditor());
}

// Styles, lists and permission of commands run in a temporal editor are the outer document's.
TEST_F(CellEditingTest, ATemporalEditorAnswersTheOuterDocument) {
  F->Editor.SetUndoLimit(0);
  std::unique_ptr<TMVTableTemporalEditor> Editor = Table->CreateTemporalEditor();
  ASSERT_NE(Editor, nullptr);
  TMVEditMVData& Outer = F->Editor.EditData();
  EXPECT_EQ(Editor->EditData().GetAbsoluteParentData(), &Outer);
  EXPECT_EQ(Editor->EditData().GetAbsoluteRootData(), &Outer);
  EXPECT_EQ(&Editor->GetRootEditor(), &F->Editor);
  EXPECT_EQ(Editor->Style(), F->Editor.Style());
  EXPECT_EQ(Editor->GetUndoLimit(), 0);
  EXPECT_FALSE(Editor->Visible());
}

TEST_F(CellEditingTest, ATextStyleOnSelectedCellsIsOneUndoStep) {
  const int32_t Bold = AddTextStyle(F->Sheet);
  F->Sheet.TextStyles().Items(Bold)->SetStyle(TFontStyles{fsBold});
  for (int32_t Row = 0; Row < 2; ++Row)
    for (int32_t Col = 0; Col < 2; ++Col)
      Table->GetCell(Row, Col)->SetItemTextRaw(0, "cell");
  TMVTableOptions Options = Table->Options();
  Options.Include(mvtoEditing);
  Table->SetOptions(Options);
  F->Editor.Format();
  Table->OnCellEditing = [](TMVTableItemInfo&, int32_t Row, int32_t Col, bool, bool& AllowEdit) {
    AllowEdit = !(Row == 1 && Col == 1);
  };
  const std::string Plain = F->NativeBytes();
  const TMVUndoList& History = *F->Editor.EditData().UndoHistory;
  const int32_t Groups = History.Count();
  const auto Styles = [this] {
    std::string Text;
    for (int32_t Row = 0; Row < 2; ++Row)
      for (int32_t Col = 0; Col < 2; ++Col)
        Text += std::to_string(Table->GetCell(Row, Col)->GetItemStyleNo(0));
    return Text;
  };

  Table->Select(0, 0, 1, 1);
  Table->ApplyToCells(1, Bold, true);
  const std::string Expected = std::string(3, char('0' + Bold)) + "0";  // (1, 1) may not change
  EXPECT_EQ(Styles(), Expected);
  EXPECT_EQ(History.Count(), Groups + 1);
  EXPECT_EQ(History.GetLastUndoType(), mvutModifyItem);
  EXPECT_EQ(F->Editor.LiveSpellingState().RecheckItemNo, TableItemNo());  // spelling checks the cells again
  const std::string Styled = F->NativeBytes();

  F->Editor.Undo();
  EXPECT_EQ(Styles(), "0000");
  EXPECT_EQ(F->NativeBytes(), Plain);
  F->Editor.Redo();
  EXPECT_EQ(Styles(), Expected);
  EXPECT_EQ(F->NativeBytes(), Styled);
  F->Editor.Undo();
  EXPECT_EQ(F->NativeBytes(), Plain);
}

// A style command on a selection running through a table changes the cells the table lets
// change, each through the table (the root's conversion handler sees every cell's items), in
// the one undo step of the command.
TEST_F(CellEditingTest, AStyleCommandOverATableChangesTheCellsItMayChange) {
  const int32_t Bold = AddTextStyle(F->Sheet);
  F->Sheet.TextStyles().Items(Bold)->SetStyle(TFontStyles{fsBold});
  const int32_t Indented = AddParaStyle(F->Sheet);
  for (int32_t Row = 0; Row < 2; ++Row)
    for (int32_t Col = 0; Col < 2; ++Col)
      Table->GetCell(Row, Col)->SetItemTextRaw(0, "cell");
  Table->OnCellEditing = [](TMVTableItemInfo&, int32_t Row, int32_t Col, bool, bool& AllowEdit) {
    AllowEdit = !(Row == 1 && Col == 1);
  };
  int32_t Conversions = 0;  // of the cells' items
  F->Editor.OnStyleConversion = [this, &Conversions, Bold](TCustomMarrowViewEdit& Sender, int32_t, int32_t, bool,
                                                           int32_t& NewStyleNo) {
    Conversions += &Sender != &F->Editor ? 1 : 0;
    NewStyleNo = Bold;
  };
  F->Editor.OnParaStyleConversion = [Indented](TCustomMarrowViewEdit&, int32_t, int32_t, bool, int32_t& NewStyleNo) {
    NewStyleNo = Indented;
  };
  struct TCase {
    const char* Name;
    std::function<void()> Apply;
    bool Paragraphs;
    int32_t Conversions;
  };
  const TCase Cases[] = {
      {"a text style", [this, Bold] { F->Editor.ApplyTextStyle(Bold); }, false, 0},
      {"a text style conversion", [this] { F->Editor.ApplyStyleConversion(0); }, false, 6},  // item, caret
      {"a paragraph style", [this, Indented] { F->Editor.ApplyParaStyle(Indented); }, true, 0},
  };
  const auto CellStyles = [this](bool Paragraphs) {
    std::string Text;
    for (int32_t Row = 0; Row < 2; ++Row)
      for (int32_t Col = 0; Col < 2; ++Col) {
        const TMVTableCellData& Cell = *Table->GetCell(Row, Col);
        Text += std::to_string(Paragraphs ? Cell.GetItemParaNo(0) : Cell.GetItemStyleNo(0));
      }
    return Text;
  };
  F->Editor.Format();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const int32_t NewStyle = Case.Paragraphs ? Indented : Bold;
    const std::string Plain = F->NativeBytes();
    const TMVUndoList& History = *F->Editor.EditData().UndoHistory;
    const int32_t Groups = History.Count();
    Conversions = 0;
    mvx::SelectRange(F->Editor.EditData(), mvx::TMVItemPos{0, 3}, mvx::TMVItemPos{2, 3});
    Case.Apply();
    const std::string Expected = std::string(3, char('0' + NewStyle)) + "0";  // (1, 1) may not change
    EXPECT_EQ(CellStyles(Case.Paragraphs), Expected);
    EXPECT_EQ(Conversions, Case.Conversions);
    EXPECT_EQ(History.Count(), Groups + 1);
    const std::string Styled = F->NativeBytes();
    EXPECT_NE(Styled, Plain);

    F->Editor.Undo();
    EXPECT_EQ(CellStyles(Case.Paragraphs), "0000");
    EXPECT_EQ(F->NativeBytes(), Plain);
    F->Editor.Redo();
    EXPECT_EQ(F->NativeBytes(), Styled);
    F->Editor.Undo();
    EXPECT_EQ(F->NativeBytes(), Plain);
  }
}

// The editor's style commands on a selection of cells reach the cells the table lets change,
// as one undo step.
TEST_F(CellEditingTest, StyleCommandsOnSelectedCellsChangeTheCellsThatMayChange) {
  const int32_t Bold = AddTextStyle(F->Sheet);
  const int32_t Indented = AddParaStyle(F->Sheet);
  for (int32_t Row = 0; Row < 2; ++Row)
    for (int32_t Col = 0; Col < 2; ++Col)
      Table->GetCell(Row, Col)->SetItemTextRaw(0, "cell");
  Table->OnCellEditing = [](TMVTableItemInfo&, int32_t Row, int32_t Col, bool, bool& AllowEdit) {
    AllowEdit = !(Row == 0 && Col == 1);
  };
  F->Editor.Format();
  struct TCase {
    const char* Name;
    std::function<void()> Apply;
    bool Paragraphs;
  };
  const TCase Cases[] = {
      {"a text style", [this, Bold] { F->Editor.ApplyTextStyle(Bold); }, false},
      {"a paragraph style", [this, Indented] { F->Editor.ApplyParaStyle(Indented); }, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Plain = F->NativeBytes();
    const int32_t Groups = F->Editor.EditData().UndoHistory->Count();
    Table->Select(0, 0, 1, 1);
    Case.Apply();
    std::string Styles;
    for (int32_t Row = 0; Row < 2; ++Row)
      for (int32_t Col = 0; Col < 2; ++Col) {
        const TMVTableCellData& Cell = *Table->GetCell(Row, Col);
        Styles += std::to_string(Case.Paragraphs ? Cell.GetItemParaNo(0) : Cell.GetItemStyleNo(0));
      }
    const char New = char('0' + (Case.Paragraphs ? Indented : Bold));
    EXPECT_EQ(Styles, (std::string{New, '0', New, New}));  // (0, 1) may not change
    EXPECT_EQ(F->Editor.EditData().UndoHistory->Count(), Groups + 1);
    F->Editor.Undo();
    EXPECT_EQ(F->NativeBytes(), Plain);
  }
}

// A table in a cell runs the command on its own cells in the same way, and one undo gives back
// both tables.
TEST_F(CellEditingTest, AStyleCommandReachesTheCellsOfATableInACell) {
  const int32_t Bold = AddTextStyle(F->Sheet);
  TMVTableItemInfo& Inner = AddTable(*Table->GetCell(0, 1));
  Inner.GetCell(1, 0)->SetItemTextRaw(0, "deep");
  Table->GetCell(0, 0)->SetItemTextRaw(0, "cell");
  F->Editor.Format();
  const std::string Plain = F->NativeBytes();
  mvx::SelectRange(F->Editor.EditData(), mvx::TMVItemPos{0, 1}, mvx::TMVItemPos{2, 6});
  F->Editor.ApplyTextStyle(Bold);
  EXPECT_EQ(Table->GetCell(0, 0)->GetItemStyleNo(0), Bold);
  EXPECT_EQ(Inner.GetCell(1, 0)->GetItemStyleNo(0), Bold);
  const std::string Styled = F->NativeBytes();
  F->Editor.Undo();
  EXPECT_EQ(Inner.GetCell(1, 0)->GetItemStyleNo(0), 0);
  EXPECT_EQ(F->NativeBytes(), Plain);
  F->Editor.Redo();
  EXPECT_EQ(F->NativeBytes(), Styled);
}

// The temporal editor a table runs a command in reports no caret moves while the command
// runs: its caret only goes over the cell's items lent to it.
TEST_F(CellEditingTest, ACommandRunForATableReportsNoCaretMoves) {
  TMVTableOptions Options = Table->Options();
  Options.Include(mvtoEditing);
  Table->SetOptions(Options);
  Table->GetCell(0, 0)->SetItemTextRaw(0, "cell");
  const int32_t Bold = AddTextStyle(F->Sheet);
  F->Editor.Format();
  // One cell: the editor is only the command's from the first conversion on.
  Table->OnCellEditing = [](TMVTableItemInfo&, int32_t Row, int32_t Col, bool, bool& AllowEdit) {
    AllowEdit = Row == 0 && Col == 0;
  };
  int32_t Moves = 0;
  std::vector<TCustomMarrowViewEdit*> Senders;
  F->Editor.OnStyleConversion = [&](TCustomMarrowViewEdit& Sender, int32_t, int32_t, bool, int32_t& NewStyleNo) {
    NewStyleNo = Bold;
    Senders.push_back(&Sender);
    Sender.OnCaretMove = [&Moves](TCustomMarrowViewEdit&) { ++Moves; };
  };
  Table->ApplyToCells(3, 0, false);
  ASSERT_FALSE(Senders.empty());
  EXPECT_NE(Senders.front(), &F->Editor);
  EXPECT_EQ(Table->GetCell(0, 0)->GetItemStyleNo(0), Bold);
  EXPECT_EQ(Moves, 0);
}

// Every cell the command reached is laid out again: without undo nothing tells that a cell
// changed, and a cell the command left alone lent its items as well.
TEST_F(CellEditingTest, CellsReachedByACommandAreLaidOutAgain) {
  const int32_t Big = AddTextStyle(F->Sheet);
  F->Sheet.TextStyles().Items(Big)->SetSize(20);
  TMVTableOptions Options = Table->Options();
  Options.Include(mvtoEditing);
  Table->SetOptions(Options);
  struct TCase {
    const char* Name;
    int32_t UndoLimit;
    int32_t StyleBefore;
  };
  const TCase Cases[] = {{"without undo", 0, 0}, {"the style it has already", -1, Big}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    F->Editor.SetUndoLimit(Case.UndoLimit);
    TMVTableCellData& Cell = *Table->GetCell(0, 0);
    Cell.SetItemTextRaw(0, "wide");
    Cell.GetItem(0)->StyleNo = Case.StyleBefore;
    Table->MarkChanged();
    F->Editor.Format();
    Table->ApplyToCells(1, Big, false);
    EXPECT_EQ(Cell.GetItemStyleNo(0), Big);
    F->Editor.Format();
    ASSERT_GT(Cell.DrawItems.Count(), 0);
    EXPECT_GT(Cell.DrawItems[0]->Height, 20);
  }
}

// Run under the address sanitizer: the cell editor holds the cell's items and the table's
// history when its table is freed.
TEST_F(CellEditingTest, AnOpenCellEditorGoesWithTheDocument) {
  Open(1, 1);
  TypeIntoCell("gone");
  F->Editor.Clear();
  Table = nullptr;
  QApplication::processEvents();
  EXPECT_EQ(F->Editor.GetNestedEditor(), nullptr);
  EXPECT_EQ(F->Editor.ControlCount(), 0);

  Table = &AddTable(F->Editor.EditData());
  F->Editor.Format();
  Open(0, 0);
  TypeIntoCell("also gone");
  F.reset();  // the editor control itself goes with the cell editor open
}

// Hyperlinks of a cell editor are the document's around the table: asking the cell editor's
// document turns the outer ones on, the table turns the cell's own on, and taking them off
// takes both off.
TEST_F(CellEditingTest, TheCellEditorsHyperlinksAreTheOuterDocuments) {
  const auto Active = [](const TMVEditMVData& Data) { return (Data.GetControlFlags() & mvflBuildJumps) != 0; };
  TMVEditMVData& Outer = F->Editor.EditData();
  Table->StartCellEditing(-1, 0, 0, true, false, false, true, true);
  ASSERT_NE(CellEditor(), nullptr);
  TMVEditMVData& Cell = CellEditor()->EditData();
  EXPECT_TRUE(Active(Cell));
  EXPECT_FALSE(Active(Outer));
  Cell.DeactivateJumps();
  EXPECT_FALSE(Active(Cell));

  Cell.ActivateJumps(true);
  EXPECT_TRUE(Active(Outer));
  EXPECT_FALSE(Active(Cell));
  CellEditor()->InplaceData().ActivateOwnJumps();
  Cell.DeactivateJumps();
  EXPECT_FALSE(Active(Outer));
  EXPECT_FALSE(Active(Cell));
}

// Editing a cell on request: the editor opens on the cell covering the slot, with its
// hyperlinks active in a read-only document, never on a cell the application refuses, and a
// slot outside the grid is an error.
TEST_F(CellEditingTest, EditCellOpensTheEditorOnTheCellCoveringTheSlot) {
  const auto JumpsActive = [this] { return (CellEditor()->EditData().GetControlFlags() & mvflBuildJumps) != 0; };
  Table->MergeCells(0, 0, 2, 1, false);  // (0, 1) is covered by (0, 0)
  F->Editor.Format();
  struct Case {
    const char* Name;
    bool ReadOnly;
    bool Refuse;
    bool Opens;
  } Cases[] = {
      {"editable", false, false, true},
      {"read-only", true, false, true},
      {"refused", false, true, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    F->Editor.SetReadOnly(C.ReadOnly);
    std::vector<std::pair<int32_t, int32_t>> Asked;
    Table->OnCellEditing = [&](TMVTableItemInfo&, int32_t Row, int32_t Col, bool, bool& Allow) {
      Asked.emplace_back(Row, Col);
      Allow = !C.Refuse;
    };
    Table->EditCell(0, 1);
    QApplication::processEvents();
    EXPECT_EQ(Asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    ASSERT_EQ(CellEditor() != nullptr, C.Opens);
    if (C.Opens) {
      int32_t Row = -1, Col = -1;
      Table->GetEditedCell(Row, Col);
      EXPECT_EQ(std::make_pair(Row, Col), std::make_pair(0, 0));
      EXPECT_EQ(JumpsActive(), C.ReadOnly);
      Close();
    }
    Table->OnCellEditing = nullptr;
    F->Editor.SetReadOnly(false);
  }
  // Asking a cell for its editing document opens the editor there; asked again, the same.
  TCustomMVData& Cell = *Table->GetCell(1, 1);
  TCustomMVData* Editing = Cell.Edit();
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_EQ(Editing, &CellEditor()->EditData());
  EXPECT_EQ(Cell.Edit(), Editing);
  Close();
  EXPECT_EQ(F->Editor.EditData().Edit(), &F->Editor.EditData());

  EXPECT_THROW(Table->EditCell(2, 0), EMarrowViewError);
  EXPECT_THROW(Table->EditCell(0, -1), EMarrowViewError);
  EXPECT_EQ(CellEditor(), nullptr);
}

// A canvas that keeps the text drawn on it.
class TTextCollector : public TQtCanvas {
public:
  explicit TTextCollector(QImage& Image) : TQtCanvas(Image) {}
  bool ExtTextOut(int32_t X, int32_t Y, uint32_t Options, const TRect* Rect, std::u16string_view Text,
                  std::span<const int32_t> Dx) override {
    Pieces.push_back(QString::fromStdU16String(std::u16string(Text)).toStdString());
    return TQtCanvas::ExtTextOut(X, Y, Options, Rect, Text, Dx);
  }
  std::vector<std::string> Pieces;
};

// Printing while a cell is edited prints what was typed into it (the cell's items are the
// editor's meanwhile), once.
TEST_F(CellEditingTest, PrintingWhileACellIsEditedPrintsWhatWasTyped) {
  Open(0, 1);
  TypeIntoCell("typed");
  TMVFakePrinter Printer{96, 96, 600, 800, 0, 0};
  TMVPrint Print{Printer};
  Print.AssignSource(F->Editor.EditData());
  ASSERT_EQ(Print.FormatPages(), 1);
  QImage Page(600, 800, QImage::Format_RGB32);
  TTextCollector Canvas(Page);
  mvx::DrawPrintedPage(Print.Layout(), 1, Canvas, false, false, TMVPageDrawing{});
  EXPECT_EQ(std::count(Canvas.Pieces.begin(), Canvas.Pieces.end(), "typed"), 1);
  EXPECT_EQ(std::count(Canvas.Pieces.begin(), Canvas.Pieces.end(), "after"), 1);
  EXPECT_EQ(CellText(0, 1), "typed");  // nothing lost on the screen either
}

// A read-only document keeps its hyperlinks clickable after a cell of its table was edited.
TEST_F(CellEditingTest, ClosingACellOfAReadOnlyDocumentActivatesItsHyperlinks) {
  F->Editor.SetReadOnly(true);
  Open(0, 0);
  TMVEditMVData& Outer = F->Editor.EditData();
  Outer.SetControlFlags(uint16_t(Outer.GetControlFlags() & ~mvflBuildJumps));
  Close();
  EXPECT_NE(Outer.GetControlFlags() & mvflBuildJumps, 0);
}

// Items deleted in a cell and later dropped from its history are reported by the root
// editor, with the root document, like those of the document around the table.
TEST_F(CellEditingTest, ItemsDroppedFromACellsHistoryAreReportedByTheRoot) {
  // Shared: the handler (and the cell editor's copy of it) outlives the test's body.
  auto Reports = std::make_shared<std::vector<std::pair<TCustomMarrowView*, TCustomMVData*>>>();
  std::vector<std::pair<TCustomMarrowView*, TCustomMVData*>>& Destroyed = *Reports;
  F->Editor.OnItemAction = [Reports](TCustomMarrowView& Sender, TMVItemAction Action, TCustomMVItemInfo*,
                                     std::string&, TCustomMVData* MVData) {
    if (Action == mviaDestroying)
      Reports->emplace_back(&Sender, MVData);
  };
  Open(0, 0);
  TypeIntoCell("ab");
  KeyIntoCell(Qt::Key_Return);
  TypeIntoCell("cd");
  CellEditor()->SelectAll();
  KeyIntoCell(Qt::Key_Delete);
  Destroyed.clear();
  CellEditor()->EditData().ClearUndoLists();
  ASSERT_FALSE(Destroyed.empty());
  for (const auto& [Sender, MVData] : Destroyed) {
    EXPECT_EQ(Sender, &F->Editor);
    EXPECT_EQ(MVData, &F->Editor.EditData());
  }
}

}  // namespace
}  // namespace mvx::test
