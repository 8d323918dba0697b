// Drawing a range of bidirectional text: the records the metafile recorder keeps show where each
// visual run of the range was clipped and that the whole text is drawn every time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "engine/model/TextPrimitives.h"
#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"

namespace {

using mvx::texttest::Raw;

// One EMR_EXTTEXTOUTW as recorded: reference point, options, clip box, text and advances.
struct TTextRecord {
  int32_t X = 0, Y = 0;
  uint32_t Options = 0;
  TRect Clip;
  std::u16string Text;
  std::vector<int32_t> Dx;
};

std::vector<TTextRecord> TextRecords(const TMetafile& Metafile) {
  std::vector<TTextRecord> Result;
  mvx::emf::TEmfReader Reader(Metafile.EnhancedData());
  for (const auto& R : Reader.Records()) {
    if (R.Type != mvx::emf::EMR_EXTTEXTOUTW)
      continue;
    TTextRecord T;
    T.X = R.Int32(36);
    T.Y = R.Int32(40);
    const uint32_t Count = R.UInt32(44), StringAt = R.UInt32(48);
    T.Options = R.UInt32(52);
    T.Clip = R.RectL(56);
    const uint32_t DxAt = R.UInt32(72);
    for (uint32_t I = 0; I < Count; ++I) {
      T.Text += char16_t(R.UInt16(StringAt + 2 * I));
      T.Dx.push_back(R.Int32(DxAt + 4 * I));
    }
    Result.push_back(T);
  }
  return Result;
}

struct TRangeCase {
  const char* Name;
  std::u16string Text;
  bool RightToLeftParagraph;
  int32_t From, To;
  // Left and right of each clip box, in drawing order, relative to the text's x.
  std::vector<std::pair<int32_t, int32_t>> Clips;
};

// The fixed font at height -10: every character 6 pixels wide. Visual orders (slots of 6):
// "אבג" shows ג ב א; "abאבגcd" in a left-to-right paragraph shows a b ג ב א c d; "אב 12" in a
// right-to-left paragraph shows 12, space, ב, א.
const TRangeCase RangeCases[] = {
    // Each right-to-left character is a run of its own: the next logical character stands to
    // its left, never to its right. Runs are found from the left edge.
    {"right-to-left range", u"\u05D0\u05D1\u05D2", false, 1, 2, {{6, 12}, {12, 18}}},
    {"right-to-left whole text", u"\u05D0\u05D1\u05D2", true, 1, 3, {{0, 6}, {6, 12}, {12, 18}}},
    // Left-to-right characters in logical succession join one run.
    {"left-to-right run", u"abcd", false, 2, 4, {{6, 24}}},
    {"mixed, crossing into the right-to-left part", u"ab\u05D0\u05D1\u05D2cd", false, 2, 4,
     {{6, 12}, {18, 24}, {24, 30}}},
    {"mixed, both ends left-to-right", u"ab\u05D0\u05D1\u05D2cd", false, 1, 7,
     {{0, 12}, {12, 18}, {18, 24}, {24, 30}, {30, 42}}},
    {"digits in a right-to-left paragraph", u"\u05D0\u05D1 12", true, 4, 5, {{0, 12}}},
    {"range clipped to the text", u"abc", false, -3, 9, {{0, 18}}},
    {"empty range", u"abc", false, 3, 2, {}},
};

TEST(BiDiTextRange, DrawsTheWholeTextClippedToEachVisualRun) {
  for (const TRangeCase& C : RangeCases) {
    SCOPED_TRACE(C.Name);
    TMetafile Metafile;
    {
      TMetafileCanvas Canvas(Metafile);
      mvx::texttest::UseFixedFont(Canvas);
      if (C.RightToLeftParagraph)
        Canvas.SetTextAlign(TA_RTLREADING);
      const int32_t Width = int32_t(C.Text.size()) * 6;
      ASSERT_TRUE(DrawBiDiTextRange(100, 50, Width, 12, Raw(C.Text), Canvas, C.From, C.To, mvioUnicode));
    }
    const std::vector<TTextRecord> Records = TextRecords(Metafile);
    ASSERT_EQ(Records.size(), C.Clips.size());
    for (size_t I = 0; I < Records.size(); ++I) {
      SCOPED_TRACE(I);
      const TTextRecord& R = Records[I];
      EXPECT_EQ(R.X, 100);
      EXPECT_EQ(R.Y, 50);
      EXPECT_EQ(R.Text, C.Text);
      EXPECT_EQ(R.Dx, std::vector<int32_t>(C.Text.size(), 6));
      EXPECT_EQ(R.Options & (ETO_CLIPPED | ETO_OPAQUE), uint32_t(ETO_CLIPPED | ETO_OPAQUE));
      EXPECT_EQ(R.Clip, (TRect{100 + C.Clips[I].first, 50, 100 + C.Clips[I].second, 62}));
    }
  }
}

TEST(BiDiTextRange, SingleByteTextAndUntrustedPlacement) {
  TMetafile Metafile;
  {
    TMetafileCanvas Canvas(Metafile);
    mvx::texttest::UseFixedFont(Canvas);
    // The caller measured other widths than the platform places: nothing is drawn.
    EXPECT_FALSE(DrawBiDiTextRange(0, 0, 30, 12, Raw(u"\u05D0\u05D1\u05D2"), Canvas, 1, 3, mvioUnicode));
    EXPECT_FALSE(DrawBiDiTextRange(0, 0, 0, 12, "", Canvas, 1, 1, 0));
    EXPECT_FALSE(TryDrawBiDiTextRange(0, 0, 18, 12, "abc", Canvas, 1, 3, 0, false));
    // Single-byte text, one record; the width may be one pixel off.
    EXPECT_TRUE(TryDrawBiDiTextRange(10, 20, 19, 12, "abc", Canvas, 2, 3, 0, true));
  }
  const std::vector<TTextRecord> Records = TextRecords(Metafile);
  ASSERT_EQ(Records.size(), 1u);
  EXPECT_EQ(Records[0].Text, u"abc");
  EXPECT_EQ(Records[0].Clip, (TRect{16, 20, 28, 32}));
}

}  // namespace
