// Fonts: realising logical fonts, GDI-style metrics, enumeration and font files.
#include <gtest/gtest.h>

#include <QImage>

#include "GraphicsTestSupport.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/graphics/SfntFile.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

std::shared_ptr<TFontHandle> FixedFont(int32_t Height) {
  RegisterFixedFont();
  TLogFont Log;
  Log.lfHeight = Height;
  Log.lfFaceName = FixedFontFamily;
  return TFontHandle::Create(Log);
}

}  // namespace

TEST(FixedFont, MetricsFollowTheDesignUnits) {
  // At an em of 20 pixels one pixel is 50 of the font's 1000 units: ascent 800 / 50 = 16, descent
  // 200 / 50 = 4, advance 600 / 50 = 12.
  const auto Font = FixedFont(-20);
  EXPECT_EQ(Font->ActualFamily(), FixedFontFamily);
  TTextMetric M;
  Font->GetTextMetrics(M);
  EXPECT_EQ(M.tmAscent, 16);
  EXPECT_EQ(M.tmDescent, 4);
  EXPECT_EQ(M.tmHeight, 20);
  // Internal leading is the cell height less the em, here 20 - 20.
  EXPECT_EQ(M.tmInternalLeading, 0);
  EXPECT_EQ(M.tmExternalLeading, 0);
  EXPECT_EQ(M.tmAveCharWidth, 12);
  EXPECT_EQ(M.tmMaxCharWidth, 12);
  EXPECT_EQ(M.tmPitchAndFamily & TMPF_TRUETYPE, TMPF_TRUETYPE);
  // Latin, space, Hebrew and Cyrillic share one advance; the space counts although it has no ink.
  EXPECT_EQ(Font->Advances(u"Ab \u05D0\u0416"), (std::vector<int32_t>{12, 12, 12, 12, 12}));

  // A positive height is the cell: ascent + descent, here the em itself.
  TTextMetric Cell;
  FixedFont(30)->GetTextMetrics(Cell);
  EXPECT_EQ(Cell.tmHeight, 30);
  // 30 * 800 / 1000 = 24, which leaves 6 for the descent.
  EXPECT_EQ(Cell.tmAscent, 24);
}

TEST(FixedFont, OutlineMetricsAndAbcWidthsAtThousandUnitEm) {
  // With an em of 1000 pixels a pixel equals a design unit, so the expected values are the font's
  // own numbers, free of rounding.
  const auto Font = FixedFont(-1000);
  TOutlineTextMetric O;
  ASSERT_TRUE(Font->GetOutlineTextMetrics(O));
  EXPECT_EQ(O.otmEMSquare, 1000u);
  EXPECT_EQ(O.otmAscent, 800);
  // Signed here, negative below the baseline, while tmDescent is a positive distance.
  EXPECT_EQ(O.otmDescent, -200);
  EXPECT_EQ(O.otmptSubscriptSize.Y, 700);
  EXPECT_EQ(O.otmptSubscriptOffset.Y, 140);
  EXPECT_EQ(O.otmptSuperscriptOffset.Y, 480);
  EXPECT_EQ(O.otmsUnderscorePosition, -100);
  EXPECT_EQ(O.otmsUnderscoreSize, 50);
  EXPECT_EQ(O.otmsStrikeoutPosition, 250);
  EXPECT_EQ(O.otmItalicAngle, 0);
  // Left, top, right, bottom with y pointing up, so the top is the larger number.
  EXPECT_EQ(O.otmrcFontBox, (TRect{0, 800, 600, -200}));
  EXPECT_EQ(O.FamilyName, FixedFontFamily);
  // The box spans 100 to 500 of a 600 advance: 100 before it, 400 of ink, 600 - 500 = 100 after.
  const TABC Box = Font->CharABCWidths(U'A');
  EXPECT_EQ(Box.abcA, 100);
  EXPECT_EQ(Box.abcB, 400u);
  EXPECT_EQ(Box.abcC, 100);
  const TABC Space = Font->CharABCWidths(U' ');
  // A glyph without ink has no natural split, so just the sum is checked. The cast keeps the
  // unsigned abcB from turning the sum unsigned.
  EXPECT_EQ(Space.abcA + int32_t(Space.abcB) + Space.abcC, 600);
}

