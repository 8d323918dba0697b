// The font information caches a viewer makes for its formatting runs: with fast formatting each
// text style measures on a canvas of its own, else all share one; both give the same metrics,
// script offsets and layout.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "engine/layout/FontInfoCacheFast.h"
#include "platform/controls/HeadlessHost.h"

namespace {

using namespace mvx::viewertest;

struct FontCacheFixture : testing::Test {
  FontCacheFixture() {
    PrepareSheet(Sheet);
    Sheet.TextStyles().Add();  // style 2: superscript, style 3: subscript
    Sheet.TextStyles().Add();
    for (int32_t I = 2; I <= 3; ++I) {
      Sheet.TextStyles().Items(I)->Assign(Sheet.TextStyles().Items(0));
      Sheet.TextStyles().Items(I)->SetSubSuperScriptType(I == 2 ? mvsssSuperScript : mvsssSubscript);
    }
    View.SetStyle(&Sheet);
    View.SetBounds(0, 0, 300, 200);
    Host = std::make_unique<THeadlessHost>(View, 300, 200);
  }

  void SetFast(bool Fast) {
    TMVOptions Options = View.Options();
    if (Fast)
      Options.Include(mvoFastFormatting);
    else
      Options.Exclude(mvoFastFormatting);
    View.SetOptions(Options);
  }

  TMVStyle Sheet;
  TMarrowView View;
  std::unique_ptr<THeadlessHost> Host;
};

struct TEntry {
  int32_t Height, Ascent, ScriptHeight, VerticalOffset, HyphenWidth;
  bool operator==(const TEntry&) const = default;
};

TEST_F(FontCacheFixture, BothKindsMeasureAlikeAndOnlyTheFastOneKeepsACanvasPerStyle) {
  std::vector<TEntry> Measured[2];
  for (const bool Fast : {false, true}) {
    SCOPED_TRACE(Fast);
    SetFast(Fast);
    TMarrowViewMVData& Data = View.MVData();
    Data.CreateFontInfoCache(*View.Canvas());
    TMVFontInfoCache* Cache = Data.GetFontInfoCache(*View.Canvas(), &Data);
    ASSERT_EQ(Cache, Data.FontInfoCache());
    EXPECT_EQ(dynamic_cast<TMVFontInfoCacheFast*>(Cache) != nullptr, Fast);
    for (int32_t Style = 0; Style < 4; ++Style) {
      const TMVFontInfoCacheItem& E = *Cache->GetItem(Style);
      Measured[Fast].push_back(
          {E.TextMetric.tmHeight, E.TextMetric.tmAscent, E.ScriptHeight, E.VerticalOffset, E.HyphenWidth});
    }
    EXPECT_EQ(Cache->GetItem(0)->Canvas != Cache->GetItem(1)->Canvas, Fast);
    EXPECT_EQ(Cache->GetItem(0)->Canvas == View.Canvas(), !Fast);
    Data.DestroyFontInfoCache(Cache);
    EXPECT_EQ(Data.FontInfoCache(), nullptr);
  }
  EXPECT_EQ(Measured[0], Measured[1]);
  EXPECT_GT(Measured[0][2].VerticalOffset, 0);  // superscript up
  EXPECT_LT(Measured[0][3].VerticalOffset, 0);  // subscript down
}

// A run that starts inside another (a repeat for a new client width, a resize while the scroll
// bar appears) takes its own cache; the outer run's cache serves again after it and is freed by
// the outer run alone.
TEST_F(FontCacheFixture, ARunInsideARunKeepsTheOuterRunsCache) {
  TMarrowViewMVData& Data = View.MVData();
  TCanvas& Canvas = *View.Canvas();
  Data.CreateFontInfoCache(Canvas);
  TMVFontInfoCache* Outer = Data.GetFontInfoCache(Canvas, &Data);
  Data.CreateFontInfoCache(Canvas);
  TMVFontInfoCache* Inner = Data.GetFontInfoCache(Canvas, &Data);
  ASSERT_NE(Inner, Outer);
  Inner->GetItem(0);
  Data.DestroyFontInfoCache(Inner);
  EXPECT_EQ(Inner, nullptr);
  EXPECT_EQ(Data.FontInfoCache(), Outer);
  EXPECT_NE(Outer->GetItem(1), nullptr);  // still alive
  Data.DestroyFontInfoCache(Outer);
  EXPECT_EQ(Data.FontInfoCache(), nullptr);
}

TEST_F(FontCacheFixture, FormattingLaysTheDocumentOutAlikeWithEitherKind) {
  std::vector<std::vector<int32_t>> Layouts;
  for (const bool Fast : {false, true}) {
    View.Clear();
    SetFast(Fast);
    AddParagraphs(View, 5);
    View.AddTextNoTag("x", 2, -1);
    View.AddTextNoTag("2", 3, -1);
    View.AddTextNoTag(" and a hyperlink", JumpStyle, -1);
    View.Format();
    EXPECT_EQ(View.MVData().FontInfoCache(), nullptr);  // kept for the run only
    std::vector<int32_t> Boxes;
    const TMarrowViewMVData& Data = View.MVData();
    for (int32_t I = 0; I < Data.DrawItems.Count(); ++I) {
      const TMVDrawLineInfo& D = *Data.DrawItems[I];
      Boxes.insert(Boxes.end(), {D.ItemNo, D.Left, D.Top, D.Width, D.Height});
    }
    Layouts.push_back(Boxes);
  }
  EXPECT_EQ(Layouts[0], Layouts[1]);
}

}  // namespace
