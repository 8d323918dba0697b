// The steps of painting seen through the style sheet's drawing events: which draw items are
// painted for a rectangle, text backgrounds, soft page breaks, hovered hyperlinks and the
// editor's after-paint hook.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "PaintTestSupport.h"

using namespace mvx::painttest;

namespace {

// Remembers what AfterPaint was given.
class TAfterPaintData : public TColoredData {
public:
  using TColoredData::TColoredData;
  void AfterPaint(TCanvas&, int32_t XShift, int32_t LastDrawNo, int32_t FirstDrawNo,
                  int32_t YShift) override {
    After.emplace_back(XShift, LastDrawNo, FirstDrawNo, YShift);
  }
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> After;
};

// Six one-word paragraphs, one line of 12 pixels each: line N has its top at 12 N.
class PaintingSteps : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* Word : {"l0", "l1", "l2", "l3", "l4", "l5"})
      Doc.AddTextNoTag(Word, 0, 0);
    Doc.ClientWidth = 200;
    Doc.ClientHeight = 200;
    Doc.Format(false);
    P.Sheet.OnDrawStyleText = [this](TMVStyle& Sheet, const std::string&, TCanvas&, int32_t,
                                     int32_t, int32_t, int32_t, int32_t, int32_t, TMVTextDrawStates,
                                     bool&) { Drawn.push_back(Sheet.CurrentItemNo); };
  }
  void PaintRect(const TRect& R, bool AlignToLines, bool SkipPartial) {
    Drawn.clear();
    QImage Image(200, 200, QImage::Format_RGB32);
    TQtCanvas Canvas(Image);
    Doc.PaintTo(Canvas, R, AlignToLines, SkipPartial, false, false);
  }
  TPaintDocument P;
  TAfterPaintData Doc{&P.Sheet, &P.Canvas};
  std::vector<int32_t> Drawn;  // items whose text was drawn, in order
};

TEST_F(PaintingSteps, DrawItemsPaintedForARectangle) {
  struct TCase {
    const char* What;
    TRect R;
    bool AlignToLines, SkipPartial;
    std::vector<int32_t> Items;
  };
  const TCase Cases[] = {
      // From the line above the one holding the area's top to the first line starting below
      // the area.
      {"lines 3 and 4 from their middles", TRect{0, 42, 200, 54}, false, false, {2, 3, 4, 5}},
      {"whole lines from the first that starts inside", TRect{0, 42, 200, 54}, true, false, {4, 5}},
      {"without the line reaching below", TRect{0, 36, 200, 54}, false, true, {1, 2, 3}},
      {"the whole document", TRect{0, 0, 200, 200}, false, false, {0, 1, 2, 3, 4, 5}},
      {"below the document", TRect{0, 100, 200, 150}, false, false, {3, 4, 5}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    PaintRect(C.R, C.AlignToLines, C.SkipPartial);
    EXPECT_EQ(Drawn, C.Items);
  }
  PaintRect(TRect{5, 42, 200, 54}, false, false);
  ASSERT_FALSE(Doc.After.empty());
  EXPECT_EQ(Doc.After.back(), std::make_tuple(5, 5, 2, 42));  // shifts, last and first draw item
}

TEST_F(PaintingSteps, TextBackgroundsComeBeforeTheText) {
  std::vector<std::tuple<int32_t, int32_t, int32_t>> Backs;  // item, left, top
  P.Sheet.OnDrawTextBack = [&](TMVStyle& Sheet, TCanvas&, int32_t, int32_t Left, int32_t Top,
                               int32_t, int32_t, TMVTextDrawStates, bool&) {
    EXPECT_TRUE(Drawn.empty());
    Backs.emplace_back(Sheet.CurrentItemNo, Left, Top);
  };
  Doc.VScrollPos = 12;
  PaintRect(TRect{0, 0, 200, 20}, false, false);
  EXPECT_EQ(Backs, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{
                       {0, 0, -12}, {1, 0, 0}, {2, 0, 12}, {3, 0, 24}}));
}

TEST_F(PaintingSteps, SoftPageBreaksAreMarkedAtTheirLines) {
  Doc.SoftPageBreaks = std::make_unique<TMVSoftPageBreakList>();
  auto AddBreak = [&](int32_t ItemNo, int32_t ItemOffs, int32_t ExtraData) {
    auto Break = std::make_unique<TMVSoftPageBreakInfo>();
    Break->ItemNo = ItemNo;
    Break->ItemOffs = ItemOffs;
    Break->ExtraData = ExtraData;
    Doc.SoftPageBreaks->Add(std::move(Break));
  };
  AddBreak(0, 1, -1);  // at draw item 0 without an inner position: skipped
  AddBreak(2, 1, -1);  // one pixel above line 2
  AddBreak(3, 1, 5);   // inside a table row: the reported offset below the draw item's top
  AddBreak(5, 1, -1);  // beyond the last painted draw item: the loop ends
  std::vector<std::pair<int32_t, TMVPageBreakType>> Marks;
  P.Sheet.OnDrawPageBreak = [&](TMVStyle&, TCanvas&, int32_t Y, int32_t, TMVPageBreakType Type,
                                void*, bool&) { Marks.emplace_back(Y, Type); };
  PaintRect(TRect{0, 0, 200, 40}, false, false);
  EXPECT_TRUE(Marks.empty());  // not shown
  Doc.SetOptions(TMVOptions{mvoShowPageBreaks});
  PaintRect(TRect{0, 0, 200, 40}, false, false);
  EXPECT_EQ(Marks, (std::vector<std::pair<int32_t, TMVPageBreakType>>{
                       {23, mvpbSoftPageBreak}, {36 + 5 - 1, mvpbSoftPageBreak}}));
}

TEST_F(PaintingSteps, HoveredHyperlinkTextTakesTheHoverColour) {
  TFontInfo& Link = *P.Sheet.TextStyles().Add();
  Link.Assign(P.Sheet.TextStyles().Items(0));
  Link.SetJump(true);
  Link.SetHoverColor(clLime);
  const int32_t LinkNo = P.Sheet.TextStyles().Count() - 1;
  TColoredData Linked{&P.Sheet, &P.Canvas};
  Linked.AddTextNoTag("go", LinkNo, 0);
  Linked.GetItem(0)->JumpId = 0;
  Linked.ClientWidth = 100;
  Linked.Format(false);
  EXPECT_TRUE(BoxOf(Paint(Linked, 100, 20), Rgb(clLime)).IsEmpty());
  Linked.SetState(Linked.State() | mvstHover);
  Linked.Interaction().HoverJumpId = 0;
  EXPECT_FALSE(BoxOf(Paint(Linked, 100, 20), Rgb(clLime)).IsEmpty());
  Linked.Interaction().HoverJumpId = 1;  // another hyperlink is hovered
  EXPECT_TRUE(BoxOf(Paint(Linked, 100, 20), Rgb(clLime)).IsEmpty());
}

}  // namespace