TEST(FixedFont, FontDataIsTheWholeFile) {
  const auto Font = FixedFont(-10);
  EXPECT_EQ(Font->FontData(), ReadFileBytes(FixedFontPath()));
  EXPECT_TRUE(Font->IsTrueTypeOutlines());
}

// Metric tables of the two common faces at 96 dpi, through their metric-compatible stand-ins.
// They must not drift: layout of every stored document depends on them.
struct TMetricRow {
  const char* Face;
  int32_t Size;
  TFontStyles Style;
  // In pixels. Height is Ascent + Descent, and Internal is Height less the em: 15 - 13 = 2 for
  // Arial at size 10.
  int32_t Height, Ascent, Descent, Internal, External, Average;
  std::vector<int32_t> Advances;  // of "Hamburgefonstiv 0123"
  // Equals the sum of Advances, so the two must be changed together.
  int32_t Width;                  // of the same text
};

TEST(FontMetrics, StandInFacesGiveStableTablesAt96Dpi) {
  const TMetricRow Rows[] = {
      {"Arial", 10, {}, 15, 12, 3, 2, 0, 8, {9, 7, 11, 7, 7, 4, 7, 7, 4, 7, 7, 7, 4, 3, 7, 4, 7, 7, 7, 7}, 130},
      {"Arial", 10, {fsBold}, 15, 12, 3, 2, 0, 8, {9, 7, 12, 8, 8, 5, 8, 7, 4, 8, 8, 7, 4, 4, 7, 4, 7, 7, 7, 7}, 138},
      {"Times New Roman", 12, {}, 17, 14, 3, 1, 1, 9, {12, 7, 12, 8, 8, 5, 8, 7, 5, 8, 8, 6, 4, 4, 8, 4, 8, 8, 8, 8}, 146},
      {"Times New Roman", 12, {fsItalic}, 17, 14, 3, 1, 1, 9, {12, 8, 12, 8, 8, 6, 8, 7, 4, 8, 8, 6, 4, 4, 7, 4, 8, 8, 8, 8}, 146},
  };

  for (const TMetricRow& Row : Rows) {
    SCOPED_TRACE(std::string(Row.Face) + " " + std::to_string(Row.Size) + " style " + std::to_string(Row.Style.Bits));
    QImage Image = WhiteImage(8, 8);
    TQtCanvas Canvas(Image);
    Canvas.Font().SetName(Row.Face);
    Canvas.Font().SetSize(Row.Size);
    Canvas.Font().SetStyle(Row.Style);
    // Points to pixels at 96 dpi: 10 * 96 / 72 = 13.3 gives -13, and 12 gives -16. A row of
    // another size needs its own case here.
    EXPECT_EQ(Canvas.Font().Height(), Row.Size == 10 ? -13 : -16);
    TTextMetric M;
    ASSERT_TRUE(Canvas.GetTextMetrics(M));
    EXPECT_EQ(M.tmHeight, Row.Height);
    EXPECT_EQ(M.tmAscent, Row.Ascent);
    EXPECT_EQ(M.tmDescent, Row.Descent);
    EXPECT_EQ(M.tmInternalLeading, Row.Internal);
    EXPECT_EQ(M.tmExternalLeading, Row.External);
    EXPECT_EQ(M.tmAveCharWidth, Row.Average);
    const std::u16string Text = u"Hamburgefonstiv 0123";
    int32_t Fit = 0;
    std::vector<int32_t> Extents;
    TSize Size;
    // A limit of -1 means no limit, so Fit must come back as the full 20 characters.
    ASSERT_TRUE(Canvas.GetTextExtentExPoint(Text, -1, &Fit, &Extents, Size));
    EXPECT_EQ(Canvas.Font().Handle()->Advances(Text), Row.Advances);
    EXPECT_EQ(Size.cx, Row.Width);
    EXPECT_EQ(Size.cy, Row.Height);
    EXPECT_EQ(Fit, int32_t(Text.size()));
  }
}
