// Table drawing on a Qt image: borders, backgrounds, rules, selection and cell text land on the
// pixels the layout gives the cells.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <utility>
#include <vector>

#include "TableTestSupport.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableDrawing.h"
#include "engine/tables/TableStorage.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/pictures/Bitmap.h"
#include "tests/support/ImagePixels.h"

using mvx::tabletest::TTableDocument;
using mvx::test::BoxOf;
using mvx::test::Rgb;

namespace {

constexpr int32_t OriginX = 10;  // where the tables are painted
constexpr int32_t OriginY = 20;

constexpr uint32_t White = 0xFFFFFF;

TRect Shifted(const TRect& R, int32_t DX, int32_t DY) {
  return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

// A table of black text on white, laid out for Width and painted at (OriginX, OriginY).
class TPaintedTable : public TTableDocument {
public:
  TPaintedTable() {
    for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I)
      Sheet.TextStyles().Items(I)->SetColor(clBlack);
  }
  void MakePlain(int32_t Rows, int32_t Cols) {
    Make(Rows, Cols);
    Table->SetColor(clNone);
  }
  // A plain table whose cells each hold one empty line.
  void MakeBlank(int32_t Rows, int32_t Cols) {
    MakePlain(Rows, Cols);
    for (int32_t Row = 0; Row < Rows; ++Row)
      for (int32_t Col = 0; Col < Cols; ++Col)
        SetText(Row, Col, "");
  }
  // Where Paint puts the table.
  TRect TableRect() const {
    return TRect{OriginX, OriginY, OriginX + Info.TableWidth, OriginY + Info.TableHeight};
  }
  QImage Paint(int32_t Width, uint16_t Flags = 0) {
    LayOut(Width);
    QImage Image(OriginX + Info.TableWidth + 10, OriginY + Info.TableHeight + 10, QImage::Format_RGB32);
    Image.fill(Qt::white);
    TQtCanvas Target(Image);
    PaintTable(*Table, Info, Target, OriginX, OriginY, TRect{0, 0, Image.width(), Image.height()}, &Sheet, Flags);
    return Image;
  }
  // The cell box on the image.
  TRect BoxOf(int32_t Row, int32_t Col) const {
    const TMVTableCellData& C = Cell(Row, Col);
    return TRect{OriginX + C.Left, OriginY + C.Top, OriginX + C.Left + C.Width, OriginY + C.Top + C.Height};
  }
};

TEST(TableDrawing, CellBackgroundsAndBordersLieAtTheCellBoxes) {
  TPaintedTable T;
  T.MakePlain(2, 2);
  T.Table->SetCellBorderWidth(1);
  T.Table->SetCellBorderStyle(mvtbColor);
  T.Table->SetCellBorderColor(clRed);
  const TColor Colors[2][2] = {{clLime, clBlue}, {clYellow, clAqua}};
  for (int32_t Row = 0; Row < 2; ++Row)
    for (int32_t Col = 0; Col < 2; ++Col) {
      T.SetText(Row, Col, "");
      T.Cell(Row, Col).SetColor(Colors[Row][Col]);
    }
  const QImage Image = T.Paint(100);
  for (int32_t Row = 0; Row < 2; ++Row)
    for (int32_t Col = 0; Col < 2; ++Col) {
      SCOPED_TRACE(testing::Message() << "cell " << Row << "," << Col);
      const TRect Box = T.BoxOf(Row, Col);
      // The colour fills exactly the box; the border is the ring just outside it.
      EXPECT_EQ(BoxOf(Image, Rgb(Colors[Row][Col])), Box);
      for (const auto& [X, Y] : {std::pair{Box.Left - 1, Box.Top - 1}, std::pair{Box.Right, Box.Bottom},
                                  std::pair{Box.Left - 1, Box.Bottom}, std::pair{Box.Right, Box.Top}})
        EXPECT_EQ(Rgb(Image, X, Y), Rgb(clRed)) << X << "," << Y;
      EXPECT_EQ(Rgb(Image, Box.Left - 2, Box.Top + 1), White);
    }
}

TEST(TableDrawing, CellBelowBordersWidensTheBackgroundUnderTheBorder) {
  TPaintedTable T;
  T.MakePlain(1, 1);
  T.Table->SetCellBorderWidth(2);
  T.Table->SetCellBorderStyle(mvtbColor);
  T.Table->SetCellBorderColor(clNone);
  T.Table->SetOptions(TMVTableOptions(T.Table->Options()).Include(mvtoCellBelowBorders));
  T.SetText(0, 0, "");
  T.Cell(0, 0).SetColor(clLime);
  const QImage Image = T.Paint(100);
  const TRect Box = T.BoxOf(0, 0);
  EXPECT_EQ(BoxOf(Image, Rgb(clLime)), (TRect{Box.Left - 2, Box.Top - 2, Box.Right + 2, Box.Bottom + 2}));
}

// Three-dimensional borders: the colour of the top-left and of the bottom-right side.
struct TThreeDCase {
  const char* Name;
  TMVTableBorderStyle Style;
  TColor TableColor;  // the background the cell borders are drawn on
  TColor TopLeft;
  TColor BottomRight;
};

const TThreeDCase ThreeDCases[] = {
    {"raised", mvtbRaised, clWhite, clBtnHighlight, clBtnShadow},
    {"lowered", mvtbLowered, clWhite, clBtnShadow, clBtnHighlight},
    {"raised on the highlight colour takes the face colour", mvtbRaised, clBtnHighlight, clBtnFace, clBtnShadow},
    {"raised in the border colours", mvtbRaisedColor, clWhite, clYellow, clRed},
    {"lowered in the border colours", mvtbLoweredColor, clWhite, clRed, clYellow},
};

TEST(TableDrawing, ThreeDimensionalBordersLightAndShadeTheirSides) {
  for (const TThreeDCase& Case : ThreeDCases) {
    SCOPED_TRACE(Case.Name);
    TPaintedTable T;
    T.Make(1, 1);
    T.Table->SetColor(Case.TableColor);
    T.Table->SetCellBorderWidth(2);
    T.Table->SetCellBorderStyle(Case.Style);
    T.Table->SetCellBorderColor(clRed);
    T.Table->SetCellBorderLightColor(clYellow);
    T.SetText(0, 0, "");
    const QImage Image = T.Paint(60);
    const TRect Box = T.BoxOf(0, 0);
    // Two lines a side: the outer one two pixels outside the box, the inner one just outside.
    for (int32_t K = 1; K <= 2; ++K) {
      EXPECT_EQ(Rgb(Image, Box.Left - K, Box.Top + 3), Rgb(Case.TopLeft));
      EXPECT_EQ(Rgb(Image, Box.Left + 3, Box.Top - K), Rgb(Case.TopLeft));
      EXPECT_EQ(Rgb(Image, Box.Right + K - 1, Box.Top + 3), Rgb(Case.BottomRight));
      EXPECT_EQ(Rgb(Image, Box.Left + 3, Box.Bottom + K - 1), Rgb(Case.BottomRight));
    }
  }
}

TEST(TableDrawing, OuterBorderFramesTheTable) {
  TPaintedTable T;
  T.MakePlain(1, 2);
  T.Table->SetBorderWidth(1);
  T.Table->SetBorderStyle(mvtbColor);
  T.Table->SetBorderColor(clRed);
  T.SetText(0, 0, "a");
  T.SetText(0, 1, "b");
  const QImage Image = T.Paint(120);
  EXPECT_EQ(BoxOf(Image, Rgb(clRed)), T.TableRect());
}

TEST(TableDrawing, TableColourFillsTheTableRectangle) {
  TPaintedTable T;
  T.Make(1, 1);
  T.Table->SetColor(clYellow);
  T.SetText(0, 0, "");
  const QImage Image = T.Paint(50);
  EXPECT_EQ(BoxOf(Image, Rgb(clYellow)), T.TableRect());
}

TEST(TableDrawing, RulesStandInTheMiddleOfTheGaps) {
  TPaintedTable T;
  T.MakePlain(2, 2);
  T.Table->SetVRuleWidth(1);
  T.Table->SetVRuleColor(clRed);
  T.Table->SetHRuleWidth(1);
  T.Table->SetHRuleColor(clBlue);
  for (int32_t Row = 0; Row < 2; ++Row)
    for (int32_t Col = 0; Col < 2; ++Col)
      T.SetText(Row, Col, "");
  const QImage Image = T.Paint(80);
  // Spacing 2 and no borders: the gap is the two pixels before the next box; the rule takes
  // the second.
  const int32_t RuleX = T.BoxOf(0, 1).Left - 1;
  const int32_t RuleY = T.BoxOf(1, 0).Top - 1;
  EXPECT_EQ(Rgb(Image, RuleX, OriginY + 3), Rgb(clRed));
  EXPECT_EQ(Rgb(Image, RuleX - 1, OriginY + 3), White);
  EXPECT_EQ(Rgb(Image, OriginX + 3, RuleY), Rgb(clBlue));
  EXPECT_EQ(Rgb(Image, OriginX + 3, RuleY - 1), White);
  EXPECT_EQ(BoxOf(Image, Rgb(clRed)).Left, RuleX);
  EXPECT_EQ(BoxOf(Image, Rgb(clRed)).Right, RuleX + 1);
}

// The outermost rules stand half the border spacing inside the table edge; an odd vertical
// rule moves one pixel left and an even horizontal one one pixel down, so that both stay
// inside the table.
TEST(TableDrawing, OutermostRulesStayInsideTheTable) {
  struct TCase {
    int32_t Width;
    int32_t FromEdge;  // the right (bottom) rule's first pixel before the table's right (bottom)
  };
  const TCase Cases[] = {{1, 2}, {2, 2}, {3, 3}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Width);
    TPaintedTable T;
    T.MakeBlank(1, 1);
    T.Table->SetVRuleWidth(Case.Width);
    T.Table->SetVRuleColor(clRed);
    T.Table->SetVOutermostRule(true);
    T.Table->SetHRuleWidth(Case.Width);
    T.Table->SetHRuleColor(clBlue);
    T.Table->SetHOutermostRule(true);
    const QImage Image = T.Paint(60);
    const int32_t Right = OriginX + T.Info.TableWidth, Bottom = OriginY + T.Info.TableHeight;
    const TRect Red = BoxOf(Image, Rgb(clRed));
    const TRect Blue = BoxOf(Image, Rgb(clBlue));
    EXPECT_EQ(Red.Right, Right - Case.FromEdge + Case.Width);
    EXPECT_EQ(Rgb(Image, Right - Case.FromEdge, OriginY + 5), Rgb(clRed));
    EXPECT_EQ(Blue.Bottom, Bottom - Case.FromEdge + Case.Width);
    EXPECT_EQ(Rgb(Image, OriginX + 5, Bottom - Case.FromEdge), Rgb(clBlue));
    // The left and top rules one pixel in, less half their width.
    EXPECT_EQ(Red.Left, OriginX + 1 - Case.Width / 2);
    EXPECT_EQ(Blue.Top, OriginY + 1 - Case.Width / 2);
  }
}

