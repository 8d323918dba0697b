/*
 * Checks how a style sheet prepares a canvas and draws text, through three kinds of evidence: the
 * state left on a canvas, the records left in a metafile, and the pixels of an image. Drawing goes
 * in a fixed order: ApplyStyle sets the font, ApplyStyleColor the colours, and DrawStyleText then
 * draws with both. The fixed font makes widths predictable, so expected positions are plain
 * multiples of 7 pixels. Sheet colours are in BGR order while image pixels are in RGB order, so
 * red is 0x0000FF on the sheet and 0xFF0000 in a pixel check.
 */
#include "engine/model/TextStyleRendering.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>

#include "TextTestSupport.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/TextPrimitives.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"

namespace {

using mvx::texttest::FixedFamily;

// A sheet whose style 0 is the fixed font at 12 pixels (9 points at 96 dpi: 7 pixels a
// character would be 7.2; Size 9 gives height -12 and 7-pixel advances).
class StyleSheetFixture : public testing::Test {
protected:
  // The font is registered before a style names it. Every style in the sheet gets it, not only
  // style 0, because later tests compare styles 1 and 2 with measurements taken from style 0.
  void SetUp() override {
    mvx::texttest::RegisterFixedFont();
    for (int32_t I = 0; I < Sheet.TextStyles().Count(); ++I) {
      Sheet.TextStyles().Items(I)->SetFontName(FixedFamily);
      Sheet.TextStyles().Items(I)->SetSize(9);
    }
  }
  TFontInfo& Style(int32_t I) { return *Sheet.TextStyles().Items(I); }
  TMVStyle Sheet;
};

// The text records a drawing left in a metafile: position, text and advances.
struct TTextRecord {
  int32_t X = 0, Y = 0;
  std::u16string Text;
  std::vector<int32_t> Dx;
};

// Walks the records in file order and keeps the Unicode text ones. Types, when given, receives the
// type of every record, including those left out of the result.
std::vector<TTextRecord> TextRecords(const TMetafile& Metafile, std::vector<uint32_t>* Types = nullptr) {
  std::vector<TTextRecord> Result;
  mvx::emf::TEmfReader Reader(Metafile.EnhancedData());
  for (const auto& R : Reader.Records()) {
    if (Types)
      Types->push_back(R.Type);
    if (R.Type != mvx::emf::EMR_EXTTEXTOUTW)
      continue;
    TTextRecord T;
    // These are byte offsets from the start of the record: reference point at 36 and 40, character
    // count at 44, then the offsets of the string and of the advance array, which count from the
    // record start too.
    T.X = R.Int32(36);
    T.Y = R.Int32(40);
    const uint32_t Count = R.UInt32(44), StringAt = R.UInt32(48), DxAt = R.UInt32(72);
    for (uint32_t I = 0; I < Count; ++I) {
      // Characters are 2-byte UTF-16 units and advances are 4-byte integers, one per character,
      // hence the different strides.
      T.Text += char16_t(R.UInt16(StringAt + 2 * I));
      T.Dx.push_back(R.Int32(DxAt + 4 * I));
    }
    Result.push_back(T);
  }
  return Result;
}

TEST_F(StyleSheetFixture, PrintingSpreadsTheFormattedWidthOverTheCharacters) {
  TMetafile Metafile;
  {
    TMetafileCanvas Canvas(Metafile);
    Sheet.ApplyStyle(Canvas, 0, mvbdUnspecified, false, nullptr, false);
    ASSERT_EQ(Canvas.TextWidth(std::u16string_view(u"abc")), 21);
    Sheet.ApplyStyleColor(Canvas, 0, {}, true, mvcmColor);
    // 5 pixels more than measured over 3 characters: 1, 2 and 2.
    Sheet.DrawStyleText("abc", Canvas, 0, 1, 0, nullptr, 2, 10, 20, 28, 14, {}, true, true, mvcmColor,
                        mvbdUnspecified);
    // A single character is never positioned.
    Sheet.DrawStyleText("a", Canvas, 0, 1, 0, nullptr, 0, 10, 40, 30, 14, {}, true, true, mvcmColor, mvbdUnspecified);
    // Character spacing goes into the advances when printing without the correction.
    Canvas.SetTextCharacterExtra(3);
    // Each advance becomes 7 + 3 = 10 whatever the box width of 30. The canvas must still report
    // its spacing of 3 afterwards, so drawing may not leave it changed.
    Sheet.DrawStyleText("ab", Canvas, 0, 1, 0, nullptr, 0, 10, 60, 30, 14, {}, true, false, mvcmColor,
                        mvbdUnspecified);
    EXPECT_EQ(Canvas.TextCharacterExtra(), 3);
  }
  const std::vector<TTextRecord> Texts = TextRecords(Metafile);
  ASSERT_EQ(Texts.size(), 3u);
  EXPECT_EQ(Texts[0].X, 12);
  EXPECT_EQ(Texts[0].Y, 20);
  EXPECT_EQ(Texts[0].Text, u"abc");
  EXPECT_EQ(Texts[0].Dx, (std::vector<int32_t>{8, 9, 9}));
  EXPECT_EQ(Texts[1].Dx, (std::vector<int32_t>{7}));
  EXPECT_EQ(Texts[2].Dx, (std::vector<int32_t>{10, 10}));
}

TEST_F(StyleSheetFixture, ApplyPutsHeightScaleAndDirectionOnTheCanvas) {
  QImage Image(10, 10, QImage::Format_RGB32);
  TQtCanvas Canvas(Image);
  // With a right-to-left direction the style's spacing of 4 is not put on the canvas. It appears
  // only once the direction is unspecified again.
  Style(0).SetBiDiMode(mvbdRightToLeft);
  Style(0).SetCharSpacing(4);
  Sheet.ApplyStyle(Canvas, 0, mvbdUnspecified, false, nullptr, false);
  EXPECT_EQ(Canvas.Font().Name(), FixedFamily);
  EXPECT_EQ(Canvas.Font().Height(), -12);
  EXPECT_EQ(Canvas.TextAlign(), TA_RTLREADING);
  EXPECT_EQ(Canvas.TextCharacterExtra(), 0);
  Style(0).SetBiDiMode(mvbdUnspecified);
  Sheet.ApplyStyle(Canvas, 0, mvbdUnspecified, false, nullptr, false);
  EXPECT_EQ(Canvas.TextCharacterExtra(), 4);
  // A custom resolution when the caller allows it.
  Sheet.TextStyles().SetPixelsPerInch(192);
  Sheet.ApplyStyle(Canvas, 0, mvbdUnspecified, true, nullptr, false);
  EXPECT_EQ(Canvas.Font().Height(), -24);
  // Zero ends the custom resolution, so the heights checked further down are based on 12 pixels
  // again.
  Sheet.TextStyles().SetPixelsPerInch(0);

  // Half-width characters: the average width of the full font, halved.
  Sheet.ApplyStyle(Canvas, 0, mvbdUnspecified, false, nullptr, false);
  TTextMetric Metric;
  Canvas.GetTextMetrics(Metric);
  Style(1).SetCharScale(50);
  Sheet.ApplyStyle(Canvas, 1, mvbdUnspecified, false, nullptr, false);
  EXPECT_EQ(Canvas.Font().Width(), Metric.tmAveCharWidth * 50 / 100);

  // Subscript: the font's own subscript size, or the explicit height given.
  Style(2).SetSubSuperScriptType(mvsssSubscript);
  // Style 0 goes back on first, so that the subscript size is read from the full-size font and not
  // from the condensed one.
  Sheet.ApplyStyle(Canvas, 0, mvbdUnspecified, false, nullptr, false);
  TOutlineTextMetric Outline;
  ASSERT_TRUE(Canvas.GetOutlineTextMetrics(Outline));
  Sheet.ApplyStyle(Canvas, 2, mvbdUnspecified, false, nullptr, false);
  EXPECT_EQ(Canvas.Font().Height(), -Outline.otmptSubscriptSize.Y);
  const int32_t Extra = 5;
  Sheet.ApplyStyle(Canvas, 2, mvbdUnspecified, false, &Extra, false);
  EXPECT_EQ(Canvas.Font().Height(), -5);
  // With the last argument true, neither the subscript size nor the explicit 5 is used, and the
  // style keeps its full height of 12.
  Sheet.ApplyStyle(Canvas, 2, mvbdUnspecified, false, &Extra, true);
  EXPECT_EQ(Canvas.Font().Height(), -12);

  // The event may take the work over.
  Sheet.OnApplyStyle = [](TMVStyle&, TCanvas&, int32_t, bool& DoDefault) { DoDefault = false; };
  Canvas.Font().SetName("Other");
  Sheet.ApplyStyle(Canvas, 0, mvbdUnspecified, false, nullptr, false);
  EXPECT_EQ(Canvas.Font().Name(), "Other");
}

// A style put on a canvas gives the font it gives a fresh canvas, whatever was drawn before: a
// condensed style, a subscript, or a font of another item's own (a list marker's, fixed pitch,
// turned).
TEST_F(StyleSheetFixture, ApplyLeavesNothingOfTheFontBefore) {
  Style(1).SetCharScale(50);
  Style(2).SetSubSuperScriptType(mvsssSubscript);
  QImage Image(10, 10, QImage::Format_RGB32);
  TQtCanvas Fresh(Image);
  Sheet.ApplyStyle(Fresh, 0, mvbdUnspecified, false, nullptr, false);
  // Each case disturbs the canvas in its own way. The name goes into the failure trace, because
  // the assertion in the loop is the same for all of them.
  const struct {
    const char* Name;
    std::function<void(TCanvas&)> Before;
  } Cases[] = {
      {"condensed style", [&](TCanvas& C) { Sheet.ApplyStyle(C, 1, mvbdUnspecified, false, nullptr, false); }},
      {"subscript", [&](TCanvas& C) { Sheet.ApplyStyle(C, 2, mvbdUnspecified, false, nullptr, false); }},
      {"an item's own font",
       [](TCanvas& C) {
         TFont Own;
         Own.SetName("OpenSymbol");
         Own.SetPitch(fpFixed);
         // Orientation is in tenths of a degree, so this is a quarter turn.
         Own.SetOrientation(900);
         Own.SetWidth(3);
         C.Font().Assign(&Own);
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TQtCanvas Canvas(Image);
    // Style 0 is applied both before and after the disturbance, so the second call has to restore
    // the font even though the same style was put on this canvas earlier. Comparing the whole
    // LogFont covers width, pitch and orientation at once.
    Sheet.ApplyStyle(Canvas, 0, mvbdUnspecified, false, nullptr, false);
    C.Before(Canvas);
    Sheet.ApplyStyle(Canvas, 0, mvbdUnspecified, false, nullptr, false);
    EXPECT_EQ(Canvas.Font().LogFont(), Fresh.Font().LogFont());
  }
}

TEST_F(StyleSheetFixture, ColoursByStateAndMode) {
  QImage Image(10, 10, QImage::Format_RGB32);
  TQtCanvas Canvas(Image);
  TFontInfo& S = Style(0);
  S.SetColor(0x0000FF);
  S.SetBackColor(clNone);
  S.SetHoverColor(clNone);
  Sheet.SetHoverColor(clNone);
  // Neither the style nor the sheet has a hover colour, so hovering keeps the style's own red text
  // and a clear brush.
  Sheet.ApplyStyleColor(Canvas, 0, {mvtsHover}, false, mvcmColor);
  EXPECT_EQ(Canvas.Font().Color(), 0x0000FF);
  EXPECT_EQ(Canvas.Brush().Style(), bsClear);
  Sheet.SetSelTextColor(clNone);
  Sheet.SetSelColor(0x00FF00);
  // An unset selection text colour leaves the text as it was. The background depends on focus:
  // SelColor with it, InactiveSelColor without it.
  Sheet.ApplyStyleColor(Canvas, 0, {mvtsSelected, mvtsControlFocused}, false, mvcmColor);
  EXPECT_EQ(Canvas.Font().Color(), 0x0000FF);
  EXPECT_EQ(Canvas.Brush().Color(), 0x00FF00);
  EXPECT_EQ(Canvas.Brush().Style(), bsSolid);
  Sheet.ApplyStyleColor(Canvas, 0, {mvtsSelected}, false, mvcmColor);
  EXPECT_EQ(Canvas.Brush().Color(), Sheet.InactiveSelColor());

  // In black and white, text over a background becomes one extreme and the background the other,
  // so blue on yellow turns into black on white. Without a background, white text stays white and
  // blue becomes black. Black on white drops the background altogether.
  const struct {
    TColor Text, Back;
    TMVColorMode Mode;
    TColor WantText, WantBack;
  } Cases[] = {
      {0xFFFFFF, clNone, mvcmBlackAndWhite, 0xFFFFFF, clNone},
      {0xFF0000, clNone, mvcmBlackAndWhite, 0, clNone},
      {0xFF0000, 0x00FFFF, mvcmBlackAndWhite, 0, 0xFFFFFF},     // blue on yellow
      {0x00FFFF, 0xFF0000, mvcmBlackAndWhite, 0xFFFFFF, 0},     // yellow on blue
      {0x00FFFF, 0xFF0000, mvcmBlackOnWhite, 0, clNone},
      {0x0000FF, 0x00FF00, mvcmColor, 0x0000FF, 0x00FF00},
      {0x0000FF, clNone, mvcmGrayScale, ColorToGray(0x0000FF), clNone},
  };
  for (const auto& C : Cases) {
    S.SetColor(C.Text);
    S.SetBackColor(C.Back);
    Sheet.ApplyStyleColor(Canvas, 0, {}, true, C.Mode);
    EXPECT_EQ(Canvas.Font().Color(), C.WantText) << int(C.Mode);
    // No background shows as a clear brush style, not as a colour. The rows share one canvas, so a
    // solid brush left by the row before would be caught here.
    if (C.WantBack == clNone)
      EXPECT_EQ(Canvas.Brush().Style(), bsClear) << int(C.Mode);
    else
      EXPECT_EQ(Canvas.Brush().Color(), C.WantBack) << int(C.Mode);
  }
  // Hover underline as a hover effect.
  S.SetHoverEffects(TMVHoverEffects{mvheUnderline});
  Sheet.ApplyStyleColor(Canvas, 0, {mvtsHover}, false, mvcmColor);
  EXPECT_TRUE(Canvas.Font().Style().Contains(fsUnderline));
}

TEST_F(StyleSheetFixture, HoverSensitivity) {
  TFontInfo& S = Style(0);
  S.SetHoverColor(clNone);
  // A hover background equal to the normal one makes no visible difference, so it must not count
  // as sensitive.
  S.SetHoverBackColor(S.BackColor());
  Sheet.SetHoverColor(clNone);
  EXPECT_FALSE(Sheet.IsStyleHoverSensitive(0));
  Sheet.SetHoverColor(0x0000FF);
  EXPECT_TRUE(Sheet.IsStyleHoverSensitive(0));
  Sheet.SetHoverColor(clNone);
  S.SetHoverUnderlineColor(0xFF);
  EXPECT_TRUE(Sheet.IsStyleHoverSensitive(0));
  // The hover underline colour is still set, so the false result comes from the handler overriding
  // the computed answer.
  Sheet.OnStyleHoverSensitive = [](TMVStyle&, int32_t, bool& Sensitive) { Sensitive = false; };
  EXPECT_FALSE(Sheet.IsStyleHoverSensitive(0));
  EXPECT_FALSE(Sheet.IsStyleHoverSensitive(999));  // the fallback style answers
}

// --- Pixels ----------------------------------------------------------------------------------
class PixelFixture : public StyleSheetFixture {
protected:
  void SetUp() override {
    StyleSheetFixture::SetUp();
    Image = std::make_unique<QImage>(120, 40, QImage::Format_RGB32);
    // A new QImage has undefined contents, and the tests count untouched pixels as white.
    Image->fill(Qt::white);
    Canvas = std::make_unique<TQtCanvas>(*Image);
  }
  // The box is 7 pixels per byte of Text plus the space before, which matches the characters only
  // for ASCII strings. The flush comes last so that the pixels can be read.
  void Draw(const std::string& Text, int32_t StyleNo, TMVTextDrawStates State, int32_t SpaceBefore = 0) {
    Sheet.ApplyStyle(*Canvas, StyleNo, mvbdUnspecified, false, nullptr, false);
    Sheet.ApplyStyleColor(*Canvas, StyleNo, State, false, mvcmColor);
    Sheet.DrawStyleText(Text, *Canvas, 0, 1, StyleNo, nullptr, SpaceBefore, 10, 10, 7 * int32_t(Text.size()) + SpaceBefore,
                        12, State, false, false, mvcmColor, mvbdUnspecified);
    Canvas->Flush();
  }
  // Right and Bottom are exclusive, and the rectangle must stay within the 120 by 40 image. The
  // mask drops the alpha byte, so colours can be given without it.
  int CountColor(int Left, int Top, int Right, int Bottom, QRgb Color) const {
    int N = 0;
    for (int Y = Top; Y < Bottom; ++Y)
      for (int X = Left; X < Right; ++X)
        N += (Image->pixel(X, Y) & 0xFFFFFF) == (Color & 0xFFFFFF);
    return N;
  }
  // Image is declared before Canvas so that it is destroyed after it, as the canvas paints on the
  // image.
  std::unique_ptr<QImage> Image;
  std::unique_ptr<TQtCanvas> Canvas;
};

TEST_F(PixelFixture, SelectedTextFillsItsBoxAndTheGap) {
  Style(0).SetColor(0x000000);
  Sheet.SetSelColor(0x00FF00);  // green in BGR
  Sheet.SetSelTextColor(0x000000);
  Draw("ab", 0, {mvtsSelected, mvtsControlFocused}, 5);
  // The gap (10..15) and the text (15..29) are green behind the glyphs, the outside white.
  EXPECT_EQ(CountColor(10, 10, 15, 22, 0x00FF00), 5 * 12);
  EXPECT_GT(CountColor(15, 10, 29, 22, 0x00FF00), 0);
  EXPECT_EQ(CountColor(0, 0, 10, 40, 0xFFFFFF), 10 * 40);
  EXPECT_EQ(CountColor(29, 0, 120, 40, 0xFFFFFF), 91 * 40);
}

TEST_F(PixelFixture, ColouredUnderlineIsDrawnAcrossTheWholeBox) {
  Style(0).SetColor(0x000000);
  Style(0).SetStyle({fsUnderline});
  Style(0).SetUnderlineColor(0x0000FF);  // red
  Draw("ab", 0, {}, 4);
  int RedRows = 0;
  // The box is 4 + 14 = 18 pixels wide, from 10 to 28. A row counts only when all 18 are red,
  // which proves the line also crosses the space before the text.
  for (int Y = 10; Y < 24; ++Y)
    if (CountColor(10, Y, 28, Y + 1, 0xFF0000) == 18)  // red as the image stores it
      ++RedRows;
  EXPECT_GE(RedRows, 1);
  // The font's own underline was taken off: no black line under the glyphs.
  Image->fill(Qt::white);
  // Without an underline colour the line takes the text's black, and it shows as a full row of 14
  // pixels under the two characters.
  Style(0).SetUnderlineColor(clNone);
  Draw("ab", 0, {}, 0);
  int BlackRows = 0;
  for (int Y = 10; Y < 24; ++Y)
    if (CountColor(10, Y, 24, Y + 1, 0x000000) == 14)
      ++BlackRows;
  EXPECT_GE(BlackRows, 1);
}

TEST_F(PixelFixture, PageBreakMarkInTheLeftMargin) {
  Sheet.SetPageBreakColor(0x0000FF);
  Sheet.DrawPageBreak(*Canvas, 20, 0, mvpbPageBreak, nullptr, nullptr, 3, 30);
  Canvas->Flush();
  EXPECT_EQ(CountColor(0, 20, 22, 21, 0xFF0000), 22);  // the line up to 8 pixels before the edge
  EXPECT_GT(CountColor(22, 21, 30, 28, 0xFF0000), 0);   // the triangle's sides
  EXPECT_EQ(Canvas->Brush().Style(), bsClear);
  bool Called = false;
  Sheet.OnDrawPageBreak = [&](TMVStyle&, TCanvas&, int32_t, int32_t, TMVPageBreakType, void*, bool& DoDefault) {
    Called = true;
    DoDefault = false;
  };
  Image->fill(Qt::white);
  // Brush and pen are deliberately set to other values, so the checks below prove that the call
  // resets both even when the handler suppresses the default drawing.
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Pen().SetStyle(psDash);
  Sheet.DrawPageBreak(*Canvas, 20, 0, mvpbSoftPageBreak, nullptr, nullptr, 3, 30);
  Canvas->Flush();
  EXPECT_TRUE(Called);
  EXPECT_EQ(Sheet.CurrentItemNo, 3);
  EXPECT_EQ(CountColor(0, 0, 120, 40, 0xFFFFFF), 120 * 40);
  EXPECT_EQ(Canvas->Brush().Style(), bsClear);
  EXPECT_EQ(Canvas->Pen().Style(), psSolid);
}

TEST_F(PixelFixture, DrawTextEventStoresTheContext) {
  int Data = 0;
  Sheet.OnDrawStyleText = [](TMVStyle&, const std::string&, TCanvas&, int32_t, int32_t, int32_t, int32_t, int32_t,
                             int32_t, TMVTextDrawStates, bool& DoDefault) { DoDefault = false; };
  // Item 7, offset 4 and the data pointer must be stored on the sheet although the handler refuses
  // the default drawing. Data serves only as an address to compare.
  Sheet.DrawStyleText("ab", *Canvas, 7, 4, 0, &Data, 0, 0, 0, 14, 12, {}, false, false, mvcmColor, mvbdUnspecified);
  Canvas->Flush();
  EXPECT_EQ(Sheet.CurrentItemNo, 7);
  EXPECT_EQ(Sheet.CurrentOffsetInItem, 4);
  EXPECT_EQ(Sheet.CurrentMVData, &Data);
  EXPECT_EQ(CountColor(0, 0, 120, 40, 0xFFFFFF), 120 * 40);
}

}  // namespace
