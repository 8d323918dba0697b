// The Qt painter back end: shapes, text placement, pictures, mapping and clipping, read back as
// pixels of the image drawn on.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <ostream>

#include "GraphicsTestSupport.h"
#include "platform/CodePage.h"
#include "platform/Color.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/QtCanvas.h"

using namespace mvx::test;

namespace {

// A canvas on a white image, black pen, white solid brush, the fixed font at an em of 20
// pixels (advance 12, ascent 16, descent 4; boxes from 2 to 10 pixels into each cell, 14 high).
struct TCanvasFixture : ::testing::Test {
  QImage Image = WhiteImage(200, 100);
  std::unique_ptr<TQtCanvas> Canvas;
  void SetUp() override {
    RegisterFixedFont();
    Canvas = std::make_unique<TQtCanvas>(Image);
    Canvas->Font().SetName(FixedFontFamily);
    Canvas->Font().SetHeight(-20);
    Canvas->Font().SetColor(clBlack);
  }
  const QImage& Pixels() {
    Canvas->Flush();
    return Image;
  }
};

// A picture of pixels, drawn through DrawImageBits as pictures are.
class TTestPicture : public TGraphic {
public:
  TImageBits Bits;
  int32_t Width() const override { return Bits.Width; }
  int32_t Height() const override { return Bits.Height; }
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  bool Empty() const override { return Bits.Width == 0; }
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) override {}
  std::string DefaultExtension() const override { return "tst"; }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TTestPicture>(*this); }
  void Draw(TCanvas& Canvas, const TRect& Rect) override {
    Canvas.DrawImageBits(Rect, Bits, TRect{0, 0, Bits.Width, Bits.Height});
  }
};

}  // namespace

TEST_F(TCanvasFixture, LineToLeavesOutItsEndPoint) {
  Canvas->MoveTo(10, 10);
  Canvas->LineTo(20, 10);
  Canvas->LineTo(20, 20);
  const QImage& P = Pixels();
  EXPECT_TRUE(IsColor(P, 10, 10, 0));
  EXPECT_TRUE(IsColor(P, 19, 10, 0));
  EXPECT_TRUE(IsColor(P, 20, 10, 0));  // start of the second line
  EXPECT_TRUE(IsColor(P, 20, 19, 0));
  EXPECT_TRUE(IsWhite(P, 20, 20));
  EXPECT_TRUE(IsWhite(P, 9, 10));
  EXPECT_EQ(Canvas->PenPos(), (TPoint{20, 20}));
}

TEST_F(TCanvasFixture, SmallDrawingHasItsPixelsWhereExpected) {
  // Red-filled rectangle with a black outline, a blue ellipse, a green XOR line, text.
  Canvas->Brush().SetColor(clRed);
  Canvas->Rectangle(10, 10, 50, 40);
  Canvas->Brush().SetColor(clBlue);
  Canvas->Pen().SetStyle(psClear);
  Canvas->Ellipse(60, 10, 100, 50);
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Brush().SetStyle(bsClear);
  Canvas->TextOut(110, 10, std::u16string_view(u"AB"));
  const QImage& P = Pixels();
  // Rectangle: outline on the first and last rows and columns inside (10..49, 10..39).
  EXPECT_TRUE(IsColor(P, 10, 10, 0));
  EXPECT_TRUE(IsColor(P, 49, 39, 0));
  EXPECT_TRUE(IsColor(P, 30, 25, 0xFF0000));
  EXPECT_TRUE(IsWhite(P, 50, 25));
  EXPECT_TRUE(IsWhite(P, 30, 40));
  // Ellipse: the centre is filled, the corners of its box are not.
  EXPECT_TRUE(IsColor(P, 80, 30, 0x0000FF));
  EXPECT_TRUE(IsWhite(P, 61, 11));
  EXPECT_TRUE(IsWhite(P, 98, 48));
  // Text: top-aligned at y 10, so the baseline is 26 and the boxes run from y 12 to 25;
  // "A" covers x 112..119, "B" 124..131.
  EXPECT_TRUE(IsColor(P, 115, 20, 0));
  EXPECT_TRUE(IsColor(P, 128, 20, 0));
  EXPECT_TRUE(IsWhite(P, 121, 20));
  EXPECT_TRUE(IsWhite(P, 115, 27));
  EXPECT_TRUE(IsWhite(P, 115, 10));
}

