// Tab items measured and drawn in their text style; the hover answer of text items.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <vector>

#include "TextTestSupport.h"
#include "engine/model/MVStyle.h"
#include "engine/model/TextItem.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"

namespace {

using mvx::texttest::FixedFamily;

// Every text style is the fixed font at 9 points (12 pixels high, 7 pixels a character).
class TabFixture : public testing::Test {
protected:
  void SetUp() override {
    mvx::texttest::RegisterFixedFont();
    for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I) {
      Sheet.TextStyles().Items(I)->SetFontName(FixedFamily);
      Sheet.TextStyles().Items(I)->SetSize(9);
      Sheet.TextStyles().Items(I)->SetColor(0x000000);
    }
  }
  TFontInfo& Style(int32_t I) { return *Sheet.TextStyles().Items(I); }

  // A white image with the tab drawn into Rect.
  QImage DrawOnImage(const TMVTabItemInfo& Tab, const TRect& Rect, uint32_t DrawState, int W = 80, int H = 30) {
    QImage Image(W, H, QImage::Format_RGB32);
    Image.fill(Qt::white);
    TQtCanvas Canvas(Image);
    Tab.DrawInRect(Canvas, Rect, Sheet, DrawState);
    Canvas.Flush();
    return Image;
  }

  TMVStyle Sheet;
  TMVTabItemInfo Tab{nullptr};
};

