// What a table's cell editor paints, read back as pixels from real widgets: a transparent
// editor shows what the cell showed before it opened (the document's background behind the
// table, the table's, the cell's picture).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/edit/EditMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceData.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "platform/controls/QtHost.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "tests/engine/tables/TableMouseSupport.h"
#include "tests/support/CellEditorWindow.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::test {
namespace {

// A W x H bitmap of two colours: First in its left half, Second in its right half.
std::unique_ptr<TBitmap> TwoColourBitmap(int32_t W, int32_t H, TColor First, TColor Second) {
  auto Bitmap = std::make_unique<TBitmap>(W, H);
  TCanvas& C = Bitmap->Canvas();
  C.Brush().SetColor(First);
  C.FillRect(TRect{0, 0, W / 2, H});
  C.Brush().SetColor(Second);
  C.FillRect(TRect{W / 2, 0, W, H});
  return Bitmap;
}

QImage Grab(QWidget& Viewport) {
  QApplication::processEvents();
  return Viewport.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// "before", a 2 x 2 table with empty cells, "after"; each cell editor gets a window of its own.
class InplacePaintingTest : public testing::Test {
public:
  InplacePaintingTest() {
    mvx::RegisterTableItemType();
    mvx::SetCellEditorHostFactory([this](TCustomControl& Editor, TCustomControl&) {
      auto Host = MakeCellEditorWindow(Editor);
      CellHost = Host.get();
      return std::unique_ptr<TControlHost>(std::move(Host));
    });
    F = std::make_unique<TEditorFixture>(400, 300);
    F->SetParagraphs({"before"});
    TMVEditMVData& Data = F->Editor.EditData();
    auto Owned = std::make_unique<TMVTableItemInfo>(2, 2, &Data);
    Table = Owned.get();
    Table->SetCellPadding(6);
    Data.AddItem("", std::move(Owned));
    F->Editor.AddTextNoTag("after", 0, 0);
  }
  ~InplacePaintingTest() override {
    F.reset();
    mvx::SetCellEditorHostFactory(nullptr);
  }

  void ShowFormatted() {
    F->Show();
    F->Editor.Format();
    QApplication::processEvents();
  }
  TMVTableInplaceEdit* CellEditor() const { return Table->CellEditor(); }
  // A click into the middle of cell (Row, Col) of the view opens its editor.
  void Open(int32_t Row, int32_t Col) {
    const TMVTableCellData& Cell = *Table->GetCell(Row, Col);
    const QPoint At = TableOrigin(F->Editor.EditData(), *Table) +
                      QPoint(Cell.Left + Cell.Width / 2, Cell.Top + Cell.Height / 2);
    Send(F->Viewport(), QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
    ASSERT_NE(CellEditor(), nullptr);
    Send(CellHost->Viewport(), QEvent::MouseButtonRelease,
         At - QPoint(CellEditor()->Left(), CellEditor()->Top()), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&CellHost->Widget()));
  }
  static void Send(QWidget& Target, QEvent::Type Type, QPoint At, Qt::MouseButton Button,
                   Qt::MouseButtons Held) {
    QMouseEvent Event(Type, QPointF(At), Target.mapToGlobal(QPointF(At)), Button, Held,
                      Qt::NoModifier);
    QApplication::sendEvent(&Target, &Event);
  }

  // The points of a W x H area of the editor's client area, from Corner, whose colour Shown
  // gives (none: left out) and which differ from View's at their place in the view.
  int32_t CountDiffering(const QImage& View, QPoint Corner, int32_t W, int32_t H,
                         const std::function<std::optional<QColor>(int32_t X, int32_t Y)>& Shown) {
    const QPoint InView = Corner + QPoint(CellEditor()->Left(), CellEditor()->Top());
    int32_t Differing = 0;
    for (int32_t Y = 0; Y < H; ++Y)
      for (int32_t X = 0; X < W; ++X)
        if (const std::optional<QColor> C = Shown(X, Y);
            C && *C != View.pixelColor(InView + QPoint(X, Y)))
          ++Differing;
    return Differing;
  }

  // The pixels of the editor's window that differ from View's at the editor's place, leaving out
  // the caret's column.
  int32_t PixelsDifferingFromView(const QImage& View) {
    const QImage Shown = Grab(CellHost->Viewport());
    const TRect Caret = CellEditor()->CaretRect();
    return CountDiffering(View, {0, 0}, Shown.width(), Shown.height(), [&](int32_t X, int32_t Y) {
      const bool OnCaret =
          X >= Caret.Left - 1 && X <= Caret.Right && Y >= Caret.Top && Y < Caret.Bottom;
      return OnCaret ? std::nullopt : std::optional<QColor>(Shown.pixelColor(X, Y));
    });
  }

  // The pixels of the background the editor's document paints into a canvas covering Part
  // (client coordinates of the editor) that differ from View's at that place.
  int32_t PartDifferingFromView(const QImage& View, const TRect& Part) {
    TBitmap Painted(Part.Width(), Part.Height());
    CellEditor()->InplaceData().PaintBackground(Painted.Canvas(), Part);
    return CountDiffering(View, {Part.Left, Part.Top}, Part.Width(), Part.Height(),
                          [&](int32_t X, int32_t Y) {
                            const TColor C = Painted.Pixel(X, Y);
                            return std::optional<QColor>(
                                QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)));
                          });
  }