// Where the ink of a one-line text painted in a plain document at (0, 0) lies.
TRect ReferenceInk(const std::string& Text) {
  TPaintedTable Reference;
  Reference.Doc.AddTextNoTag(Text, 0, 0);
  Reference.Doc.ClientWidth = 200;
  Reference.Doc.ClientHeight = 50;
  Reference.Doc.Format(false);
  QImage Image(200, 50, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    TQtCanvas Target(Image);
    Reference.Doc.PaintTo(Target, TRect{0, 0, 200, 50}, false, false, false, false);
  }
  return BoxOf(Image, 0x000000);
}

TEST(TableDrawing, CellTextSitsInsideThePaddingByVerticalAlignment) {
  struct TCase {
    TMVCellVAlign VAlign;
    int32_t Offset;  // below the top padding, in a row two lines high
  };
  const TCase Cases[] = {{mvcTop, 0}, {mvcMiddle, 6}, {mvcBottom, 12}};
  const TRect Ink = ReferenceInk("ab");
  ASSERT_FALSE(Ink.IsEmpty());
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(int(Case.VAlign));
    TPaintedTable T;
    T.MakePlain(1, 2);
    T.SetText(0, 0, "ab");
    T.Cell(0, 0).SetVAlign(Case.VAlign);
    T.SetText(0, 1, "c\nd");
    const QImage Image = T.Paint(100);
    const TRect Box = T.BoxOf(0, 0);
    const TRect Expected = Shifted(Ink, Box.Left + 1, Box.Top + 1 + Case.Offset);
    const TRect Found = BoxOf(Image.copy(Box.Left, Box.Top, Box.Width(), Box.Height()), 0x000000);
    EXPECT_EQ(Shifted(Found, Box.Left, Box.Top), Expected);
  }
}