// TColor is 0x00BBGGRR; QImage pixels are 0xAARRGGBB.
QRgb Rgb(TColor C) { return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

// The columns of row Y in [X0, X1) whose pixel is Color.
std::vector<int> ColumnsOf(const QImage& Image, int Y, QRgb Color, int X0 = 0, int X1 = -1) {
  std::vector<int> Result;
  if (X1 < 0)
    X1 = Image.width();
  for (int X = X0; X < X1; ++X)
    if ((Image.pixel(X, Y) & 0xFFFFFF) == (Color & 0xFFFFFF))
      Result.push_back(X);
  return Result;
}

bool AnyPixel(const QImage& Image, const TRect& R, QRgb Color) {
  for (int Y = R.Top; Y < R.Bottom; ++Y)
    for (int X = R.Left; X < R.Right; ++X)
      if ((Image.pixel(X, Y) & 0xFFFFFF) == (Color & 0xFFFFFF))
        return true;
  return false;
}

TEST_F(TabFixture, SizeComesFromTheResolvedTextStyle) {
  Style(2).SetSize(18);
  QImage Image(10, 10, QImage::Format_RGB32);
  TQtCanvas Canvas(Image);
  int32_t W = -1, H = 0, Descent = 0;
  Tab.TextStyleNo = 0;
  Tab.CalcSizeForDocWidth(Canvas, Sheet, false, W, H, Descent);
  EXPECT_EQ(W, 0);
  EXPECT_EQ(Canvas.Font().Height(), -12);
  const int32_t SmallHeight = H;
  EXPECT_GE(SmallHeight, 12);
  EXPECT_GT(Descent, 0);
  // The paragraph's default text style, when the tab has none of its own.
  Sheet.ParaStyles().Items(0)->SetDefStyleNo(2);
  Tab.TextStyleNo = mvsDefStyle;
  Tab.ParaNo = 0;
  Tab.CalcSizeForDocWidth(Canvas, Sheet, false, W, H, Descent);
  EXPECT_EQ(Canvas.Font().Height(), -24);
  EXPECT_GE(H, 2 * SmallHeight - 1);
  // A negative default means text style 0.
  Sheet.ParaStyles().Items(0)->SetDefStyleNo(-1);
  Tab.CalcSizeForDocWidth(Canvas, Sheet, false, W, H, Descent);
  EXPECT_EQ(H, SmallHeight);
}

TEST_F(TabFixture, ArrowIsFiveToTenPixelsAndPointsAlongTheReadingDirection) {
  struct TCase {
    TRect Rect;
    bool RightToLeft;
    int LineFrom, LineTo;  // the arrow's shaft, inclusive
    int Head;              // the head's one short stroke
    std::vector<int> Tall; // the head's two long strokes
  };
  // 40 wide at 10: A = 10, Xe = 35, centre row 15.
  // 3 wide at 10: A = 5, Xe = 14 (the arrow is wider than the tab).
  const TCase Cases[] = {
      {{10, 5, 50, 25}, false, 25, 35, 34, {32, 33}},
      {{10, 5, 50, 25}, true, 25, 35, 26, {27, 28}},
      {{10, 5, 13, 25}, false, 9, 14, 13, {11, 12}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "width " << C.Rect.Right - C.Rect.Left << (C.RightToLeft ? " rtl" : " ltr"));
    const QImage Image =
        DrawOnImage(Tab, C.Rect, mvdsSpecialChars | (C.RightToLeft ? mvdsRightToLeft : 0));
    const int Yc = 15;
    std::vector<int> Shaft;
    for (int X = C.LineFrom; X <= C.LineTo; ++X)
      Shaft.push_back(X);
    // LineTo leaves its last pixel out: the shaft stops at Xe - A.
    const std::vector<int> Row = ColumnsOf(Image, Yc, Rgb(0));
    EXPECT_EQ(Row, Shaft);
    std::vector<int> Head = C.Tall;
    Head.push_back(C.Head);
    std::sort(Head.begin(), Head.end());
    EXPECT_EQ(ColumnsOf(Image, Yc - 1, Rgb(0)), Head);
    EXPECT_EQ(ColumnsOf(Image, Yc + 1, Rgb(0)), Head);
    EXPECT_EQ(ColumnsOf(Image, Yc - 2, Rgb(0)), C.Tall);
    EXPECT_EQ(ColumnsOf(Image, Yc + 2, Rgb(0)), C.Tall);
    EXPECT_TRUE(ColumnsOf(Image, Yc + 3, Rgb(0)).empty());
  }
  // Without special characters, and on the printer, there is no arrow.
  EXPECT_FALSE(AnyPixel(DrawOnImage(Tab, {10, 5, 50, 25}, 0), {0, 0, 80, 30}, Rgb(0)));
}

TEST_F(TabFixture, BackgroundUnderlineAndSelection) {
  Style(0).SetBackColor(0x00FFFF);  // yellow
  TFontStyles Underlined;
  Underlined.Include(fsUnderline);
  Style(0).SetStyle(Underlined);
  Style(0).SetUnderlineColor(0x0000FF);  // red
  const TRect Rect{10, 5, 50, 20};
  QImage Image = DrawOnImage(Tab, Rect, 0);
  EXPECT_EQ(Image.pixel(30, 8) & 0xFFFFFF, Rgb(0x00FFFF) & 0xFFFFFF);
  EXPECT_EQ(Image.pixel(5, 8) & 0xFFFFFF, Rgb(0xFFFFFF) & 0xFFFFFF);
  // The underline runs a pixel past both ends of the tab.
  EXPECT_TRUE(AnyPixel(Image, {9, 12, 10, 22}, Rgb(0x0000FF)));
  EXPECT_TRUE(AnyPixel(Image, {50, 12, 51, 22}, Rgb(0x0000FF)));
  EXPECT_FALSE(AnyPixel(Image, {0, 0, 80, 30}, Rgb(0)));
  // Hovered: the hover underline colour replaces it.
  Style(0).SetHoverUnderlineColor(0x00FF00);
  Style(0).SetHoverBackColor(0x00FFFF);
  Image = DrawOnImage(Tab, Rect, mvdsHover);
  EXPECT_TRUE(AnyPixel(Image, {10, 12, 50, 22}, Rgb(0x00FF00)));
  EXPECT_FALSE(AnyPixel(Image, {0, 0, 80, 30}, Rgb(0x0000FF)));
  // Selected: the selection background and an underline in the selected text colour.
  Sheet.SetSelColor(0xFF0000);
  Sheet.SetSelTextColor(0xFF00FF);
  Image = DrawOnImage(Tab, Rect, mvdsSelected | mvdsControlFocused);
  EXPECT_EQ(Image.pixel(30, 8) & 0xFFFFFF, Rgb(0xFF0000) & 0xFFFFFF);
  EXPECT_TRUE(AnyPixel(Image, {10, 12, 50, 22}, Rgb(0xFF00FF)));
  EXPECT_FALSE(AnyPixel(Image, {0, 0, 80, 30}, Rgb(0x00FF00)));
}

TEST_F(TabFixture, StrikeOutAndOverlineInTheFontColour) {
  TFontStyles Struck;
  Struck.Include(fsStrikeOut);
  Style(0).SetStyle(Struck);
  Style(0).SetColor(0x0000FF);
  TMVFontStyles Over;
  Over.Include(mvfsOverline);
  Style(0).SetStyleEx(Over);
  const QImage Image = DrawOnImage(Tab, {10, 8, 50, 20}, 0);
  // Strike-out across the middle of the text, overline at the top edge.
  EXPECT_TRUE(AnyPixel(Image, {9, 10, 51, 18}, Rgb(0x0000FF)));
  EXPECT_TRUE(AnyPixel(Image, {10, 6, 50, 9}, Rgb(0x0000FF)));
  EXPECT_FALSE(AnyPixel(Image, {0, 0, 8, 30}, Rgb(0x0000FF)));
}

// The text records a metafile holds: x and text.
std::vector<std::pair<int32_t, std::u16string>> TextRecords(const TMetafile& Metafile) {
  std::vector<std::pair<int32_t, std::u16string>> Result;
  mvx::emf::TEmfReader Reader(Metafile.EnhancedData());
  for (const auto& R : Reader.Records()) {
    if (R.Type != mvx::emf::EMR_EXTTEXTOUTW)
      continue;
    std::u16string Text;
    const uint32_t Count = R.UInt32(44), StringAt = R.UInt32(48);
    for (uint32_t I = 0; I < Count; ++I)
      Text += char16_t(R.UInt16(StringAt + 2 * I));
    Result.emplace_back(R.Int32(36), Text);
  }
  return Result;
}

TEST_F(TabFixture, LeaderLeavesOneLeaderWidthFreeAtEachEnd) {
  Tab.Leader = "..";  // 14 pixels
  struct TCase {
    int32_t Width;
    std::vector<int32_t> Xs;
  };
  const TCase Cases[] = {{42, {24}}, {41, {}}, {70, {24, 38, 52}}, {10, {}}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Width);
    TMetafile Metafile;
    {
      TMetafileCanvas Canvas(Metafile);
      Tab.DrawOnPrinterInRect(Canvas, {10, 4, 10 + C.Width, 16}, Sheet, mvcmColor, false);
    }
    std::vector<int32_t> Xs;
    for (const auto& [X, Text] : TextRecords(Metafile)) {
      EXPECT_EQ(Text, u"..");
      Xs.push_back(X);
    }
    EXPECT_EQ(Xs, C.Xs);
  }
}