TEST_F(TCanvasFixture, ClearPenRectangleFillsOnePixelLess) {
  Canvas->Pen().SetStyle(psClear);
  Canvas->Brush().SetColor(clBlack);
  Canvas->Rectangle(10, 10, 20, 20);
  const QImage& P = Pixels();
  EXPECT_TRUE(IsColor(P, 10, 10, 0));
  EXPECT_TRUE(IsColor(P, 18, 18, 0));
  EXPECT_TRUE(IsWhite(P, 19, 19));
}

static void PrintTo(const TRect& R, std::ostream* Out) {
  *Out << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}

// The box around every pixel that is not white, right and bottom exclusive; empty when all
// are white.
static TRect InkBox(const QImage& Image) {
  TRect Box{Image.width(), Image.height(), 0, 0};
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (!IsWhite(Image, X, Y))
        Box = TRect{std::min(Box.Left, X), std::min(Box.Top, Y), std::max(Box.Right, X + 1),
                    std::max(Box.Bottom, Y + 1)};
  return Box;
}

TEST_F(TCanvasFixture, WidePensInkWithinOrAroundTheShapeBox) {
  // An inside-frame pen keeps its ink inside the box at every width, even ones too; a solid
  // pen is centred on the box's outer pixels, so an odd width W reaches (W - 1) / 2 beyond.
  enum TShape { Rect, Ellipse, RoundRect };
  constexpr const char* ShapeNames[] = {"rectangle", "ellipse", "rounded rectangle"};
  const struct {
    TShape Shape;
    TPenStyle Style;
    int32_t Width;
    int32_t Outside;  // how far the ink reaches beyond the box
  } Cases[] = {
      {Rect, psInsideFrame, 1, 0},      {Rect, psInsideFrame, 2, 0},
      {Rect, psInsideFrame, 3, 0},      {Rect, psInsideFrame, 4, 0},
      {Rect, psInsideFrame, 5, 0},      {Ellipse, psInsideFrame, 1, 0},
      {Ellipse, psInsideFrame, 2, 0},   {Ellipse, psInsideFrame, 3, 0},
      {Ellipse, psInsideFrame, 4, 0},   {Ellipse, psInsideFrame, 5, 0},
      {RoundRect, psInsideFrame, 2, 0}, {RoundRect, psInsideFrame, 4, 0},
      {RoundRect, psInsideFrame, 5, 0}, {Rect, psSolid, 1, 0},
      {Rect, psSolid, 3, 1},            {Rect, psSolid, 5, 2},
      {Ellipse, psSolid, 3, 1},
  };
  const TRect Box{20, 20, 60, 50};
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << ShapeNames[C.Shape]
                                    << (C.Style == psInsideFrame ? ", inside frame" : ", solid")
                                    << ", width " << C.Width);
    Canvas->Brush().SetColor(clWhite);
    Canvas->FillRect(TRect{0, 0, 200, 100});
    Canvas->Pen().SetStyle(C.Style);
    Canvas->Pen().SetWidth(C.Width);
    Canvas->Brush().SetColor(clRed);
    if (C.Shape == Rect)
      Canvas->Rectangle(Box.Left, Box.Top, Box.Right, Box.Bottom);
    else if (C.Shape == Ellipse)
      Canvas->Ellipse(Box.Left, Box.Top, Box.Right, Box.Bottom);
    else
      Canvas->RoundRect(Box.Left, Box.Top, Box.Right, Box.Bottom, 12, 12);
    const QImage& P = Pixels();
    const int32_t Out = C.Outside;
    EXPECT_EQ(InkBox(P), (TRect{Box.Left - Out, Box.Top - Out, Box.Right + Out, Box.Bottom + Out}));
    if (C.Shape != Rect)
      continue;
    // Across the middle row: the pen's width in black at either side, the brush between.
    const int Y = (Box.Top + Box.Bottom) / 2;
    const int Left = Box.Left - Out, Right = Box.Right + Out;
    for (int X = Left; X < Right; ++X) {
      const bool Pen = X < Left + C.Width || X >= Right - C.Width;
      EXPECT_TRUE(IsColor(P, X, Y, Pen ? 0x000000 : 0xFF0000)) << X;
    }
  }
}