  std::unique_ptr<TEditorFixture> F;
  TMVTableItemInfo* Table = nullptr;
  TQtControlHost* CellHost = nullptr;  // the newest cell editor's window
};

// The document has a tiled picture of red and yellow stripes; the table has no colour. The
// table may have a picture of green and white stripes, the cell a small blue one in its middle
// and a colour. The cell's row is taller than its one line (its neighbour has three), so its
// content and editor stand lower by its alignment. The editor over the cell shows what the view
// showed there (what lies behind a cell without colour), also when it paints only a part of
// itself.
TEST_F(InplacePaintingTest, TheEditorShowsWhatTheCellShowed) {
  struct TCase {
    const char* Name;
    bool TablePicture;
    bool CellPicture;
    TColor CellColor;
    TMVCellVAlign VAlign;
  };
  TMVTableCellData& Neighbour = *Table->GetCell(1, 0);
  Neighbour.SetItemTextRaw(0, "one");
  Neighbour.AddTextNoTag("two", 0, 0);
  Neighbour.AddTextNoTag("three", 0, 0);
  for (const TCase Case : {TCase{"the cell's picture", false, true, clNone, mvcMiddle},
                           TCase{"the table's and the cell's", true, true, clNone, mvcMiddle},
                           TCase{"no picture but the document's", false, false, clNone, mvcBottom},
                           TCase{"the cell's picture on its colour", true, true, clAqua, mvcMiddle},
                           TCase{"the cell's at the bottom", true, true, clNone, mvcBottom},
                           TCase{"the cell's at the top", true, true, clNone, mvcTop}}) {
    SCOPED_TRACE(Case.Name);
    F->Editor.Background().AssignImage(TwoColourBitmap(10, 10, clRed, clYellow), nullptr, false);
    F->Editor.SetBackgroundStyle(bsTiled);
    Table->SetColor(clNone);
    Table->SetOptions(Table->Options().Include(mvtoHideGridLines));
    Table->SetBackgroundImage(Case.TablePicture ? TwoColourBitmap(6, 6, clGreen, clWhite).get()
                                                : nullptr);
    Table->SetBackgroundStyle(Case.TablePicture ? mvbsTiled : mvbsColor);
    TMVTableCellData& Cell = *Table->GetCell(1, 1);
    Cell.SetColor(Case.CellColor);
    Cell.SetBackgroundImage(Case.CellPicture ? TwoColourBitmap(8, 8, clBlue, clBlue).get()
                                             : nullptr);
    Cell.SetBackgroundStyle(Case.CellPicture ? mvbsCentered : mvbsColor);
    Cell.SetVAlign(Case.VAlign);
    ShowFormatted();
    const QImage View = Grab(F->Viewport());
    Open(1, 1);
    EXPECT_EQ(CellEditor()->Transparent, Case.CellColor == clNone);
    EXPECT_EQ(PixelsDifferingFromView(View), 0);
    EXPECT_EQ(PartDifferingFromView(View, TRect{13, 3, 57, 17}), 0) << "a part painted alone";
    Table->DestroyInplaceEditor(true);
  }
}

