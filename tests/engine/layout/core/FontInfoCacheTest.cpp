// The font information cache: one slot per text style filled on request, freed only by the
// document it was made for, script offsets, and a style selected again after another one
// measuring as when it was first applied.
#include <gtest/gtest.h>

#include <memory>

#include "CoreTestSupport.h"
#include "engine/layout/FontInfoCache.h"
#include "platform/graphics/Canvas.h"

namespace {

using mvx::coretest::TLayoutDocument;

class FontInfoCache : public testing::Test {
protected:
  void SetUp() override {
    // The sheet is brought to exactly five styles, however many it starts with, because the tests
    // use the numbers 0 to 4 and expect five slots.
    while (L.Sheet.TextStyles().Count() < 5)
      L.Sheet.TextStyles().Add()->SetFontName("MVX Fixed Test");
    while (L.Sheet.TextStyles().Count() > 5)
      L.Sheet.TextStyles().Delete(L.Sheet.TextStyles().Count() - 1);
    Style(1).SetSubSuperScriptType(mvsssSubscript);
    Style(2).SetSubSuperScriptType(mvsssSuperScript);
    Style(3).SetSize(20);
    Style(4).SetFontName("Liberation Sans");
  }
  TFontInfo& Style(int32_t I) { return *L.Sheet.TextStyles().Items(I); }
  // The caller owns the cache it gets here and deletes it through the pointer, without
  // DestroyFontInfoCache.
  std::unique_ptr<TMVFontInfoCache> Make(TCustomMVFormattedData* Owner) {
    return std::unique_ptr<TMVFontInfoCache>(L.Doc.GetFontInfoCache(L.Canvas, Owner));
  }
  TLayoutDocument L;
};

TEST_F(FontInfoCache, OneSlotAStyleFilledOnRequest) {
  auto Cache = Make(&L.Doc);
  ASSERT_EQ(Cache->SlotCount(), 5);
  for (int32_t I = 0; I < 5; ++I)
    EXPECT_FALSE(Cache->HasItem(I));
  const TMVFontInfoCacheItem* Item = Cache->GetItem(3);
  for (int32_t I = 0; I < 5; ++I)
    EXPECT_EQ(Cache->HasItem(I), I == 3);
  EXPECT_EQ(Item->Canvas, &L.Canvas);
  EXPECT_EQ(Item->FontInfo, &Style(3));
  EXPECT_EQ(Item->ScriptHeight, 0);
  EXPECT_EQ(Item->VerticalOffset, 0);
  EXPECT_GT(Item->TextMetric.tmHeight, 20);
  // This measures with whatever font the canvas holds, so it relies on the request for style 3
  // having left that style selected.
  EXPECT_EQ(Item->HyphenWidth, L.Canvas.TextWidth(std::string_view("-")));
  EXPECT_EQ(Item->HyphenHeight, Item->TextMetric.tmHeight);
  EXPECT_EQ(Cache->GetItem(3), Item);
}

TEST_F(FontInfoCache, OnlyItsOwnerFreesIt) {
  TLayoutDocument Other;
  // A plain pointer, since here the document frees the cache; an owning pointer would delete it a
  // second time.
  TMVFontInfoCache* Cache = L.Doc.GetFontInfoCache(L.Canvas, &L.Doc);
  TMVFontInfoCache* Seen = Cache;
  Other.Doc.DestroyFontInfoCache(Cache);
  EXPECT_EQ(Cache, Seen);
  L.Doc.DestroyFontInfoCache(Cache);
  EXPECT_EQ(Cache, nullptr);
}

TEST_F(FontInfoCache, ScriptsShiftTheBaselineAndShrink) {
  auto Cache = Make(&L.Doc);
  const TMVFontInfoCacheItem* Normal = Cache->GetItem(0);
  const TMVFontInfoCacheItem* Sub = Cache->GetItem(1);
  const TMVFontInfoCacheItem* Super = Cache->GetItem(2);
  // The sign gives the direction: below zero for a subscript, above zero for a superscript.
  EXPECT_LT(Sub->VerticalOffset, 0);
  EXPECT_GT(Super->VerticalOffset, 0);
  EXPECT_GT(Sub->ScriptHeight, 0);
  EXPECT_GT(Super->ScriptHeight, 0);
  EXPECT_LT(Sub->TextMetric.tmHeight, Normal->TextMetric.tmHeight);
}

TEST_F(FontInfoCache, VShiftAddsAShareOfTheTextHeight) {
  Style(0).SetVShift(50);
  auto Cache = Make(&L.Doc);
  const TMVFontInfoCacheItem* Item = Cache->GetItem(0);
  // A shift of 50 is half the text height, rounded up: a height of 13 would give 7.
  EXPECT_EQ(Item->VerticalOffset, (Item->TextMetric.tmHeight + 1) / 2);
}

// A style selected again on the shared canvas measures as the style applied afresh.
TEST_F(FontInfoCache, StyleSelectedAgainMeasuresAsApplied) {
  auto Cache = Make(&L.Doc);
  const std::string_view Text = "Measured text";
  for (int32_t StyleNo : {0, 3, 4, 1}) {
    L.Sheet.ApplyStyle(L.Canvas, StyleNo, mvbdUnspecified, false, nullptr, false);
    const int32_t Applied = L.Canvas.TextWidth(Text);
    // ApplyStyle has just set the canvas font without going through the cache. No style has the
    // number -1, so none is recorded as current when the first request comes.
    Cache->CurrentStyleNo = -1;
    Cache->GetItem(StyleNo);  // first request
    // Any other style will do, but it must differ from StyleNo, or the next request would change
    // nothing; hence 3 for style 0 and 0 for the rest.
    Cache->GetItem(StyleNo == 0 ? 3 : 0);
    Cache->GetItem(StyleNo);  // selected again after another style
    EXPECT_EQ(L.Canvas.TextWidth(Text), Applied) << "style " << StyleNo;
    EXPECT_EQ(L.Canvas.Font().Height(), L.Canvas.Font().Handle()->LogFont().lfHeight);
  }
}

}  // namespace
