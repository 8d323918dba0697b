// The fit of a piece of text in a width, measured on a canvas with the fixed test font at 10
// pixels (6 pixels a character).
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "LinesTestSupport.h"
#include "engine/layout/LineFitting.h"
#include "platform/graphics/QtCanvas.h"

namespace {

class LineFitting : public testing::Test {
protected:
  void SetUp() override {
    mvx::linestest::TLinesDocument Registers;  // registers the fixed font
    Canvas.Font().SetName("MVX Fixed Test");
    Canvas.Font().SetHeight(-10);
  }
  QImage Image{8, 8, QImage::Format_RGB32};
  TQtCanvas Canvas{Image};
};

TEST_F(LineFitting, SingleByteText) {
  struct {
    const char* Text;
    int32_t Width;
    int32_t Fit;
  } const Cases[] = {
      {"abcdef", 36, 6}, {"abcdef", 35, 5}, {"abcdef", 12, 2}, {"abcdef", 5, 0},
      {"abcdef", 0, 0},  {"abcdef", -8, 0}, {"", 10, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Text) + " in " + std::to_string(Case.Width));
    EXPECT_EQ(FitCharsA(Canvas, Case.Text, Case.Width), Case.Fit);
  }
}

// Zero-width characters give probes of equal widths; the search still narrows every round and
// takes every zero-width character that precedes the first one that does not fit.
TEST_F(LineFitting, ZeroWidthCharactersEnd) {
  const std::u16string Run = u"a" + std::u16string(1000, u'\u200B') + u"b";
  EXPECT_EQ(FitCharsW(Canvas, Run, Run, 7, 6), 1001);
  const std::u16string Leading = std::u16string(3, u'\u200B') + u"a";
  EXPECT_EQ(FitCharsW(Canvas, Leading, Leading, 3, 6), 0);
  const std::u16string Invisible(50, u'\u200B');
  EXPECT_EQ(FitCharsW(Canvas, Invisible, Invisible, 0, 6), 50);
}

// A line ending at a soft hyphen shows a hyphen, so the probe counts its width.
TEST_F(LineFitting, SoftHyphenCountsItsHyphen) {
  const std::u16string Stored = u"ab\u00ADcd";
  const std::u16string Shown = u"ab\u200Bcd";
  EXPECT_EQ(FitCharsW(Canvas, Shown, Stored, 18, 6), 3);  // "ab-" exactly
  EXPECT_EQ(FitCharsW(Canvas, Shown, Stored, 23, 6), 4);
}

// A fit inside a surrogate pair moves to the end of the character while it still fits.
TEST_F(LineFitting, CharacterStarts) {
  const std::u16string Text = u"a\U0001F600b";
  EXPECT_EQ(AdjustToCharStart(Text, 2), 3);
  EXPECT_EQ(AdjustToCharStart(Text, 1), 1);
  EXPECT_EQ(RemeasureFitCount(Canvas, Text, Text, 3, 100), 3);
  EXPECT_EQ(RemeasureFitCount(Canvas, Text, Text, 3, 6), 1);
}

}  // namespace
