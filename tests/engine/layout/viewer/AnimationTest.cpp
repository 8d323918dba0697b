// Animated pictures in a viewer without a display: a bitmap of frames side by side and a GIF of
// several frames play through the viewer's timer, each frame drawn where the item lies; the
// timer follows the smallest remaining delay; pictures out of sight keep counting without being
// drawn; the animations stop when the item, the mode or the viewer goes.
#include <memory>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "engine/layout/Animation.h"
#include "engine/model/PictureItem.h"
#include "platform/controls/HeadlessHost.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GIFImage.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace mvx::viewertest;

constexpr int32_t Tile = 10;

// A distinct colour for each frame.
TColor FrameColor(int32_t Frame) { return TColor(0x101010 * (Frame + 1)) | TColor(Frame % 2 ? 0x0000C0 : 0xC00000); }

QColor Qt(TColor C) { return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)); }

// Columns x Rows tiles of Tile pixels, frame n filled with FrameColor(n), row by row.
std::unique_ptr<TBitmap> FrameStrip(int32_t Columns, int32_t Rows) {
  auto Strip = std::make_unique<TBitmap>(Columns * Tile, Rows * Tile, pf24bit);
  for (int32_t Y = 0; Y < Rows * Tile; ++Y)
    for (int32_t X = 0; X < Columns * Tile; ++X)
      Strip->SetPixel(X, Y, FrameColor((Y / Tile) * Columns + X / Tile));
  return Strip;
}

struct AnimationFixture : testing::Test {
  AnimationFixture() {
    PrepareSheet(Sheet);
    View->SetStyle(&Sheet);
    View->SetBounds(0, 0, 300, 200);
    Host = std::make_unique<THeadlessHost>(*View, 300, 200);
  }

  // A picture item showing a Tile x Tile image of Graphic, after a line of text.
  TMVGraphicItemInfo& AddPicture(std::unique_ptr<TGraphic> Graphic, int32_t Interval, bool Sized = true) {
    auto Item = std::make_unique<TMVGraphicItemInfo>(&View->MVData(), std::move(Graphic), mvvaBaseline);
    TMVGraphicItemInfo& Result = *Item;
    if (Sized) {
      Item->ImageWidth = Tile;
      Item->ImageHeight = Tile;
    }
    Item->AnimationInterval = Interval;
    View->AddTextNoTag("picture:", 0, 0);
    View->AddItem("", std::move(Item));
    return Result;
  }

  // The colour painted in the middle of the item's picture.
  QColor Shown(TMVGraphicItemInfo& Item) {
    Host->Update();
    TMarrowViewMVData& Data = View->MVData();
    const TMVDrawLineInfo& D = *Data.DrawItems[Data.FindItemFirstDrawItem(Data.GetItemNo(&Item))];
    return Host->Image().pixelColor(D.Left + Item.Spacing + Tile / 2 - Data.GetHScrollPos(),
                                    D.Top + Item.Spacing + Tile / 2 - Data.GetVScrollPos());
  }

  TMVPictureAnimator* AnimatorOf(TMVGraphicItemInfo& Item) {
    return static_cast<TMVPictureAnimator*>(Item.Animator.get());
  }

  TMVStyle Sheet;
  std::unique_ptr<TMarrowView> View = std::make_unique<TMarrowView>();
  std::unique_ptr<THeadlessHost> Host;
};

TEST_F(AnimationFixture, FourByTwoTilesShowEightFramesOfAHundredMillisecondsThenTheFirstAgain) {
  TMVGraphicItemInfo& Picture = AddPicture(FrameStrip(4, 2), 10);
  View->Format();
  ASSERT_NE(AnimatorOf(Picture), nullptr);
  EXPECT_EQ(AnimatorOf(Picture)->GetFrameCount(), 8);
  EXPECT_EQ(Shown(Picture), Qt(FrameColor(0)));
  View->StartAnimation();
  for (int32_t Step = 1; Step <= 10; ++Step) {
    SCOPED_TRACE(Step);
    Host->AdvanceTime(99);
    EXPECT_EQ(Shown(Picture), Qt(FrameColor((Step - 1) % 8)));
    Host->AdvanceTime(1);
    // Only the picture is painted again.
    const TRect Due = Host->InvalidRect();
    EXPECT_EQ(Due.Right - Due.Left, Tile);
    EXPECT_EQ(Due.Bottom - Due.Top, Tile);
    EXPECT_EQ(Shown(Picture), Qt(FrameColor(Step % 8)));
  }
}