TEST_F(TCanvasFixture, ExtTextOutPlacesCharactersByTheAdvancesGiven) {
  Canvas->Brush().SetStyle(bsClear);
  const int32_t Dx[] = {30, 5, 12};
  ASSERT_TRUE(Canvas->ExtTextOut(10, 10, 0, nullptr, std::u16string_view(u"ABC"), Dx));
  const QImage& P = Pixels();
  int Left, Right;
  // Each box starts 2 pixels into its cell and is 8 wide: cells at 10, 40 and 45.
  ASSERT_TRUE(InkColumns(P, 12, 26, Left, Right));
  EXPECT_EQ(Left, 12);
  EXPECT_EQ(Right, 54);  // "C" from 47 to 54 overlaps "B" from 42 to 49
  EXPECT_TRUE(IsWhite(P, 25, 20));
  EXPECT_TRUE(IsColor(P, 42, 20, 0));
}

TEST_F(TCanvasFixture, MeasuredAdvancesOfARealFaceMatchWhereItsInkLands) {
  Canvas->Font().SetName("Arial");
  Canvas->Font().SetSize(10);
  Canvas->Brush().SetStyle(bsClear);
  // Draw each character alone at the x that the measured extents of the whole word give; its
  // ink must start within its own cell, right of the previous one's start.
  const std::u16string Word = u"Hamburg";
  std::vector<int32_t> Extents;
  TSize Size;
  ASSERT_TRUE(Canvas->GetTextExtentExPoint(Word, -1, nullptr, &Extents, Size));
  ASSERT_EQ(Extents.size(), Word.size());
  Canvas->TextOut(10, 10, std::u16string_view(Word));
  const QImage& Whole = Pixels();
  int Left, Right;
  ASSERT_TRUE(InkColumns(Whole, 0, 40, Left, Right));
  EXPECT_GE(Left, 10);
  EXPECT_LE(Right, 10 + Size.cx);
  EXPECT_GE(Right, 10 + Size.cx - 3);  // the "g" ends near the measured width
  // The same word placed through ExtTextOut with the measured advances draws the same pixels.
  QImage Other = WhiteImage(200, 100);
  {
    TQtCanvas Second(Other);
    Second.Font().Assign(&Canvas->Font());
    Second.Brush().SetStyle(bsClear);
    std::vector<int32_t> Dx(Word.size());
    for (size_t I = 0; I < Word.size(); ++I)
      Dx[I] = Extents[I] - (I ? Extents[I - 1] : 0);
    Second.ExtTextOut(10, 10, 0, nullptr, std::u16string_view(Word), Dx);
  }
  EXPECT_EQ(Other, Whole);
}

TEST_F(TCanvasFixture, TextAlignmentAndCurrentPosition) {
  Canvas->Brush().SetStyle(bsClear);
  Canvas->SetTextAlign(TA_RIGHT | TA_BASELINE);
  Canvas->TextOut(100, 50, std::u16string_view(u"A"));  // cell 88..99, box 90..97, y 36..49
  Canvas->SetTextAlign(TA_LEFT | TA_TOP | TA_UPDATECP);
  Canvas->MoveTo(150, 60);
  Canvas->TextOut(0, 0, std::u16string_view(u"AB"));
  EXPECT_EQ(Canvas->PenPos(), (TPoint{174, 60}));
  const QImage& P = Pixels();
  EXPECT_TRUE(IsColor(P, 90, 40, 0));
  EXPECT_TRUE(IsColor(P, 97, 49, 0));
  EXPECT_TRUE(IsWhite(P, 98, 40));
  EXPECT_TRUE(IsWhite(P, 90, 50));
  EXPECT_TRUE(IsColor(P, 153, 70, 0));
}

TEST_F(TCanvasFixture, SolidBrushMakesTheTextBackgroundOpaque) {
  Canvas->Brush().SetColor(clYellow);
  EXPECT_EQ(Canvas->BkMode(), OPAQUE);
  EXPECT_EQ(Canvas->BkColor(), clYellow);
  Canvas->TextOut(10, 10, std::u16string_view(u"A"));
  Canvas->Brush().SetStyle(bsClear);
  EXPECT_EQ(Canvas->BkMode(), TRANSPARENT);
  Canvas->TextOut(50, 10, std::u16string_view(u"A"));
  const QImage& P = Pixels();
  EXPECT_TRUE(IsColor(P, 11, 11, 0xFFFF00));  // the cell outside the box: background
  EXPECT_TRUE(IsWhite(P, 51, 11));
}

