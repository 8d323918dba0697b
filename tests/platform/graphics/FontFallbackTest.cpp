// Characters a face lacks (Arabic in a Latin face, Latin in a symbol face) are measured and drawn
// with an installed face that holds them, the same face for both; characters the face has, and
// control characters, stay with it.
#include <gtest/gtest.h>

#include <QImage>
#include <QRawFont>

#include <cmath>
#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "platform/Color.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/QtCanvas.h"

using namespace mvx::test;

namespace {

std::shared_ptr<TFontHandle> Handle(const std::string& Face, int32_t Height) {
  TLogFont Log;
  Log.lfHeight = Height;
  Log.lfFaceName = Face;
  return TFontHandle::Create(Log);
}

const std::u16string Arabic = u"\u0645\u0631\u062D\u0628\u0627";  // a word of five letters
const std::u16string Hebrew = u"\u05E9\u05DC\u05D5\u05DD";

struct TFallbackCase {
  const char* Name;
  const char* Face;
  std::u16string Text;
  bool FromOtherFace;  // the face lacks the text's characters
};

const TFallbackCase FallbackCases[] = {
    {"Arabic in a Latin face", "Liberation Serif", Arabic, true},
    {"Hebrew, which the face holds", "Liberation Serif", Hebrew, false},
    {"Latin in a symbol face", "OpenSymbol", u"Text", true},
    {"Latin in its own face", "Liberation Sans", u"Text", false},
};

TEST(FontFallback, CharactersTheFaceLacksComeFromAFaceThatHoldsThem) {
  for (const TFallbackCase& C : FallbackCases) {
    SCOPED_TRACE(C.Name);
    const auto Font = Handle(C.Face, -20);
    if (Font->ActualFamily() != C.Face)
      GTEST_SKIP() << C.Face << " is not installed";
    const std::vector<TFontHandle::TGlyph> Glyphs = Font->Glyphs(C.Text);
    const std::vector<int32_t> Advances = Font->Advances(C.Text);
    // None of the words has a ligature or a mark: one glyph is drawn for each character.
    const std::vector<TFontHandle::TPlacedGlyph> Drawn = Font->PlacedGlyphs(C.Text);
    ASSERT_EQ(Glyphs.size(), C.Text.size());
    ASSERT_EQ(Drawn.size(), C.Text.size());
    for (size_t I = 0; I < Glyphs.size(); ++I) {
      SCOPED_TRACE(I);
      EXPECT_NE(Glyphs[I].Index, 0u);  // every character has a glyph somewhere
      EXPECT_EQ(Glyphs[I].Face != 0, C.FromOtherFace);
      // The advance measured is the one of the glyph drawn (in its joining form), in the face
      // it is drawn from.
      EXPECT_EQ(Drawn[I].Face, Glyphs[I].Face);
      const QRawFont& Raw = Font->FaceRawFont(Drawn[I].Face);
      ASSERT_TRUE(Raw.isValid());
      const QList<QPointF> Advance =
          Raw.advancesForGlyphIndexes(QList<quint32>{quint32(Drawn[I].Index)});
      EXPECT_EQ(Advances[I], int32_t(std::lround(Advance.front().x())));
    }
    if (C.FromOtherFace) {
      const TFontHandle::TFaceInfo Other = Font->FaceInfo(Glyphs.front().Face);
      EXPECT_NE(Other.Family, C.Face);
      EXPECT_FALSE(Other.FileName.empty());
      EXPECT_FALSE(Font->FaceData(Glyphs.front().Face).empty());
    }
  }
}

TEST(FontFallback, ControlCharactersStayWithTheFace) {
  const auto Font = Handle("Liberation Serif", -20);
  for (const char16_t C : {u'\t', u'\r', u'\n', char16_t(0x85)}) {
    SCOPED_TRACE(int(C));
    EXPECT_EQ(Font->Glyphs(std::u16string(1, C)).front().Face, 0);
  }
}

// Drawn in a Latin face, an Arabic word shows the same pixels as in the face that holds it (on
// the Latin face's baseline), inside the box its measured width gives.
TEST(FontFallback, ArabicInALatinFaceIsDrawnAsInTheFaceThatHoldsIt) {
  const auto Font = Handle("Liberation Serif", -20);
  const std::string Holder = Font->FaceInfo(Font->Glyphs(Arabic).front().Face).Family;
  ASSERT_FALSE(Holder.empty());
  TTextMetric Latin, Held;
  Font->GetTextMetrics(Latin);
  Handle(Holder, -20)->GetTextMetrics(Held);
  auto Draw = [&](const std::string& Face, int32_t& Width) {
    QImage Image = WhiteImage(160, 40);
    TQtCanvas Canvas(Image);
    Canvas.Font().SetName(Face);
    Canvas.Font().SetHeight(-20);
    Canvas.Font().SetColor(clBlack);
    Canvas.SetBkMode(TRANSPARENT);
    const int32_t Ascent = Face == Holder ? Held.tmAscent : Latin.tmAscent;
    Canvas.TextOut(20, 30 - Ascent, std::u16string_view(Arabic));
    Width = Canvas.TextWidth(std::u16string_view(Arabic));
    Canvas.Flush();
    return Image;
  };
  int32_t Width = 0, HolderWidth = 0;
  const QImage InLatin = Draw("Liberation Serif", Width);
  const QImage InHolder = Draw(Holder, HolderWidth);
  EXPECT_EQ(Width, HolderWidth);
  EXPECT_EQ(InLatin, InHolder);
  int Left = 0, Right = 0;
  ASSERT_TRUE(InkColumns(InLatin, 0, InLatin.height(), Left, Right));
  EXPECT_GE(Left, 20 - 1);
  EXPECT_LE(Right, 20 + Width);
  EXPECT_GE(Right - Left + 1, Width * 3 / 4);  // the ink fills the measured box
}

}  // namespace