TEST(TableDrawing, NothingOfACellIsPaintedOutsideItsBox) {
  TPaintedTable T;
  T.MakePlain(1, 1);
  T.SetText(0, 0, "abc");
  T.Cell(0, 0).SetBestWidth(20);  // narrower than the word: the column keeps the word's width
  const QImage Image = T.Paint(40);
  const TRect Ink = BoxOf(Image, 0x000000);
  const TRect Box = T.BoxOf(0, 0);
  EXPECT_GE(Ink.Left, Box.Left);
  EXPECT_LE(Ink.Right, Box.Right);
  EXPECT_GE(Ink.Top, Box.Top);
  EXPECT_LE(Ink.Bottom, Box.Bottom);
}

TEST(TableDrawing, SelectedCellsTakeTheSelectionColour) {
  TPaintedTable T;
  T.MakePlain(1, 3);
  for (int32_t Col = 0; Col < 3; ++Col)
    T.SetText(0, Col, "");
  T.Sheet.SetInactiveSelColor(clFuchsia);
  T.Table->SelStartRow = 0;
  T.Table->SelStartCol = 1;
  T.Table->SelColOffs = 1;
  T.Table->SelRowOffs = 0;
  T.Table->TableState |= mvtsMultiCellSel;
  const QImage Image = T.Paint(100);
  EXPECT_EQ(BoxOf(Image, Rgb(clFuchsia)),
            (TRect{T.BoxOf(0, 1).Left, T.BoxOf(0, 1).Top, T.BoxOf(0, 2).Right, T.BoxOf(0, 2).Bottom}));
  // A focused view shows the active selection colour.
  T.Sheet.SetSelColor(clAqua);
  T.Doc.Focused = true;
  EXPECT_EQ(BoxOf(T.Paint(100), Rgb(clAqua)), BoxOf(Image, Rgb(clFuchsia)));
  T.Doc.Focused = false;
  // Printed, the cell selection does not show.
  EXPECT_TRUE(BoxOf(T.Paint(100, mvtpfPrinting), Rgb(clFuchsia)).IsEmpty());
  // The whole table selected: every cell.
  T.Table->SelStartRow = T.Table->SelStartCol = -1;
  const QImage All = T.Paint(100, mvtpfSelected);
  EXPECT_EQ(BoxOf(All, Rgb(clFuchsia)),
            (TRect{T.BoxOf(0, 0).Left, T.BoxOf(0, 0).Top, T.BoxOf(0, 2).Right, T.BoxOf(0, 2).Bottom}));
}