// An item's background in the edited cell is what the cell answers for it: the paragraph's
// colour, the cell's, and for a cell without colour in a table without one what lies behind
// the table (here the document's tiled picture).
TEST_F(InplacePaintingTest, AnItemsBackgroundInTheEditedCellIsTheCells) {
  struct TCase {
    const char* Name;
    TColor CellColor;
    TColor ParaColor;
    TColor Color;
    bool UseBitmap;
  } Cases[] = {
      {"behind the table", clNone, clNone, clWhite, true},
      {"the cell's colour", clAqua, clNone, clAqua, false},
      {"the paragraph's colour", clAqua, clLime, clLime, false},
  };
  F->Editor.Background().AssignImage(TwoColourBitmap(10, 10, clRed, clYellow), nullptr, false);
  F->Editor.SetBackgroundStyle(bsTiled);
  Table->SetColor(clNone);
  TParaInfo& Para = *F->Sheet.ParaStyles().Add();
  const int32_t Coloured = F->Sheet.ParaStyles().Count() - 1;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMVTableCellData& Cell = *Table->GetCell(0, 0);
    Cell.SetColor(C.CellColor);
    Para.Background().SetColor(C.ParaColor);
    Cell.GetItem(0)->ParaNo = C.ParaColor != clNone ? Coloured : 0;
    ShowFormatted();
    Open(0, 0);
    TColor Color = clNone;
    std::unique_ptr<TBitmap> Bitmap;
    bool UseBitmap = false;
    CellEditor()->InplaceData().GetItemBackground(0, TRect{0, 0, 20, 10}, false, Color, Bitmap, UseBitmap);
    EXPECT_EQ(UseBitmap, C.UseBitmap);
    if (!C.UseBitmap)
      EXPECT_EQ(Color, C.Color);
    Table->DestroyInplaceEditor(true);
  }
}

// Pictures of the cell and the table reach the items inside: the background under an item's
// line is the cell's picture (in the cell's place) over the table's (in the table's place),
// unless the cell's colour or its opaque picture hides the table.
TEST_F(InplacePaintingTest, AnItemsBackgroundCarriesTheCellsAndTheTablesPictures) {
  enum TShows { Table_, Cell_, Colour };
  const struct {
    const char* Name;
    bool TablePicture;
    bool CellPicture;
    TColor CellColor;
    TShows Shows;
  } Cases[] = {
      {"the table's picture behind a clear cell", true, false, clNone, Table_},
      {"the cell's picture over the table's", true, true, clNone, Cell_},
      {"the cell's picture over its colour", false, true, clAqua, Cell_},
      {"the cell's colour over the table's picture", true, false, clAqua, Colour},
  };
  const auto TablePicture = TwoColourBitmap(10, 10, clRed, clYellow);
  const auto CellPicture = TwoColourBitmap(8, 8, clBlue, clLime);
  Table->SetColor(clNone);
  TMVTableCellData& Cell = *Table->GetCell(1, 1);
  Cell.SetItemTextRaw(0, "alpha");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Table->SetBackgroundImage(C.TablePicture ? TablePicture.get() : nullptr);
    Table->SetBackgroundStyle(C.TablePicture ? mvbsTiled : mvbsColor);
    Cell.SetBackgroundImage(C.CellPicture ? CellPicture.get() : nullptr);
    Cell.SetBackgroundStyle(C.CellPicture ? mvbsTiled : mvbsColor);
    Cell.SetColor(C.CellColor);
    ShowFormatted();
    TColor Color = clNone;
    std::unique_ptr<TBitmap> Bitmap;
    bool UseBitmap = false;
    Cell.GetItemBackground(0, TRect{}, false, Color, Bitmap, UseBitmap);
    if (C.Shows == Colour) {
      EXPECT_FALSE(UseBitmap);
      EXPECT_EQ(Color, C.CellColor);
      continue;
    }
    ASSERT_TRUE(UseBitmap);
    ASSERT_NE(Bitmap, nullptr);
    const TMVDrawLineInfo& D = *Cell.DrawItems[0];
    ASSERT_EQ(Bitmap->Width(), D.Width);
    ASSERT_EQ(Bitmap->Height(), D.Height);
    // The line's place in the cell's box, and in the table.
    const int32_t InCellX = D.Left + 6, InCellY = D.Top + 6 + std::max(0, Cell.GetVAlignOffset());
    for (int32_t X = 0; X < D.Width; ++X) {
      const int32_t Y = D.Height / 2;
      const TColor Expected =
          C.Shows == Cell_ ? ((InCellX + X) % 8 < 4 ? clBlue : clLime)
                           : ((Cell.Left + InCellX + X) % 10 < 5 ? clRed : clYellow);
      ASSERT_EQ(ColorToRGB(Bitmap->Pixel(X, Y)), ColorToRGB(Expected)) << X << "," << InCellY + Y;
    }
  }
}