TEST_F(TCanvasFixture, CharacterExtraAndJustificationWidenTheText) {
  EXPECT_EQ(Canvas->TextWidth(std::u16string_view(u"A B")), 36);
  Canvas->SetTextCharacterExtra(2);
  EXPECT_EQ(Canvas->TextWidth(std::u16string_view(u"A B")), 42);
  Canvas->SetTextCharacterExtra(0);
  Canvas->SetTextJustification(7, 2);
  std::vector<int32_t> Extents;
  TSize Size;
  Canvas->GetTextExtentExPoint(std::u16string_view(u"A B C"), -1, nullptr, &Extents, Size);
  EXPECT_EQ(Extents, (std::vector<int32_t>{12, 28, 40, 55, 67}));  // 4 + 3 over the two spaces
  Canvas->SetTextJustification(0, 0);
  int32_t Fit = 0;
  Canvas->GetTextExtentExPoint(std::u16string_view(u"ABCDE"), 40, &Fit, nullptr, Size);
  EXPECT_EQ(Fit, 3);
  EXPECT_EQ(Size.cx, 60);
  EXPECT_EQ(Size.cy, 20);
}

TEST_F(TCanvasFixture, DrawTextMeasuresAndBreaksLines) {
  TRect R{0, 0, 60, 0};
  EXPECT_EQ(Canvas->DrawText(u"AB\r\nCDE", R, DT_CALCRECT), 40);
  EXPECT_EQ(R, (TRect{0, 0, 36, 40}));
  R = TRect{0, 0, 60, 0};
  EXPECT_EQ(Canvas->DrawText(u"AA BB CC DD", R, DT_CALCRECT | DT_WORDBREAK), 40);  // "AA BB" / "CC DD"
  EXPECT_EQ(R.Right, 60);
  R = TRect{0, 0, 100, 0};
  Canvas->DrawText(u"&Save && exit", R, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(R.Right, 12 * 11);  // "Save & exit"
  Canvas->Brush().SetStyle(bsClear);
  R = TRect{100, 0, 200, 40};
  Canvas->DrawText(u"A", R, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  const QImage& P = Pixels();
  EXPECT_TRUE(IsColor(P, 146, 20, 0));  // cell 144..155, rows 10..29, box rows 12..25
  EXPECT_TRUE(IsWhite(P, 146, 8));
}

TEST_F(TCanvasFixture, PicturesDrawStretchedAndMirrored) {
  TTestPicture Picture;
  Picture.Bits.Width = 2;
  Picture.Bits.Height = 1;
  Picture.Bits.Pixels = {0xFFFF0000u, 0xFF0000FFu};  // red, blue
  Canvas->Draw(5, 5, Picture);
  Canvas->StretchDraw(TRect{20, 20, 60, 30}, Picture);
  Canvas->StretchDraw(TRect{100, 20, 60, 30}, Picture);  // right to left: mirrored
  const QImage& P = Pixels();
  EXPECT_TRUE(IsColor(P, 5, 5, 0xFF0000));
  EXPECT_TRUE(IsColor(P, 6, 5, 0x0000FF));
  EXPECT_TRUE(IsWhite(P, 7, 5));
  EXPECT_TRUE(IsColor(P, 39, 25, 0xFF0000));
  EXPECT_TRUE(IsColor(P, 40, 25, 0x0000FF));
  EXPECT_TRUE(IsColor(P, 65, 25, 0x0000FF));
  EXPECT_TRUE(IsColor(P, 95, 25, 0xFF0000));
}

TEST_F(TCanvasFixture, CopyRectReadsBackPixels) {
  Canvas->Brush().SetColor(clGreen);
  Canvas->FillRect(TRect{0, 0, 10, 10});
  QImage Target = WhiteImage(20, 20);
  TQtCanvas Other(Target);
  Other.CopyRect(TRect{10, 10, 20, 20}, *Canvas, TRect{5, 5, 15, 15});
  Other.Flush();
  EXPECT_TRUE(IsColor(Target, 10, 10, 0x008000));
  EXPECT_TRUE(IsColor(Target, 14, 14, 0x008000));
  EXPECT_TRUE(IsWhite(Target, 15, 15));
}

TEST_F(TCanvasFixture, XorPenAndFocusRectangleUndoThemselves) {
  const QImage Before = Image.copy();
  Canvas->Pen().SetMode(pmXor);
  Canvas->Pen().SetColor(clWhite);
  Canvas->MoveTo(0, 5);
  Canvas->LineTo(50, 5);
  EXPECT_TRUE(IsColor(Pixels(), 10, 5, 0));
  Canvas->MoveTo(0, 5);
  Canvas->LineTo(50, 5);
  Canvas->DrawFocusRect(TRect{10, 10, 30, 30});
  Canvas->DrawFocusRect(TRect{10, 10, 30, 30});
  EXPECT_EQ(Pixels(), Before);
}

TEST_F(TCanvasFixture, MapModesScaleAndMoveCoordinates) {
  Canvas->SetMapMode(MM_ANISOTROPIC);
  ASSERT_TRUE(Canvas->SetWindowExt(100, 100));
  ASSERT_TRUE(Canvas->SetViewportExt(200, 50));
  Canvas->SetWindowOrg(10, 0);
  Canvas->SetViewportOrg(5, 5);
  EXPECT_EQ(Canvas->LogicalToDevice(TPoint{20, 20}), (TPoint{25, 15}));
  EXPECT_EQ(Canvas->DeviceToLogical(TPoint{25, 15}), (TPoint{20, 20}));
  Canvas->Brush().SetColor(clBlack);
  Canvas->FillRect(TRect{20, 20, 30, 40});  // device (25, 15) - (45, 25)
  const QImage& P = Pixels();
  EXPECT_TRUE(IsColor(P, 25, 15, 0));
  EXPECT_TRUE(IsColor(P, 44, 24, 0));
  EXPECT_TRUE(IsWhite(P, 45, 24));
  EXPECT_TRUE(IsWhite(P, 44, 25));

  // Fixed modes: y points up, 254 units of 0.1 mm make an inch of 96 pixels.
  Canvas->SetMapMode(MM_LOMETRIC);
  Canvas->SetWindowOrg(0, 0);
  Canvas->SetViewportOrg(0, 0);
  EXPECT_EQ(Canvas->LogicalToDevice(TPoint{254, -254}), (TPoint{96, 96}));
  EXPECT_FALSE(Canvas->SetWindowExt(10, 10));  // fixed modes keep their extents
  Canvas->SetMapMode(MM_TWIPS);
  EXPECT_EQ(Canvas->LogicalToDevice(TPoint{1440, -720}), (TPoint{96, 48}));

  // Isotropic: both axes take the smaller scale.
  Canvas->SetMapMode(MM_ISOTROPIC);
  Canvas->SetWindowExt(100, 100);
  Canvas->SetViewportExt(200, -50);
  EXPECT_EQ(Canvas->ViewportExt(), (TSize{50, -50}));
  Canvas->SetMapMode(MM_TEXT);
  EXPECT_EQ(Canvas->LogicalToDevice(TPoint{7, 9}), (TPoint{7, 9}));
}

// Under a mapping that halves x but keeps y, text narrows with the places of its characters:
// each box of the fixed font (2 to 10 of a 12-unit cell) shows 1 to 5 of a 6-pixel cell, with
// white between, instead of running into its neighbours.
TEST_F(TCanvasFixture, TextFollowsTheScaleOfEachAxis) {
  Canvas->SetMapMode(MM_ANISOTROPIC);
  Canvas->SetWindowExt(200, 100);
  Canvas->SetViewportExt(100, 100);
  Canvas->Brush().SetStyle(bsClear);
  Canvas->TextOut(0, 0, std::u16string_view(u"AAAA"));
  const QImage& P = Pixels();
  for (int Cell = 0; Cell < 4; ++Cell) {
    SCOPED_TRACE(Cell);
    EXPECT_TRUE(IsColor(P, 6 * Cell + 3, 10, 0));
    EXPECT_TRUE(IsWhite(P, 6 * Cell + 5, 10));
    EXPECT_TRUE(IsWhite(P, 6 * Cell, 10));
  }
  int Left = 0, Right = 0;
  ASSERT_TRUE(InkColumns(P, 0, 20, Left, Right));
  EXPECT_LT(Right, 24);  // within the four cells
}

TEST_F(TCanvasFixture, ClippingLimitsDrawingAndIsSavedWithTheState) {
  TRect Box;
  EXPECT_EQ(Canvas->GetClipBox(Box), SIMPLEREGION);
  EXPECT_EQ(Box, (TRect{0, 0, 200, 100}));
  const int32_t Saved = Canvas->SaveDC();
  EXPECT_EQ(Saved, 1);
  EXPECT_EQ(Canvas->IntersectClipRect(10, 10, 50, 50), SIMPLEREGION);
  EXPECT_EQ(Canvas->ExcludeClipRect(20, 20, 30, 30), COMPLEXREGION);
  Canvas->GetClipBox(Box);
  EXPECT_EQ(Box, (TRect{10, 10, 50, 50}));
  Canvas->Brush().SetColor(clBlack);
  Canvas->FillRect(TRect{0, 0, 200, 100});
  EXPECT_TRUE(Canvas->RestoreDC(-1));
  EXPECT_FALSE(Canvas->HasClip());
  EXPECT_EQ(Canvas->Brush().Color(), clWhite);  // the brush came back with the state
  EXPECT_FALSE(Canvas->RestoreDC(1));           // nothing saved any more
  Canvas->Brush().SetColor(clRed);
  Canvas->FillRect(TRect{60, 0, 70, 10});
  const QImage& P = Pixels();
  EXPECT_TRUE(IsColor(P, 10, 10, 0));
  EXPECT_TRUE(IsColor(P, 49, 49, 0));
  EXPECT_TRUE(IsWhite(P, 25, 25));  // excluded
  EXPECT_TRUE(IsWhite(P, 9, 9));
  EXPECT_TRUE(IsWhite(P, 50, 50));
  EXPECT_TRUE(IsColor(P, 65, 5, 0xFF0000));  // after the restore nothing clips

  // A clip rectangle given in logical units follows the mapping; selecting none removes it.
  Canvas->SetMapMode(MM_ANISOTROPIC);
  Canvas->SetWindowExt(1, 1);
  Canvas->SetViewportExt(2, 2);
  Canvas->SelectClipRect(nullptr);
  const TRect Logical{5, 5, 10, 10};
  EXPECT_EQ(Canvas->SelectClipRect(&Logical), SIMPLEREGION);
  EXPECT_EQ(Canvas->ClipRects(), (std::vector<TRect>{TRect{10, 10, 20, 20}}));
  const TRect Other{20, 20, 30, 30};
  EXPECT_EQ(Canvas->SelectClipRect(&Other, RGN_OR), COMPLEXREGION);
  Canvas->SelectClipRect(&Logical);
  EXPECT_EQ(Canvas->SelectClipRect(&Other, RGN_AND), NULLREGION);
  EXPECT_EQ(Canvas->SelectClipRect(&Other, RGN_XOR), SIMPLEREGION);
}

TEST_F(TCanvasFixture, RightToLeftCaretPositionsAndVisualOrder) {
  Canvas->Font().SetHeight(-10);  // advances of 6
  struct TCase {
    const char16_t* Text;
    uint32_t Align;
    std::vector<uint32_t> Order;
    std::vector<int32_t> Carets;
  };
  const TCase Cases[] = {
      // Hebrew alone, right-to-left reading: the first letter is rightmost, carets on right edges.
      {u"\u05D0\u05D1\u05D2", TA_RTLREADING, {2, 1, 0}, {18, 12, 6}},
      // Latin then Hebrew in a left-to-right line: the Hebrew run is reversed at the end.
      {u"ab \u05D0\u05D1", TA_LEFT, {0, 1, 2, 4, 3}, {0, 6, 12, 30, 24}},
      // Latin in a right-to-left line keeps its own order but moves after the Hebrew.
      {u"\u05D0 ab", TA_RTLREADING, {3, 2, 0, 1}, {24, 18, 0, 6}},
      {u"abc", TA_LEFT, {0, 1, 2}, {0, 6, 12}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(Case.Text).size()));
    Canvas->SetTextAlign(Case.Align);
    TGCPResults Results;
    const uint32_t Size =
        Canvas->GetCharacterPlacement(std::u16string_view(Case.Text), -1, GCP_REORDER | GCP_DIACRITIC | GCP_GLYPHSHAPE, Results);
    EXPECT_EQ(Size & 0xFFFF, 6 * std::u16string(Case.Text).size());
    EXPECT_EQ(Size >> 16, 10u);
    EXPECT_EQ(Results.Order, Case.Order);
    EXPECT_EQ(Results.CaretPos, Case.Carets);
    EXPECT_EQ(Results.Dx, std::vector<int32_t>(Case.Order.size(), 6));
  }
}

TEST_F(TCanvasFixture, RightToLeftTextIsDrawnInVisualOrder) {
  // "A" then Hebrew Alef Bet with distinct advances: in a right-to-left line the Hebrew comes
  // first from the left, Bet before Alef, then the "A".
  Canvas->Brush().SetStyle(bsClear);
  Canvas->SetTextAlign(TA_RTLREADING);
  const int32_t Dx[] = {12, 30, 12};  // A, Alef, Bet
  Canvas->ExtTextOut(0, 0, 0, nullptr, std::u16string_view(u"A\u05D0\u05D1"), Dx);
  const QImage& P = Pixels();
  // Visual slots: Bet 0..11, Alef 12..41, A 42..53.
  EXPECT_TRUE(IsColor(P, 5, 10, 0));
  EXPECT_TRUE(IsColor(P, 16, 10, 0));
  EXPECT_TRUE(IsWhite(P, 30, 10));
  EXPECT_TRUE(IsColor(P, 46, 10, 0));
}

TEST_F(TCanvasFixture, DeviceCapabilitiesOfAnImage) {
  EXPECT_EQ(Canvas->GetDeviceCaps(HORZRES), 200);
  EXPECT_EQ(Canvas->GetDeviceCaps(VERTRES), 100);
  EXPECT_EQ(Canvas->GetDeviceCaps(LOGPIXELSX), 96);
  EXPECT_EQ(Canvas->GetDeviceCaps(LOGPIXELSY), 96);
  EXPECT_EQ(Canvas->GetDeviceCaps(PHYSICALWIDTH), 200);
  EXPECT_EQ(Canvas->GetDeviceCaps(PHYSICALOFFSETX), 0);
  EXPECT_EQ(Canvas->GetDeviceCaps(HORZSIZE), 53);  // 200 pixels at 96 dpi
}

TEST_F(TCanvasFixture, ByteTextIsReadInTheCodePageOfTheFontCharset) {
  Canvas->Font().SetCharset(ANSI_CHARSET);
  EXPECT_EQ(Canvas->TextExtent(std::string_view("caf\xE9")), Canvas->TextExtent(std::u16string_view(u"caf\u00E9")));
  // Shift-JIS: a two-byte character and a one-byte one. Byte extents repeat the character's.
  Canvas->Font().SetCharset(SHIFTJIS_CHARSET);
  std::vector<int32_t> Extents;
  int32_t Fit = 0;
  TSize Size;
  ASSERT_TRUE(Canvas->GetTextExtentExPoint(std::string_view("\x82\xA0" "A"), 20, &Fit, &Extents, Size));
  EXPECT_EQ(Extents, (std::vector<int32_t>{12, 12, 24}));
  EXPECT_EQ(Fit, 2);  // the two bytes of the first character
  EXPECT_EQ(Size.cx, 24);
  // Per-byte advances of ExtTextOut are summed over each character's bytes.
  Canvas->Brush().SetStyle(bsClear);
  const int32_t Dx[] = {10, 10, 12};
  ASSERT_TRUE(Canvas->ExtTextOut(0, 0, 0, nullptr, std::string_view("\x82\xA0" "A"), Dx));
  const QImage& P = Pixels();
  EXPECT_TRUE(IsColor(P, 24, 10, 0));  // "A" in the cell at 20: box from 22
  EXPECT_TRUE(IsWhite(P, 21, 10));
}

TEST_F(TCanvasFixture, ByteTextMeasuresAsItsCharactersDo) {
  // Each byte reports the extent after its whole character, and Fit counts the bytes of the
  // characters that fit: the results for the characters, spread over their bytes.
  struct Case {
    uint8_t Charset;
    std::string Bytes;
  };
  const Case Cases[] = {
      {ANSI_CHARSET, "Hamburg"},
      {ANSI_CHARSET, "caf\xE9 \x80\x93\xFF\x81"},
      {RUSSIAN_CHARSET, "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {SYMBOL_CHARSET, "\xA7\xB7 ab"},
      {SHIFTJIS_CHARSET, "Plain ASCII"},
      {SHIFTJIS_CHARSET, "\xB1\xB2\xB3 kana"},    // half-width kana: one byte each
      {SHIFTJIS_CHARSET, "A\x82\xA0\x93\xFA B"},  // two double-byte characters
      {SHIFTJIS_CHARSET, "AB\x82"},               // a lead byte alone at the end
  };
  Canvas->Font().SetName("Arial");
  Canvas->Font().SetSize(10);
  for (const Case& C : Cases) {
    Canvas->Font().SetCharset(C.Charset);
    const uint32_t Page = mvx::CodePageOfCharset(C.Charset);
    std::u16string Wide;
    std::vector<size_t> Lengths;  // bytes of each character
    for (size_t At = 0; At < C.Bytes.size();) {
      const size_t Next =
          C.Charset == SYMBOL_CHARSET ? At + 1 : mvx::AnsiNextCharIndex(Page, C.Bytes, At);
      const std::string_view Char = std::string_view(C.Bytes).substr(At, Next - At);
      Wide += C.Charset == SYMBOL_CHARSET ? std::u16string(1, char16_t(uint8_t(Char[0])))
                                          : mvx::AnsiToWide(Page, Char);
      Lengths.push_back(Next - At);
      At = Next;
    }
    std::vector<int32_t> WideExtents;
    TSize WideSize;
    ASSERT_TRUE(Canvas->GetTextExtentExPoint(std::u16string_view(Wide), -1, nullptr, &WideExtents,
                                             WideSize));
    for (const int32_t MaxExtent : {-1, 0, WideSize.cx / 2, WideSize.cx}) {
      SCOPED_TRACE(testing::PrintToString(C.Bytes) + " to " + std::to_string(MaxExtent));
      std::vector<int32_t> Expected;
      int32_t ExpectedFit = 0;
      for (size_t I = 0; I < Lengths.size(); ++I) {
        Expected.insert(Expected.end(), Lengths[I], WideExtents[I]);
        if (MaxExtent < 0 || WideExtents[I] <= MaxExtent)
          ExpectedFit += int32_t(Lengths[I]);
      }
      std::vector<int32_t> Extents;
      int32_t Fit = -1;
      TSize Size;
      ASSERT_TRUE(
          Canvas->GetTextExtentExPoint(std::string_view(C.Bytes), MaxExtent, &Fit, &Extents, Size));
      EXPECT_EQ(Extents, Expected);
      EXPECT_EQ(Fit, ExpectedFit);
      EXPECT_EQ(Size.cx, WideSize.cx);
      EXPECT_EQ(Size.cy, WideSize.cy);
    }
  }
}

TEST_F(TCanvasFixture, ArcsPolygonsAndLineStyles) {
  Canvas->Brush().SetColor(clBlack);
  // Pie of the upper-right quarter (counter-clockwise from the right to the top).
  Canvas->Pie(0, 0, 40, 40, 40, 20, 20, 0);
  // Chord from the bottom counter-clockwise to the top: the right half of a circle.
  Canvas->Chord(50, 0, 90, 40, 70, 40, 70, 0);
  // A triangle filled by the alternate rule.
  const TPoint Triangle[] = {{100, 0}, {140, 0}, {100, 40}};
  Canvas->Polygon(Triangle);
  // A dotted line: three pixels on, three off.
  Canvas->Pen().SetStyle(psDot);
  Canvas->Brush().SetStyle(bsClear);
  Canvas->MoveTo(0, 60);
  Canvas->LineTo(30, 60);
  const QImage& P = Pixels();
  EXPECT_TRUE(IsColor(P, 28, 12, 0));  // inside the pie's quarter
  EXPECT_TRUE(IsWhite(P, 12, 28));     // the opposite quarter
  EXPECT_TRUE(IsWhite(P, 12, 12));
  EXPECT_TRUE(IsColor(P, 80, 20, 0));  // right of the chord's cut
  EXPECT_TRUE(IsWhite(P, 58, 20));
  EXPECT_TRUE(IsColor(P, 105, 5, 0));
  EXPECT_TRUE(IsWhite(P, 135, 35));
  for (int X = 0; X < 30; ++X)
    EXPECT_EQ(IsColor(P, X, 60, 0), (X % 6) < 3) << X;
}

TEST_F(TCanvasFixture, UnderlineAndEscapement) {
  Canvas->Brush().SetStyle(bsClear);
  Canvas->Font().SetStyle({fsUnderline});
  Canvas->TextOut(10, 10, std::u16string_view(u"A A"));  // baseline 26; underline 2 below, 1 thick
  Canvas->Font().SetStyle({});
  Canvas->Font().SetOrientation(900);  // turned a quarter counter-clockwise: runs upwards
  Canvas->SetTextAlign(TA_BASELINE);
  Canvas->TextOut(150, 90, std::u16string_view(u"AAA"));
  const QImage& P = Pixels();
  EXPECT_TRUE(IsColor(P, 11, 28, 0));
  EXPECT_TRUE(IsColor(P, 30, 28, 0));  // under the space too
  EXPECT_TRUE(IsWhite(P, 11, 30));
  int Left, Right;
  ASSERT_TRUE(InkColumns(P, 40, 100, Left, Right));
  EXPECT_EQ(Left, 136);   // the boxes stand left of the baseline, 0 to 14 pixels
  EXPECT_EQ(Right, 149);
  EXPECT_TRUE(IsColor(P, 140, 86, 0));  // first box: 2 to 10 pixels up from y 90
  EXPECT_TRUE(IsWhite(P, 140, 78));     // gap between the first and second box
}