TEST(TableDrawing, WhiteBackgroundPrintsTableAndCellColoursWhite) {
  TPaintedTable T;
  T.Make(1, 1);
  T.Table->SetColor(clYellow);
  T.SetText(0, 0, "");
  T.Cell(0, 0).SetColor(clLime);
  T.Table->SetPrintOptions(TMVTablePrintOptions(T.Table->PrintOptions()).Include(mvtoWhiteBackground));
  EXPECT_FALSE(BoxOf(T.Paint(60), Rgb(clLime)).IsEmpty());  // on screen the option does nothing
  const QImage Printed = T.Paint(60, mvtpfPrinting);
  EXPECT_TRUE(BoxOf(Printed, Rgb(clYellow)).IsEmpty());
  EXPECT_TRUE(BoxOf(Printed, Rgb(clLime)).IsEmpty());
}

// A stretched picture covers the whole table, a cell's its cell box.
TEST(TableDrawing, BackgroundPicturesCoverTheirBoxes) {
  TPaintedTable T;
  T.MakeBlank(1, 2);
  const auto Solid = [](TColor Color) {
    auto Bitmap = std::make_unique<TBitmap>(4, 4);
    Bitmap->Canvas().Brush().SetColor(Color);
    Bitmap->Canvas().FillRect(TRect{0, 0, 4, 4});
    return Bitmap;
  };
  T.Table->SetBackgroundImage(Solid(clYellow).get());
  T.Table->SetBackgroundStyle(mvbsStretched);
  T.Cell(0, 1).SetBackgroundImage(Solid(clBlue).get());
  T.Cell(0, 1).SetBackgroundStyle(mvbsStretched);
  const QImage Image = T.Paint(80);
  const TRect Table = T.TableRect();
  EXPECT_EQ(BoxOf(Image, Rgb(clYellow)), Table);
  EXPECT_EQ(BoxOf(Image, Rgb(clBlue)), T.BoxOf(0, 1));
}