// The document drawn onto a bitmap of the view's size (as for a picture of it, not on the view):
// the text of the cell being edited is drawn where it stands with the editor closed.
TEST_F(InplacePaintingTest, AnEditedCellDrawnElsewhereShowsTheEditorsTextInItsPlace) {
  Table->GetCell(1, 0)->SetItemTextRaw(0, "alpha beta");
  ShowFormatted();
  const auto DrawnOntoBitmap = [this] {
    TBitmap Bitmap(F->Viewport().width(), F->Viewport().height());
    Bitmap.Canvas().Brush().SetColor(clWhite);
    Bitmap.Canvas().FillRect(TRect{0, 0, Bitmap.Width(), Bitmap.Height()});
    F->Editor.EditData().PaintTo(Bitmap.Canvas(), TRect{0, 0, Bitmap.Width(), Bitmap.Height()},
                                 false, false, true, false);
    std::vector<TColor> Pixels;
    for (int32_t Y = 0; Y < Bitmap.Height(); ++Y)
      for (int32_t X = 0; X < Bitmap.Width(); ++X)
        Pixels.push_back(Bitmap.Pixel(X, Y));
    return Pixels;
  };
  const std::vector<TColor> Closed = DrawnOntoBitmap();
  Open(1, 0);
  EXPECT_TRUE(DrawnOntoBitmap() == Closed);
  EXPECT_FALSE(CellEditor()->InplaceData().PaintingInTable) << "set only while the table paints";
}

// A document paginated while a cell is edited (for a preview, say) keeps soft page breaks in
// the cell: its editor, which holds the cell's items, shows them.
TEST_F(InplacePaintingTest, TheEditorShowsTheCellsSoftPageBreaks) {
  TMVTableCellData& Cell = *Table->GetCell(0, 1);
  Cell.SetItemTextRaw(0, "alpha");
  Cell.AddTextNoTag("beta", 0, 0);
  F->Editor.SetOptions(F->Editor.Options().Include(mvoShowPageBreaks));
  ShowFormatted();
  Open(0, 1);
  Cell.SoftPageBreaks = std::make_unique<TMVSoftPageBreakList>();
  Cell.SoftPageBreaks->Add(std::make_unique<TMVSoftPageBreakInfo>(TMVSoftPageBreakInfo{1, 1, -1}));
  std::vector<void*> DrawnIn;  // the controls that drew a soft page break
  F->Sheet.OnDrawPageBreak = [&](TMVStyle&, TCanvas&, int32_t, int32_t, TMVPageBreakType Type,
                                 void* Control, bool&) {
    if (Type == mvpbSoftPageBreak)
      DrawnIn.push_back(Control);
  };
  CellEditor()->Invalidate();
  Grab(CellHost->Viewport());
  void* const Editor = CellEditor()->EditData().GetControl();
  EXPECT_NE(std::find(DrawnIn.begin(), DrawnIn.end(), Editor), DrawnIn.end());
}

// A table in the edited cell answers its top-level item as the table around it: its place in
// the document holding the outer table (the records posted to the root carry it).
TEST_F(InplacePaintingTest, ATableInTheEditedCellIsFoundAtTheOuterTablesPlace) {
  TMVTableCellData& Cell = *Table->GetCell(0, 0);
  Cell.AddTextNoTag("above", 0, 0);  // the inner table is item 2 of the cell, the outer item 1
  TMVTableItemInfo& Inner = mvx::test::AppendTable(Cell, 1, 1);
  ShowFormatted();
  const int32_t OuterItemNo = F->Editor.EditData().GetItemNo(Table);
  ASSERT_EQ(Inner.GetTopLevelItemNo(), OuterItemNo);
  Open(0, 0);
  ASSERT_EQ(Inner.OwnerData(), &CellEditor()->EditData());
  EXPECT_EQ(Inner.GetTopLevelItemNo(), OuterItemNo);
  std::unique_ptr<TMVParentLocation> Location;
  EXPECT_EQ(CellEditor()->EditData().GetParentInfo(Location), OuterItemNo);
  EXPECT_NE(Location, nullptr);
}

