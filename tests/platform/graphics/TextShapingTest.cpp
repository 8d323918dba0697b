// Arabic is shaped: its letters are drawn in their joining forms, ligatures and marks stand in
// one cluster, and what the layout measures is what the canvas draws. Qt's own text layout of
// the same word in the same face is the reference.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "platform/Color.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/QtCanvas.h"

using namespace mvx::test;

namespace {

constexpr int32_t Em = 40;
const char* const ArabicFace = "DejaVu Sans";
const std::u16string Phrase =
    u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";

std::shared_ptr<TFontHandle> Handle(const std::string& Face, int32_t Height) {
  TLogFont Log;
  Log.lfHeight = Height;
  Log.lfFaceName = Face;
  return TFontHandle::Create(Log);
}

// Qt's layout of Text in Face, on one line, without falling back to other faces.
struct TQtLine {
  explicit TQtLine(const std::u16string& Text, const char* Face)
      : Layout(QString::fromStdU16String(Text)) {
    QFont Font(Face);
    Font.setPixelSize(Em);
    Font.setKerning(false);
    Font.setHintingPreference(QFont::PreferNoHinting);
    Font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    Layout.setFont(Font);
    QTextOption Option;
    Option.setUseDesignMetrics(true);
    Layout.setTextOption(Option);
    Layout.beginLayout();
    Line = Layout.createLine();
    Line.setLineWidth(10000);
    Layout.endLayout();
  }
  QTextLayout Layout;
  QTextLine Line;
};

struct TInk {
  int Left = 0, Right = 0;
  int Count = 0;  // pixels darker than mid grey
};

TInk InkOf(const QImage& Image) {
  TInk Ink;
  EXPECT_TRUE(InkColumns(Image, 0, Image.height(), Ink.Left, Ink.Right));
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      Ink.Count += qGray(Image.pixel(X, Y)) < 128 ? 1 : 0;
  return Ink;
}

// Pixels of A and B that differ by more than half the grey scale.
int Differing(const QImage& A, const QImage& B) {
  int Count = 0;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X)
      Count += std::abs(qGray(A.pixel(X, Y)) - qGray(B.pixel(X, Y))) > 128 ? 1 : 0;
  return Count;
}

TEST(TextShaping, AnArabicPhraseHasTheWidthAndInkOfQtsLayout) {
  const auto Font = Handle(ArabicFace, -Em);
  if (Font->ActualFamily() != ArabicFace)
    GTEST_SKIP() << ArabicFace << " is not installed";
  TTextMetric Metric;
  Font->GetTextMetrics(Metric);
  constexpr int Left = 20, Baseline = 60;

  QImage Ours = WhiteImage(600, 90);
  int32_t Width = 0;
  {
    TQtCanvas Canvas(Ours);
    Canvas.Font().SetName(ArabicFace);
    Canvas.Font().SetHeight(-Em);
    Canvas.Font().SetColor(clBlack);
    Canvas.SetBkMode(TRANSPARENT);
    Canvas.TextOut(Left, Baseline - Metric.tmAscent, std::u16string_view(Phrase));
    Width = Canvas.TextWidth(std::u16string_view(Phrase));
  }
  TQtLine Reference(Phrase, ArabicFace);
  QImage Theirs = WhiteImage(600, 90);
  {
    QPainter Painter(&Theirs);
    Painter.setPen(Qt::black);
    Reference.Line.draw(&Painter, QPointF(Left, Baseline - Reference.Line.ascent()));
  }
  // Each of the eleven clusters rounds its advance to whole pixels.
  EXPECT_NEAR(Width, Reference.Line.naturalTextWidth(), 4);
  const TInk A = InkOf(Ours), B = InkOf(Theirs);
  EXPECT_NEAR(A.Left, B.Left, 3);
  EXPECT_NEAR(A.Right, B.Right, 3);
  EXPECT_NEAR(A.Count, B.Count, B.Count / 10);
  EXPECT_LT(Differing(Ours, Theirs), B.Count / 20);

  // The letters one by one in their isolated forms are something else altogether: the test
  // tells shaped from unshaped drawing.
  QImage Isolated = WhiteImage(600, 90);
  {
    QPainter Painter(&Isolated);
    const QRawFont Raw = QRawFont::fromFont(Reference.Layout.font());
    QList<quint32> Glyphs;
    QList<QPointF> Places;
    double X = Left + Reference.Line.naturalTextWidth();
    for (char16_t C : Phrase) {
      const quint32 Glyph = Raw.glyphIndexesForString(QString(QChar(C))).front();
      X -= Raw.advancesForGlyphIndexes({Glyph}).front().x();
      Glyphs << Glyph;
      Places << QPointF(X, Baseline);
    }
    QGlyphRun Run;
    Run.setRawFont(Raw);
    Run.setGlyphIndexes(Glyphs);
    Run.setPositions(Places);
    Painter.setPen(Qt::black);
    Painter.drawGlyphRun(QPointF(0, 0), Run);
  }
  EXPECT_GT(Differing(Isolated, Theirs), B.Count / 2);
}