TEST(TableDrawing, MergedCellIsPaintedOnceOverItsSpan) {
  TPaintedTable T;
  T.MakePlain(2, 2);
  T.Merge(0, 0, 2, 1);
  for (const auto& [Row, Col] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 1}})
    T.SetText(Row, Col, "");
  T.Cell(0, 0).SetColor(clLime);
  const QImage Image = T.Paint(80);
  const TRect Box = T.BoxOf(0, 0);
  EXPECT_EQ(BoxOf(Image, Rgb(clLime)), Box);
  EXPECT_EQ(Box.Bottom, T.BoxOf(1, 1).Bottom);
  // Painted from the second row on, the cell starting above still shows.
  QImage Lower(Image.width(), Image.height(), QImage::Format_RGB32);
  Lower.fill(Qt::white);
  {
    TQtCanvas Target(Lower);
    const int32_t ClipTop = OriginY + T.Info.RowTopList[1] + 1;
    PaintTable(*T.Table, T.Info, Target, OriginX, OriginY, TRect{0, ClipTop, Lower.width(), Lower.height()},
               &T.Sheet, 0);
  }
  EXPECT_EQ(Rgb(Lower, Box.Left + 1, Box.Bottom - 2), Rgb(clLime));
}

TEST(TableDrawing, HiddenGridLinesFollowTheGridSettings) {
  TPaintedTable T;
  T.MakeBlank(1, 1);
  // Read-only tables show no grid for borders of width 0 by default.
  QImage Image = T.Paint(50);
  EXPECT_TRUE(BoxOf(Image, Rgb(clBtnFace)).IsEmpty());
  const TPenStyle Saved = TableGridStyleReadOnly;
  TableGridStyleReadOnly = psSolid;
  Image = T.Paint(50);
  const TRect Box = T.BoxOf(0, 0);
  EXPECT_EQ(Rgb(Image, Box.Left, Box.Top + 3), Rgb(clBtnFace));  // the cell's
  EXPECT_EQ(Rgb(Image, OriginX, OriginY + 1), Rgb(clBtnFace));   // the table's
  T.Table->SetOptions(TMVTableOptions(T.Table->Options()).Include(mvtoHideGridLines));
  Image = T.Paint(50);
  EXPECT_TRUE(BoxOf(Image, Rgb(clBtnFace)).IsEmpty());
  TableGridStyleReadOnly = Saved;
}

// A hidden cell side shows a grid line unless the outer border covers it there: a visible
// outer border over a negative border spacing.
TEST(TableDrawing, HiddenSideUnderTheOuterBorderShowsNoGridLine) {
  struct TCase {
    int32_t BorderVSpacing;
    bool GridShown;
  };
  const TCase Cases[] = {{-1, false}, {1, true}};
  const TPenStyle Saved = TableGridStyleReadOnly;
  TableGridStyleReadOnly = psSolid;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.BorderVSpacing);
    TPaintedTable T;
    T.MakeBlank(1, 1);
    T.Table->SetBorderWidth(1);
    T.Table->SetBorderStyle(mvtbColor);
    T.Table->SetBorderColor(clRed);
    T.Table->SetBorderVSpacing(Case.BorderVSpacing);
    T.Table->SetCellBorderWidth(1);
    T.Table->SetCellBorderStyle(mvtbColor);
    T.Table->SetCellBorderColor(clBlue);
    T.Cell(0, 0).VisibleBorders().SetTop(false);
    const QImage Image = T.Paint(60);
    const TRect Grid = BoxOf(Image, Rgb(clBtnFace));
    EXPECT_EQ(!Grid.IsEmpty(), Case.GridShown);
    if (Case.GridShown) {
      EXPECT_EQ(Grid.Top, T.BoxOf(0, 0).Top - 1);  // the hidden top of the cell border
    }
  }
  TableGridStyleReadOnly = Saved;
}


