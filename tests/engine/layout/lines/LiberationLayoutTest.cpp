// The same layout through the real font back end: with Liberation fonts, every line holds the
// words the measured extents let it hold, and its draw item is as wide and high as measured.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "LinesTestSupport.h"
#include "engine/model/FontInfo.h"

namespace {

using mvx::linestest::ScreenLines;
using mvx::linestest::TLinesDocument;

const char* const Paragraph =
    "Portable documents keep their look when justified lines, narrow columns and wide tables meet "
    "unusually long words such as internationalisation or counterrevolutionaries.";

// Words joined greedily while the extent of the line with the next word fits.
std::vector<std::string> GreedyLines(TCanvas& Canvas, const std::string& Text, int32_t Width) {
  std::istringstream Words(Text);
  std::vector<std::string> Lines;
  std::string Word;
  while (Words >> Word) {
    if (!Lines.empty() &&
        Canvas.TextExtent(std::string_view(Lines.back() + " " + Word)).cx <= Width)
      Lines.back() += " " + Word;
    else
      Lines.push_back(Word);
  }
  return Lines;
}

TEST(LiberationLayout, LinesFollowTheMeasuredExtents) {
  for (const char* Face : {"Liberation Sans", "Liberation Serif"}) {
    for (int32_t Width : {180, 257, 400}) {
      SCOPED_TRACE(std::string(Face) + " at " + std::to_string(Width));
      TLinesDocument T;
      TFontInfo& Style = *T.Sheet.TextStyles().Items(0);
      Style.SetFontName(Face);
      Style.SetSize(11);
      T.Add(Paragraph);
      T.FormatFor(Width);

      T.Sheet.ApplyStyle(T.Canvas, 0, mvbdUnspecified, false, nullptr, false);
      EXPECT_EQ(ScreenLines(T.Doc), GreedyLines(T.Canvas, Paragraph, Width));
      TTextMetric Metric;
      ASSERT_TRUE(T.Canvas.GetTextMetrics(Metric));
      for (int32_t I = 0; I < T.Doc.DrawItems.Count(); ++I) {
        const TMVDrawLineInfo& D = *T.Doc.DrawItems[I];
        const TSize Extent =
            T.Canvas.TextExtent(std::string_view(T.Doc.DrawItems.GetDrawItemText(I, T.Doc)));
        EXPECT_EQ(D.Width, Extent.cx) << "line " << I;
        EXPECT_EQ(D.Height, Extent.cy) << "line " << I;
        EXPECT_EQ(D.Top, I * (Metric.tmAscent + Metric.tmDescent)) << "line " << I;
      }
    }
  }
}

}  // namespace
