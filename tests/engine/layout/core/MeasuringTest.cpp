// Layout measures the same texts over and over through the canvas's short ways (the sums of
// the first 256 characters' advances); they must give what the full measuring gives.
#include <gtest/gtest.h>

#include <string>

#include "CoreTestSupport.h"
#include "platform/graphics/Canvas.h"

namespace {

using mvx::coretest::TLayoutDocument;

TEST(Measuring, ShortWaysAgreeWithTheFullExtent) {
  const struct {
    const char* Family;
    bool Bold;
    int32_t CharExtra;
  } Fonts[] = {{"MVX Fixed Test", false, 0}, {"MVX Fixed Test", true, 0}, {"Liberation Sans", false, 0},
               {"Liberation Serif", true, 2}, {"Liberation Sans", false, -1}};
  const std::u16string Texts[] = {u"", u"plain words", u"caf\u00e9 \u00bd", u"\u20ac and \u0416", u"\t\x01 "};
  TLayoutDocument L;
  for (const auto& F : Fonts) {
    L.Canvas.Font().SetName(F.Family);
    L.Canvas.Font().SetHeight(-15);
    TFontStyles Style;
    if (F.Bold)
      Style.Include(fsBold);
    L.Canvas.Font().SetStyle(Style);
    L.Canvas.SetTextCharacterExtra(F.CharExtra);
    for (const std::u16string& Text : Texts) {
      SCOPED_TRACE(testing::Message() << F.Family << (F.Bold ? " bold" : "") << " extra " << F.CharExtra
                                      << " length " << Text.size());
      TSize Full;
      L.Canvas.GetTextExtentExPoint(Text, -1, nullptr, nullptr, Full);
      EXPECT_EQ(L.Canvas.TextExtent(Text).cx, Full.cx);
      EXPECT_EQ(L.Canvas.TextExtent(Text).cy, Full.cy);
      const std::string Bytes(Text.begin(), Text.end());  // Latin-1 bytes, read in the canvas's code page
      TSize FullBytes;
      L.Canvas.GetTextExtentExPoint(std::string_view(Bytes), -1, nullptr, nullptr, FullBytes);
      EXPECT_EQ(L.Canvas.TextExtent(std::string_view(Bytes)).cx, FullBytes.cx);
    }
  }
  // Justification spreads extra over the spaces: the short way stands aside.
  L.Canvas.SetTextCharacterExtra(0);
  const int32_t Plain = L.Canvas.TextWidth(std::u16string_view(u"a b c"));
  L.Canvas.SetTextJustification(5, 2);
  EXPECT_EQ(L.Canvas.TextWidth(std::u16string_view(u"a b c")), Plain + 5);
  EXPECT_EQ(L.Canvas.TextWidth(std::string_view("a b c")), Plain + 5);
}

}  // namespace