// A table inside a cell is painted inside that cell, at its draw item and with its own layout.
TEST(TableDrawing, NestedTableCellsLieInsideTheOuterCell) {
  TPaintedTable T;
  T.MakePlain(1, 1);
  TMVTableCellData& Outer = T.Cell(0, 0);
  T.SetText(0, 0, "x");
  auto Table = std::make_unique<TMVTableItemInfo>(1, 2, &Outer);
  TMVTableItemInfo& Inner = *Table;
  Outer.AddItem("", std::move(Table));
  Inner.SetColor(clNone);
  Inner.GetCell(0, 1)->SetColor(clLime);
  const QImage Image = T.Paint(200);
  // The inner table's draw item, in the outer cell's content.
  const TMVDrawLineInfo& D = *Outer.DrawItems[Outer.DrawItems.Count() - 1];
  const TMVTableCellData& Lime = *Inner.GetCell(0, 1);
  const int32_t Left = T.BoxOf(0, 0).Left + 1 + D.Left + Lime.Left;
  const int32_t Top = T.BoxOf(0, 0).Top + 1 + D.Top + Lime.Top;
  EXPECT_EQ(D.Top, mvx::tabletest::LineHeight);  // below the line of text
  EXPECT_EQ(BoxOf(Image, Rgb(clLime)), (TRect{Left, Top, Left + Lime.Width, Top + Lime.Height}));
}


// A row that starts a printed page shows the page-break mark at its top when the document
// shows page breaks.
TEST(TableDrawing, PageBreakBeforeARowIsMarkedAtItsTop) {
  TPaintedTable T;
  T.MakeBlank(2, 1);
  T.Table->TableRows->GetRow(1)->PageBreakBefore = true;
  EXPECT_TRUE(BoxOf(T.Paint(60), Rgb(T.Sheet.PageBreakColor())).IsEmpty());
  T.Doc.SetOptions(TMVOptions(T.Doc.GetOptions()).Include(mvoShowPageBreaks));
  const TRect Mark = BoxOf(T.Paint(60), Rgb(T.Sheet.PageBreakColor()));
  ASSERT_FALSE(Mark.IsEmpty());
  EXPECT_EQ(Mark.Top, OriginY + T.Info.RowTopList[1]);
  EXPECT_LE(Mark.Right, OriginX + 1);  // beside the table
}


// A table in a document is laid out by the document's formatting and painted by its painting,
// at its draw item.
TEST(TableDrawing, TableInADocumentPaintsAtItsDrawItem) {
  TPaintedTable T;
  T.Doc.AddTextNoTag("x", 0, 0);
  auto Owned = std::make_unique<TMVTableItemInfo>(1, 2, &T.Doc);
  TMVTableItemInfo& Table = *Owned;
  Table.SetColor(clNone);
  Table.GetCell(0, 0)->SetColor(clLime);
  T.Doc.AddItem("", std::move(Owned));
  T.Doc.ClientWidth = 200;
  T.Doc.ClientHeight = 100;
  T.Doc.Format(false);
  const TMVDrawLineInfo& D = *T.Doc.DrawItems[T.Doc.DrawItems.Count() - 1];
  EXPECT_EQ(D.Width, 200);
  EXPECT_EQ(D.Height, Table.Layout->TableHeight);
  QImage Image(200, 100, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    TQtCanvas Target(Image);
    T.Doc.PaintTo(Target, TRect{0, 0, 200, 100}, false, false, false, false);
  }
  const TMVTableCellData& Lime = *Table.GetCell(0, 0);
  const int32_t Left = D.Left + Lime.Left, Top = D.Top + Lime.Top;
  EXPECT_EQ(BoxOf(Image, Rgb(clLime)), (TRect{Left, Top, Left + Lime.Width, Top + Lime.Height}));
  // Selected whole in the document, every cell takes the selection colour.
  T.Sheet.SetInactiveSelColor(clFuchsia);
  T.Doc.SelectAllDrawItems();
  Image.fill(Qt::white);
  {
    TQtCanvas Target(Image);
    T.Doc.PaintTo(Target, TRect{0, 0, 200, 100}, false, false, false, false);
  }
  EXPECT_TRUE(BoxOf(Image, Rgb(clLime)).IsEmpty());
  for (int32_t Col = 0; Col < 2; ++Col) {
    const TMVTableCellData& C = *Table.GetCell(0, Col);
    EXPECT_EQ(Rgb(Image, D.Left + C.Left, D.Top + C.Top), Rgb(clFuchsia)) << Col;
  }
}


