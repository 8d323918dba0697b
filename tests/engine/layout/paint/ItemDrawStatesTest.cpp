// The draw state painting hands to non-text items.
#include <gtest/gtest.h>

#include <vector>

#include "PaintTestSupport.h"
#include "engine/model/ParaInfo.h"

using namespace mvx::painttest;

namespace {

// An inline item that records the draw states it is drawn with.
class TRecordingItem : public TMVRectItemInfo {
public:
  // States is kept by reference, so the vector has to be alive whenever the item is drawn.
  explicit TRecordingItem(TCustomMVData* Document, std::vector<uint32_t>& States)
      : TMVRectItemInfo(Document), FStates(States) {
    StyleNo = mvsPicture;
  }
  void Draw(TCanvas&, int32_t, int32_t, const TMVStyle*, uint32_t DrawState) override {
    FStates.push_back(DrawState);
  }

private:
  std::vector<uint32_t>& FStates;
};

// Lets a test decide what the document answers when painting asks whether its control has the
// focus.
class TFocusedData : public TColoredData {
public:
  using TColoredData::TColoredData;
  bool IsControlFocused() override { return Focused; }
  bool Focused = false;
};

// Every row gets a fresh document with one item, so no condition carries over to the next row.
TEST(ItemDrawStates, EachConditionSetsItsBit) {
  struct TCase {
    const char* What;
    bool Selected, Current, Focused, RightToLeft, Special, Extra, Print;
    uint32_t Expected;
  };
  // The last row turns on Extra and Print together and so expects both bits, 1024 + 2048 = 3072.
  constexpr TCase Cases[] = {
      {"plain", false, false, false, false, false, false, false, 0},
      {"selected", true, false, false, false, false, false, false, mvdsSelected},
      {"current item", false, true, false, false, false, false, false, mvdsCurrent},
      {"focused control", false, false, true, false, false, false, false, mvdsControlFocused},
      {"right-to-left paragraph", false, false, false, true, false, false, false, mvdsRightToLeft},
      {"special characters", false, false, false, false, true, false, false, mvdsSpecialChars},
      {"the paint flags", false, false, false, false, false, true, true, 1024 | 2048},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TPaintDocument P;
    TFocusedData Doc{&P.Sheet, &P.Canvas};
    std::vector<uint32_t> States;
    auto Item = std::make_unique<TRecordingItem>(&Doc, States);
    // AddItem takes the ownership, so a plain pointer is kept for the steps that still need the
    // item.
    TCustomMVItemInfo* Raw = Item.get();
    Doc.AddItem("", std::move(Item));
    if (C.RightToLeft) {
      P.Sheet.ParaStyles().Items(0)->SetBiDiMode(mvbdRightToLeft);
    }
    // The draw item is added by hand, without a Format call, so the item's DrawItemNo has to be
    // set to match its index, 0.
    auto D = std::make_unique<TMVDrawLineInfo>(0, 0, 10, 10, 0, 255);
    Raw->DrawItemNo = 0;
    Doc.DrawItems.Add(std::move(D));
    // Offsets 0 to 1 enclose the whole item, as it is not text.
    if (C.Selected)
      Doc.SetSelectionBounds(0, 0, 0, 1);
    if (C.Current)
      Doc.Interaction().CurrentItem = Raw;
    Doc.Focused = C.Focused;
    if (C.Special)
      Doc.SetOptions(TMVOptions{mvoShowSpecialCharacters});
    // The image is never filled because only the recorded states are checked, not the pixels.
    QImage Image(20, 20, QImage::Format_RGB32);
    {
      TQtCanvas Canvas(Image);
      Doc.PaintTo(Canvas, TRect{0, 0, 20, 20}, false, false, C.Extra, C.Print);
    }
    // One paint must draw the item once; a failure here leaves the whole test, so later rows do
    // not run.
    ASSERT_EQ(States.size(), 1u);
    // Comparing the whole value also catches a bit that should not be set.
    EXPECT_EQ(States[0], C.Expected);
  }
}

}  // namespace