TEST_F(AnimationFixture, TheTimerFollowsTheSmallestRemainingDelay) {
  TMVGraphicItemInfo& Fast = AddPicture(FrameStrip(8, 1), 10);   // 100 ms
  TMVGraphicItemInfo& Slow = AddPicture(FrameStrip(8, 1), 25);   // 250 ms
  View->Format();
  View->StartAnimation();
  TMVAnimatorList& List = *View->MVData().Animators;
  struct Step {
    uint32_t Time;  // ms after the previous step
    int32_t FastFrame, SlowFrame;
    uint32_t NextInterval;
  };
  const Step Steps[] = {
      {100, 1, 0, 100}, {100, 2, 0, 50}, {50, 2, 1, 50}, {50, 3, 1, 100}, {100, 4, 1, 100}, {100, 5, 2, 100},
  };
  EXPECT_EQ(List.LastMinInterval, 100u);
  uint64_t Now = 0;
  for (const Step& S : Steps) {
    Now += S.Time;
    SCOPED_TRACE(Now);
    Host->AdvanceTime(S.Time);
    EXPECT_EQ(AnimatorOf(Fast)->FrameIndex, S.FastFrame);
    EXPECT_EQ(AnimatorOf(Slow)->FrameIndex, S.SlowFrame);
    EXPECT_EQ(List.LastMinInterval, S.NextInterval);
    EXPECT_EQ(Shown(Slow), Qt(FrameColor(S.SlowFrame)));
  }
}

TEST_F(AnimationFixture, PicturesWithoutFramesOrIntervalOrInADisabledViewerStayStill) {
  auto SingleFrameGIF = [] {
    auto GIF = std::make_unique<TGIFImage>();
    const auto Bitmap = FrameStrip(1, 1);
    GIF->Assign(Bitmap.get());
    return GIF;
  };
  struct Case {
    const char* Name;
    std::unique_ptr<TGraphic> Graphic;
    int32_t Interval;
    TMVAnimationMode Mode;
  };
  Case Cases[] = {
      {"one tile", FrameStrip(1, 1), 10, mvaniManualStart},
      {"interval 0", FrameStrip(4, 1), 0, mvaniManualStart},
      {"a GIF of one frame", SingleFrameGIF(), 10, mvaniManualStart},
      {"animations disabled", FrameStrip(4, 1), 10, mvaniDisabled},
  };
  for (Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    View->Clear();
    View->SetAnimationMode(C.Mode);
    TMVGraphicItemInfo& Picture = AddPicture(std::move(C.Graphic), C.Interval);
    EXPECT_EQ(Picture.Animator, nullptr);
  }
  // A picture not in a viewer never animates.
  TMVGraphicItemInfo Detached(nullptr, FrameStrip(4, 1), mvvaBaseline);
  Detached.ImageWidth = Detached.ImageHeight = Tile;
  Detached.AnimationInterval = 10;
  Detached.UpdateForDocument(nullptr);
  EXPECT_EQ(Detached.Animator, nullptr);
}

TEST_F(AnimationFixture, APictureOutOfSightKeepsCountingWithoutBeingDrawn) {
  TMVGraphicItemInfo& Picture = AddPicture(FrameStrip(4, 1), 10);
  AddParagraphs(*View, 80);  // the picture is at the top
  View->Format();
  View->StartAnimation();
  View->ScrollToVPos(50);
  Host->Update();
  ASSERT_FALSE(AnimatorOf(Picture)->IsItemVisible());
  Host->AdvanceTime(300);
  EXPECT_EQ(AnimatorOf(Picture)->FrameIndex, 3);
  EXPECT_EQ(Host->InvalidRect().Right, 0);  // nothing to paint
  View->ScrollToVPos(0);
  ASSERT_TRUE(AnimatorOf(Picture)->IsItemVisible());
  EXPECT_EQ(Shown(Picture), Qt(FrameColor(3)));
}

TEST_F(AnimationFixture, DisablingTheAnimationsFreesEveryAnimatorAndShowsThePictureStill) {
  TMVGraphicItemInfo& Picture = AddPicture(FrameStrip(4, 1), 10, false);
  View->Format();
  View->StartAnimation();
  Host->AdvanceTime(100);
  View->SetAnimationMode(mvaniDisabled);
  EXPECT_EQ(Picture.Animator, nullptr);
  EXPECT_EQ(View->MVData().Animators, nullptr);
  EXPECT_FALSE(View->TimerRunning(2));
  // The whole strip is shown as a picture: its first tile at the left.
  Host->AdvanceTime(500);
  EXPECT_EQ(Shown(Picture), Qt(FrameColor(0)));
}

TEST_F(AnimationFixture, TheAnimationStopsWhenTheItemOrTheViewerGoes) {
  AddPicture(FrameStrip(4, 1), 10);
  View->Format();
  View->StartAnimation();
  Host->AdvanceTime(100);
  ASSERT_TRUE(View->TimerRunning(2));
  View->Clear();  // the item and its animator go
  EXPECT_EQ(View->MVData().Animators->Count(), 0);
  Host->AdvanceTime(100);
  EXPECT_FALSE(View->TimerRunning(2));

  AddPicture(FrameStrip(4, 1), 10);
  View->Format();
  View->StartAnimation();
  EXPECT_TRUE(View->TimerRunning(2));
  View.reset();  // the viewer goes with its animations; the host keeps no timer
  Host->AdvanceTime(1000);
}