// Measured advances and the glyphs drawn agree cluster by cluster: a letter alone, the
// lam-alef ligature (two letters, one glyph) and a letter with its vowel mark (two glyphs).
TEST(TextShaping, ClustersGiveTheirAdvanceToTheirFirstCharacter) {
  struct TCase {
    const char* Name;
    std::u16string Text;
    std::vector<bool> Advancing;     // which code units advance
    std::vector<size_t> GlyphChars;  // the slot of each glyph drawn
  };
  const TCase Cases[] = {
      {"beh alone", u"\u0628", {true}, {0}},
      {"lam-alef", u"\u0644\u0627", {true, false}, {0}},
      {"beh with fatha", u"\u0628\u064E", {true, false}, {0, 0}},
      {"beh, lam-alef, beh", u"\u0628\u0644\u0627\u0628", {true, true, false, true}, {0, 1, 3}},
  };
  for (const char* Face : {ArabicFace, "Liberation Serif"}) {
    const auto Font = Handle(Face, -Em);
    if (Font->ActualFamily() != Face)
      continue;
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Face) + ": " + Case.Name);
      const std::vector<int32_t> Advances = Font->Advances(Case.Text);
      ASSERT_EQ(Advances.size(), Case.Advancing.size());
      int64_t Total = 0;
      for (size_t I = 0; I < Advances.size(); ++I) {
        EXPECT_EQ(Advances[I] > 0, Case.Advancing[I]) << I;
        Total += Advances[I];
      }
      std::vector<size_t> Chars;
      for (const TFontHandle::TPlacedGlyph& Glyph : Font->PlacedGlyphs(Case.Text)) {
        Chars.push_back(Glyph.Char);
        EXPECT_NE(Glyph.Index, 0u);
      }
      EXPECT_EQ(Chars, Case.GlyphChars);
      TQtLine Reference(Case.Text, ArabicFace);
      EXPECT_NEAR(double(Total), Reference.Line.naturalTextWidth(), double(Advances.size()));
    }
  }
}

// Text of other scripts keeps one glyph for each character, at the left edge of its slot.
TEST(TextShaping, OtherTextKeepsOneGlyphForEachCharacter) {
  const auto Font = Handle("Liberation Serif", -Em);
  for (const std::u16string& Text :
       {std::u16string(u"Hamburg"), std::u16string(u"\u05E9\u05DC\u05D5\u05DD")}) {
    const std::vector<TFontHandle::TGlyph> Glyphs = Font->Glyphs(Text);
    const std::vector<TFontHandle::TPlacedGlyph> Placed = Font->PlacedGlyphs(Text);
    ASSERT_EQ(Placed.size(), Text.size());
    for (size_t I = 0; I < Placed.size(); ++I) {
      EXPECT_EQ(Placed[I].Char, I);
      EXPECT_EQ(Placed[I].Index, Glyphs[I].Index);
      EXPECT_EQ(Placed[I].X, 0);
      EXPECT_EQ(Placed[I].Y, 0);
    }
  }
}

}  // namespace