// The hint of an item in the edited cell is the root control's to give and show, as for the
// cell's items with the editor closed: the mouse over the item in the editor asks the root. An
// item without a hint of its own has the cell's.
TEST_F(InplacePaintingTest, AnItemHintInTheEditedCellIsShownByTheRoot) {
  struct TCase {
    const char* ItemHint;
    const char* CellHint;
    const char* Shown;
  };
  for (const TCase Case : {TCase{"the hint", "", "the hint (root)"},
                           TCase{"the hint", "the cell's", "the hint (root)"},
                           TCase{"", "the cell's", "the cell's"}}) {
    SCOPED_TRACE(Case.Shown);
    TMVTableCellData& Cell = *Table->GetCell(1, 1);
    Cell.SetItemTextRaw(0, "alpha");
    Cell.GetItem(0)->Hint = Case.ItemHint;
    Cell.SetHint(Case.CellHint);
    F->Editor.SetOptions(F->Editor.Options().Include(mvoShowItemHints));
    std::vector<std::string> Asked;
    F->Editor.OnItemHint = [&](TCustomMarrowView&, TCustomMVData&, int32_t, std::string& Hint) {
      Asked.push_back(Hint);
      if (!Hint.empty())
        Hint += " (root)";
    };
    ShowFormatted();
    Open(1, 1);
    const QPoint OnAlpha(Table->CellHPadding() + 10, Table->CellVPadding() + 5);
    Asked.clear();
    Send(CellHost->Viewport(), QEvent::MouseMove, OnAlpha, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Asked, std::vector<std::string>{Case.ItemHint});
    EXPECT_EQ(F->Editor.Hint(), Case.Shown);
    Table->DestroyInplaceEditor(true);
  }
}

// A hyperlink in the edited cell, clicked in its editor, is followed by the root control (the
// editor's hyperlinks stand where its own document shows them).
TEST_F(InplacePaintingTest, AHyperlinkClickedInTheEditedCellReachesTheRoot) {
  const int32_t Link = AddTextStyle(F->Sheet);
  F->Sheet.TextStyles().Items(Link)->SetJump(true);
  TMVTableCellData& Cell = *Table->GetCell(1, 1);
  Cell.SetItemTextRaw(0, "plain ");
  Cell.AddTextNoTag("link", Link, -1);
  int32_t Jumps = 0;
  F->Editor.OnJump = [&](TCustomMarrowView&, int32_t) { ++Jumps; };
  ShowFormatted();
  Table->StartCellEditing(-1, 1, 1, true, false, false, true, true);
  ASSERT_NE(CellEditor(), nullptr);
  CellEditor()->Format();
  const QPoint OnLink(Table->CellHPadding() + 6 * 7 + 10,
                      Table->CellVPadding() + 5);  // "link" after six characters
  Send(CellHost->Viewport(), QEvent::MouseMove, OnLink, Qt::NoButton, Qt::NoButton);
  Send(CellHost->Viewport(), QEvent::MouseButtonPress, OnLink, Qt::LeftButton, Qt::LeftButton);
  Send(CellHost->Viewport(), QEvent::MouseButtonRelease, OnLink, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_EQ(Jumps, 1);
}

// The editor's after-format notification: once for a whole formatting and once for the
// reformatting that typing does; nothing while unassigned (the table assigns none). A character
// that widens its column (the columns share the width by their content) lays the table out
// again, and the editor, placed over its wider cell, formats once more for the new width.
TEST_F(InplacePaintingTest, TheAfterFormatNotificationFollowsEachFormatting) {
  struct TCase {
    const char* Name;
    TMVHTMLLength CellWidth;  // of both columns; 0 as wide as the content asks
    int32_t CallsAfterTyping;
  } Cases[] = {
      {"columns of a fixed width", 150, 2},
      {"columns as wide as their content", 0, 3},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Table->GetCell(0, 0)->SetItemTextRaw(0, "");
    for (int32_t Row = 0; Row < 2; ++Row)
      for (int32_t Col = 0; Col < 2; ++Col)
        Table->GetCell(Row, Col)->SetBestWidth(Case.CellWidth);
    Table->MarkChanged();
    ShowFormatted();
    Open(0, 0);
    EXPECT_FALSE(CellEditor()->OnAfterFormat);
    int32_t Calls = 0;
    CellEditor()->OnAfterFormat = [&](TMVTableInplaceEdit& Sender) {
      EXPECT_EQ(&Sender, CellEditor());
      ++Calls;
    };
    CellEditor()->Format();
    EXPECT_EQ(Calls, 1);
    const int32_t Width = CellEditor()->Width();
    CellEditor()->InsertText("x", false);
    EXPECT_EQ(Calls, Case.CallsAfterTyping);
    EXPECT_EQ(CellEditor()->Width(), Table->GetCell(0, 0)->Width);
    EXPECT_EQ(CellEditor()->Width() != Width, Case.CallsAfterTyping == 3);
    Table->DestroyInplaceEditor(true);
  }
}

}  // namespace
}  // namespace mvx::test