// Under a cell editor: the table's colour, or its stretched picture as it lies behind the cell.
TEST(TableDrawing, CellEditorBackgroundIsTheTablesBehindTheCell) {
  TPaintedTable T;
  T.Make(1, 2);
  T.SetText(0, 0, "");
  T.SetText(0, 1, "");
  T.LayOut(100);
  const auto EditorImage = [&](const TMVTableCellData& Cell) {
    QImage Image(Cell.Width, Cell.Height, QImage::Format_RGB32);
    Image.fill(Qt::white);
    TQtCanvas Target(Image);
    PaintCellEditorBackground(*T.Table, Target, Cell, TRect{0, 0, Cell.Width, Cell.Height});
    return Image;
  };
  T.Table->SetColor(clYellow);
  QImage Image = EditorImage(T.Cell(0, 1));
  EXPECT_EQ(BoxOf(Image, Rgb(clYellow)), (TRect{0, 0, Image.width(), Image.height()}));
  T.Table->SetColor(clNone);
  EXPECT_TRUE(BoxOf(EditorImage(T.Cell(0, 1)), Rgb(clYellow)).IsEmpty());
  // A picture of two halves stretched over the table: the left cell sees only the left half.
  auto Halves = std::make_unique<TBitmap>(2, 1);
  Halves->Canvas().Brush().SetColor(clLime);
  Halves->Canvas().FillRect(TRect{0, 0, 1, 1});
  Halves->Canvas().Brush().SetColor(clBlue);
  Halves->Canvas().FillRect(TRect{1, 0, 2, 1});
  T.Table->SetBackgroundImage(Halves.get());
  T.Table->SetBackgroundStyle(mvbsStretched);
  T.Table->CalcSizeForDocWidth(100, T.Canvas, true);
  Image = EditorImage(*T.Table->GetCell(0, 0));
  EXPECT_FALSE(BoxOf(Image, Rgb(clLime)).IsEmpty());
  EXPECT_TRUE(BoxOf(Image, Rgb(clBlue)).IsEmpty());
  Image = EditorImage(*T.Table->GetCell(0, 1));
  EXPECT_TRUE(BoxOf(Image, Rgb(clLime)).IsEmpty());
  EXPECT_FALSE(BoxOf(Image, Rgb(clBlue)).IsEmpty());
}


// A colour border is a ring as wide as the border just outside the cell box; a hidden side
// leaves its band empty but where the top and bottom lines cross it.
TEST(TableDrawing, ColourBorderRingsTheCellBoxAtItsWidth) {
  struct TCase {
    int32_t Width;
    bool LeftVisible;
  };
  const TCase Cases[] = {{1, true}, {2, true}, {3, true}, {2, false}, {3, false}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "width " << Case.Width << (Case.LeftVisible ? "" : ", left hidden"));
    TPaintedTable T;
    T.MakePlain(1, 1);
    T.Table->SetCellBorderWidth(Case.Width);
    T.Table->SetCellBorderStyle(mvtbColor);
    T.Table->SetCellBorderColor(clRed);
    T.SetText(0, 0, "");
    T.Cell(0, 0).VisibleBorders().SetLeft(Case.LeftVisible);
    const QImage Image = T.Paint(60);
    const TRect Box = T.BoxOf(0, 0);
    const int32_t W = Case.Width;
    EXPECT_EQ(BoxOf(Image, Rgb(clRed)), (TRect{Box.Left - W, Box.Top - W, Box.Right + W, Box.Bottom + W}));
    const int32_t MidY = (Box.Top + Box.Bottom) / 2, MidX = (Box.Left + Box.Right) / 2;
    for (int32_t K = 1; K <= W; ++K) {
      EXPECT_EQ(Rgb(Image, Box.Left - K, MidY), Case.LeftVisible ? Rgb(clRed) : White) << K;
      EXPECT_EQ(Rgb(Image, Box.Right + K - 1, MidY), Rgb(clRed)) << K;
      EXPECT_EQ(Rgb(Image, MidX, Box.Top - K), Rgb(clRed)) << K;
    }
    EXPECT_EQ(Rgb(Image, Box.Left, MidY), White);  // nothing inside the box
  }
}