TEST_F(AnimationFixture, AFullListLeavesFurtherPicturesStill) {
  TMVGraphicItemInfo& First = AddPicture(FrameStrip(4, 1), 10);
  View->Format();
  TMarrowViewMVData& Data = View->MVData();
  std::vector<std::unique_ptr<TMVBitmapAnimator>> Filler;
  while (Data.Animators->Count() < TMVAnimatorList::MaxCount) {
    Filler.push_back(std::make_unique<TMVBitmapAnimator>(Data, First));
    ASSERT_TRUE(Data.AddAnimator(*Filler.back()));
  }
  TMVGraphicItemInfo& Late = AddPicture(FrameStrip(4, 1), 10);
  EXPECT_EQ(Late.Animator, nullptr);
  Data.Animators->Clear();  // the fillers leave unlisted
}

// A GIF of two 1 x 1 frames, red then blue, 100 ms each, played twice (one repeat).
const unsigned char TwoPlaysGIF[] = {
    'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0,  // 1 x 1 logical screen
    0x80, 0, 0,                                // a global table of 2 colours
    0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,        // red, blue
    0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 1, 0, 0,  // 1 repeat
    0x21, 0xF9, 4, 0, 10, 0, 0, 0,             // 10 hundredths
    0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,           // the whole screen
    2, 2, 0x44, 0x01, 0,                       // codes clear, 0, end
    0x21, 0xF9, 4, 0, 10, 0, 0, 0,
    0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
    2, 2, 0x4C, 0x01, 0,                       // codes clear, 1, end
    0x3B,
};

// The GIF's own frames and delays; after the passes its loop block allows it rests on the last
// frame and the timer has nothing more to do.
TEST_F(AnimationFixture, AGIFPlaysItsFramesWithTheirDelaysAsOftenAsItsLoopSays) {
  struct Case {
    const char* Name;
    bool FromFile;
    int32_t Plays;  // passes checked; -1 after them the GIF keeps playing
    bool Rests;     // it rests on its last frame after them
  };
  const Case Cases[] = {{"a file that loops for ever", true, 3, false}, {"one repeat", false, 2, true}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    View->Clear();
    auto Owned = std::make_unique<TGIFImage>();
    if (C.FromFile)
      Owned->LoadFromFile(mvx::test::DataPath("pictures/anim.gif"));
    else
      Owned->LoadFromBytes(TwoPlaysGIF, sizeof(TwoPlaysGIF));
    const TGIFImage& GIF = *Owned;
    ASSERT_GT(GIF.FrameCount(), 1);
    TMVGraphicItemInfo& Picture = AddPicture(std::move(Owned), 0, false);
    View->Format();
    ASSERT_NE(dynamic_cast<TMVGIFAnimator*>(Picture.Animator.get()), nullptr);
    auto FrameMiddle = [&](int32_t Frame) {
      return Qt(GIF.Frame(Frame).Pixel(GIF.Width() / 2, GIF.Height() / 2) & 0xFFFFFF);
    };
    auto ShownMiddle = [&] {
      Host->Update();
      TMarrowViewMVData& Data = View->MVData();
      const TMVDrawLineInfo& D = *Data.DrawItems[Data.FindItemFirstDrawItem(Data.GetItemNo(&Picture))];
      return Host->Image().pixelColor(D.Left + Picture.Spacing + GIF.Width() / 2 - Data.GetHScrollPos(),
                                      D.Top + Picture.Spacing + GIF.Height() / 2 - Data.GetVScrollPos());
    };
    EXPECT_NE(FrameMiddle(0), FrameMiddle(1));
    View->StartAnimation();
    for (int32_t Play = 0; Play < C.Plays; ++Play)
      for (int32_t Frame = 0; Frame < GIF.FrameCount(); ++Frame) {
        SCOPED_TRACE(testing::Message() << "play " << Play << " frame " << Frame);
        EXPECT_EQ(ShownMiddle(), FrameMiddle(Frame));
        const int32_t Delay = std::max(GIF.FrameDelay(Frame), 20);
        Host->AdvanceTime(uint32_t(Delay - 1));
        EXPECT_EQ(ShownMiddle(), FrameMiddle(Frame));
        Host->AdvanceTime(1);
      }
    const int32_t Last = GIF.FrameCount() - 1;
    EXPECT_EQ(AnimatorOf(Picture)->FrameIndex, C.Rests ? Last : 0);
    Host->AdvanceTime(10000);
    if (C.Rests)
      EXPECT_EQ(ShownMiddle(), FrameMiddle(Last));
    View->StopAnimation();
  }
}

}  // namespace