TEST(TextItemHover, HoverChangesNeedAJumpStyleThatLooksDifferent) {
  TMVStyle Sheet;
  TMVTextItemInfo Item(nullptr);
  Item.StyleNo = 4;  // "Jump 1": no hover look of its own, the sheet has no hover colour
  EXPECT_TRUE(Item.GetBoolPropertyWithStyle(mvsqHyperlink, &Sheet));
  EXPECT_FALSE(Item.GetBoolPropertyWithStyle(mvsqHoverChanges, &Sheet));
  Sheet.SetHoverColor(0x0000FF);
  EXPECT_TRUE(Item.GetBoolPropertyWithStyle(mvsqHoverChanges, &Sheet));
  // Not a hyperlink: never.
  Item.StyleNo = 0;
  EXPECT_FALSE(Item.GetBoolPropertyWithStyle(mvsqHoverChanges, &Sheet));
  // The event has the last word.
  Item.StyleNo = 5;
  int32_t Asked = -1;
  Sheet.OnStyleHoverSensitive = [&](TMVStyle&, int32_t StyleNo, bool& Sensitive) {
    Asked = StyleNo;
    Sensitive = false;
  };
  EXPECT_FALSE(Item.GetBoolPropertyWithStyle(mvsqHoverChanges, &Sheet));
  EXPECT_EQ(Asked, 5);
  // An out-of-range style is no hyperlink.
  Item.StyleNo = 99;
  EXPECT_FALSE(Item.GetBoolPropertyWithStyle(mvsqHoverChanges, &Sheet));
}

}  // namespace
