// What the formatted document asks its control to repaint: hyperlinks, draw items, hover.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaintTestSupport.h"

using namespace mvx::painttest;

namespace {

std::string Describe(const TRect& R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) +
         "," + std::to_string(R.Bottom);
}

// Records the calls to the owning control.
class TRecordingData : public TColoredData {
public:
  using TColoredData::TColoredData;
  // None of these overrides calls the base class, so a test sees the requests in call order and
  // nothing is passed on to a control.
  void Invalidate() override { Log.push_back("invalidate"); }
  void InvalidateRect(const TRect& R) override { Log.push_back("rect " + Describe(R)); }
  void UpdateView() override { Log.push_back("update"); }
  void RefreshOriginCoords() override { Log.push_back("origin"); }
  void DoMVMouseMove(int32_t Id) override { Log.push_back("hover " + std::to_string(Id)); }
  std::vector<std::string> Log;
};

class Repaint : public ::testing::Test {
protected:
  void SetUp() override {
    // Two different nonzero offsets, so a rectangle that ignores scrolling or swaps the axes no
    // longer matches.
    Doc.HScrollPos = 3;
    Doc.VScrollPos = 10;
    // Id 7 is added twice, with id 8 between: repainting 7 has to find both entries and skip the
    // other.
    AddJump(7, 20, 30, 40, 12);
    AddJump(8, 0, 0, 5, 5);
    AddJump(7, 0, 50, 10, 12);
  }
  void AddJump(int32_t Id, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    auto Jump = std::make_unique<TMVJumpInfo>();
    Jump->Id = Id;
    Jump->Left = Left;
    Jump->Top = Top;
    Jump->Width = Width;
    Jump->Height = Height;
    Doc.Jumps.Add(std::move(Jump));
  }
  // Must stay declared before Doc, which is built from pointers to its sheet and canvas and is
  // destroyed first.
  TPaintDocument P;
  TRecordingData Doc{&P.Sheet, &P.Canvas};
};

TEST_F(Repaint, HyperlinkRectanglesGrowByFivePixels) {
  Doc.RepaintJump(7);
  // First entry: left 20 - 3 - 5 = 12, top 30 - 10 - 5 = 15, right 20 + 40 - 3 + 5 = 62, bottom 30
  // + 12 - 10 + 5 = 37. One update follows both rectangles.
  EXPECT_EQ(Doc.Log, (std::vector<std::string>{"rect 12,15,62,37", "rect -8,35,12,57", "update"}));
}

TEST_F(Repaint, FullRedrawInvalidatesTheWholeControl) {
  P.Sheet.SetFullRedraw(true);
  Doc.RepaintJump(7);
  // One whole-control request replaces the two rectangles, but the update still follows.
  EXPECT_EQ(Doc.Log, (std::vector<std::string>{"invalidate", "update"}));
}

TEST_F(Repaint, DrawItemIsInflatedAndScrolled) {
  Doc.AddTextNoTag("abc", 0, 0);
  Doc.ClientWidth = 200;
  Doc.Format(false);
  const TMVDrawLineInfo& D = *Doc.DrawItems[0];
  // Drops anything logged during formatting, so only the two calls below count.
  Doc.Log.clear();
  Doc.InvalidateDrawItem(0, 2);
  Doc.InvalidateDrawItem(5, 2);  // no such draw item
  // Scrolling takes 3 and 10 off, inflating moves each edge out by 2: left -3 - 2 = -5, right -3 +
  // 2 = -1. Index 5 doesn't even log "origin".
  EXPECT_EQ(Doc.Log,
            (std::vector<std::string>{
                "origin", "rect " + Describe(TRect{D.Left - 5, D.Top - 12, D.Left + D.Width - 1,
                                                   D.Top + D.Height - 8})}));
}

TEST_F(Repaint, ClearingHoverUnhoversTheHoveredDocument) {
  TRecordingData Cell{&P.Sheet, &P.Canvas};
  Cell.SetState(Cell.State() | mvstHover);
  Cell.Interaction().HoverJumpId = 8;
  Cell.Interaction().PressedJumpId = 8;
  Doc.Interaction().HoverMVData = &Cell;
  Doc.RefreshHover();  // the hovered hyperlink is repainted after the hover is cleared
  EXPECT_EQ(Cell.State() & mvstHover, 0u);
  EXPECT_EQ(Cell.Interaction().HoverJumpId, -1);
  EXPECT_EQ(Cell.Interaction().PressedJumpId, -1);
  EXPECT_EQ(Doc.Interaction().HoverMVData, nullptr);
  // The rectangle is that of Doc's own hyperlink 8, since Cell has none.
  EXPECT_EQ(Doc.Log, (std::vector<std::string>{"hover -1", "rect -8,-15,7,0", "update"}));

  Doc.Log.clear();
  Doc.SetControlFlags(Doc.GetControlFlags() & ~mvflBuildJumps);
  Doc.Interaction().HoverMVData = &Cell;
  Cell.Interaction().HoverJumpId = 8;
  Doc.RefreshHover();  // without hyperlinks nothing happens
  EXPECT_TRUE(Doc.Log.empty());
  // The pointer survives too: the call clears no hover state when the flag is off.
  EXPECT_EQ(Doc.Interaction().HoverMVData, &Cell);
}

}  // namespace