// OnDrawBorder sees every border box, the outer one as row and column -1, and may draw it
// itself instead.
TEST(TableDrawing, DrawBorderEventMayTakeOverABorder) {
  TPaintedTable T;
  T.MakeBlank(1, 2);
  T.Table->SetBorderWidth(1);
  T.Table->SetBorderStyle(mvtbColor);
  T.Table->SetBorderColor(clRed);
  T.Table->SetCellBorderWidth(1);
  T.Table->SetCellBorderStyle(mvtbColor);
  T.Table->SetCellBorderColor(clBlue);
  std::vector<std::pair<int32_t, int32_t>> Seen;
  T.Table->OnDrawBorder = [&](TMVTableItemInfo&, TCanvas&, int32_t, int32_t, int32_t, int32_t, int32_t, TColor,
                              TColor, TColor, TMVTableBorderStyle, bool, const TMVBooleanRect&, int32_t Row,
                              int32_t Col, bool& DoDefault) {
    Seen.emplace_back(Row, Col);
    DoDefault = Row != -1;  // the outer border is left undrawn
  };
  const QImage Image = T.Paint(80);
  EXPECT_EQ(Seen, (std::vector<std::pair<int32_t, int32_t>>{{-1, -1}, {0, 0}, {0, 1}}));
  EXPECT_TRUE(BoxOf(Image, Rgb(clRed)).IsEmpty());
  EXPECT_FALSE(BoxOf(Image, Rgb(clBlue)).IsEmpty());
}


// On a device twice as fine across as down, borders and rules follow the layout on each axis:
// a cell border two pixels wide at the sides and one at the top and bottom, vertical rules cut
// short by the vertical border spacing.
TEST(TableDrawing, BordersAndRulesFollowEachAxisOfTheDevice) {
  TPaintedTable T;
  T.MakeBlank(1, 2);
  T.Table->SetCellBorderWidth(1);
  T.Table->SetCellBorderStyle(mvtbColor);
  T.Table->SetCellBorderColor(clRed);
  T.Table->SetBorderVSpacing(4);
  T.Table->SetVRuleWidth(1);
  T.Table->SetVRuleColor(clBlue);
  T.Table->SetHRuleWidth(1);
  T.Table->SetHRuleColor(clLime);
  T.Table->SetHOutermostRule(true);
  const TMVDeviceResolution Wide{96, 96, 192, 96};
  T.Table->DeviceResolution = &Wide;
  const QImage Image = T.Paint(120);
  for (int32_t Col = 0; Col < 2; ++Col) {
    SCOPED_TRACE(Col);
    const TRect Box = T.BoxOf(0, Col);
    const int32_t MidY = (Box.Top + Box.Bottom) / 2;
    EXPECT_EQ(Rgb(Image, Box.Left - 1, MidY), Rgb(clRed));
    EXPECT_EQ(Rgb(Image, Box.Left - 2, MidY), Rgb(clRed));
    EXPECT_EQ(Rgb(Image, Box.Right + 1, MidY), Rgb(clRed));
    EXPECT_EQ(Rgb(Image, Box.Left + 3, Box.Bottom), Rgb(clRed));
    EXPECT_NE(Rgb(Image, Box.Left + 3, Box.Bottom + 1), Rgb(clRed));
  }
  // The rule between the columns runs from the top rule, half the border spacing (4 / 2) down,
  // whose line crosses it there.
  const int32_t RuleX = T.BoxOf(0, 1).Left - 2 - 2;  // past the border, half the spacing
  EXPECT_EQ(Rgb(Image, RuleX, OriginY + 2), Rgb(clLime));
  EXPECT_EQ(Rgb(Image, RuleX, OriginY + 3), Rgb(clBlue));
  EXPECT_EQ(Rgb(Image, RuleX, OriginY + 1), White);
  T.Table->DeviceResolution = nullptr;
}

}  // namespace
