// TMVScroller on the headless host: scroll-bar commands, wheel and keys to their positions,
// ranges beyond 16 bits, hidden bars, child controls, events, defaults and borders.
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "StripeScroller.h"
#include "platform/controls/HeadlessHost.h"

namespace {

using mvx::test::TStripeScroller;

constexpr int32_t ClientW = 200;
constexpr int32_t ClientH = 100;  // a page of 10 units

// A scroller in a headless window showing a document of 1000 x 100,000 units (a million pixels).
struct ScrollerFixture : testing::Test {
  ScrollerFixture() : Host(Scroller, ClientW, ClientH) {
    Scroller.UpdateScrollBars(1000, 100000, true, true);
    // Hooked up after the ranges are set, so events from that setup are not counted.
    Scroller.OnVScrolled = [this](TMVScroller&) { ++VScrolled; };
    Scroller.OnHScrolled = [this](TMVScroller&) { ++HScrolled; };
  }
  // Puts the view at a known place, VPos in units of 10 pixels and HPos in pixels, and clears the
  // counts so that only later moves are seen.
  void Start(int32_t VPos, int32_t HPos) {
    Scroller.ScrollToVPos(VPos);
    Scroller.SetHPos(HPos);
    VScrolled = HScrolled = 0;
  }

  TStripeScroller Scroller;
  // Declared after Scroller because it is built on it; members are destroyed in reverse, so the
  // host goes first.
  THeadlessHost Host;
  int32_t VScrolled = 0;
  int32_t HScrolled = 0;
};

TEST_F(ScrollerFixture, ScrollBarCommandsMoveToTheirPositions) {
  struct TCase {
    TScrollBarKind Bar;
    uint16_t Code;
    int32_t Pos;       // the command's position
    int32_t Expected;  // VPos (units) or HPos (pixels)
  };
  // From 50000 and 100, a page is 100 / 10 = 10 units down but 200 pixels across. Page left would
  // reach -100 and stops at 0; the right end is 1000 - 200 = 800 and the bottom 100000 - 10 =
  // 99990. Tracking to 99999 stops there too. The end-of-scroll code carries position 12, which
  // must be ignored.
  const TCase Cases[] = {
      {sbVertical, SB_LINEDOWN, 0, 50001},
      {sbVertical, SB_LINEUP, 0, 49999},
      {sbVertical, SB_PAGEDOWN, 0, 50010},
      {sbVertical, SB_PAGEUP, 0, 49990},
      {sbVertical, SB_TOP, 0, 0},
      {sbVertical, SB_BOTTOM, 0, 99990},  // YSize asked, clamped to the last full page
      {sbVertical, SB_THUMBPOSITION, 70000, 70000},
      {sbVertical, SB_THUMBTRACK, 99999, 99990},
      {sbVertical, SB_ENDSCROLL, 12, 50000},
      {sbHorizontal, SB_LINERIGHT, 0, 110},  // VSmallStep x LineStep pixels
      {sbHorizontal, SB_LINELEFT, 0, 90},
      {sbHorizontal, SB_PAGERIGHT, 0, 300},
      {sbHorizontal, SB_PAGELEFT, 0, 0},
      {sbHorizontal, SB_RIGHT, 0, 800},
      {sbHorizontal, SB_LEFT, 0, 0},
      {sbHorizontal, SB_THUMBPOSITION, 345, 345},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Bar) + " code " + std::to_string(Case.Code));
    Start(50000, 100);
    Scroller.HostScroll(Case.Bar, Case.Code, Case.Pos);
    EXPECT_EQ(Case.Bar == sbVertical ? Scroller.VPos() : Scroller.HPos(), Case.Expected);
    // The bar has to agree with the view, also where the position asked for was clamped.
    EXPECT_EQ(Scroller.ScrollBar(Case.Bar).Pos, Case.Expected);
  }
}

// A view with its own line step (the print preview's): line commands move by it, and a step
// below 1 is refused.
TEST_F(ScrollerFixture, LineCommandsMoveByTheLineStepADescendantSets) {
  // The order matters: 3 is set first, and the refused 0 and -2 must leave it in force. Every
  // round therefore ends at 50003 and at 100 - 3 x 10 = 70.
  for (const int32_t Step : {3, 0, -2}) {
    SCOPED_TRACE(Step);
    Scroller.SetLineStep(Step);
    Start(50000, 100);
    Scroller.HostScroll(sbVertical, SB_LINEDOWN, 0);
    Scroller.HostScroll(sbHorizontal, SB_LINELEFT, 0);
    EXPECT_EQ(Scroller.VPos(), 50003);
    EXPECT_EQ(Scroller.HPos(), 100 - 3 * Scroller.VSmallStep());
  }
}

TEST_F(ScrollerFixture, WithoutTrackingTheViewMovesWhenTheThumbIsReleased) {
  Scroller.SetTracking(false);
  Scroller.HostScroll(sbVertical, SB_THUMBTRACK, 80000);
  EXPECT_EQ(Scroller.VPos(), 0);
  // The bar remembers where the thumb is held while the view stays at 0; only the release below
  // moves it.
  EXPECT_EQ(Scroller.ScrollBar(sbVertical).TrackPos, 80000);
  Scroller.HostScroll(sbVertical, SB_THUMBPOSITION, 80000);
  EXPECT_EQ(Scroller.VPos(), 80000);
}

TEST_F(ScrollerFixture, ThumbReachesTheEndOfAVeryLongDocument) {
  Scroller.UpdateScrollBars(1000, 200000000, true, true);
  // Far above 65535, so the position must get through without being cut to 16 bits. It is also the
  // last one, 200000000 - 10, which is why the line down afterwards changes nothing.
  Scroller.HostScroll(sbVertical, SB_THUMBPOSITION, 199999990);
  EXPECT_EQ(Scroller.VPos(), 199999990);
  EXPECT_EQ(Scroller.GetVScrollMax(), 199999990);
  Scroller.HostScroll(sbVertical, SB_LINEDOWN, 0);
  EXPECT_EQ(Scroller.VPos(), 199999990);
}

TEST_F(ScrollerFixture, WheelMovesByWheelStepPerThreeLines) {
  struct TCase {
    int32_t Lines;
    int32_t Units;
  };
  // With WheelStep 2; a negative line count means a page per notch.
  const TCase Cases[] = {{1, 1}, {2, 1}, {3, 2}, {5, 3}, {-1, 10}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Lines);
    Start(500, 0);
    Host.SetWheelScrollLines(Case.Lines);
    EXPECT_TRUE(Scroller.HostMouseWheel(0, -120, {}));
    EXPECT_EQ(Scroller.VPos(), 500 + Case.Units);
    // Two notches back in one message, from 500 + Units to 500 - Units. The rounding has to be
    // done per notch: 5 lines must give 2 x 3 = 6 units, where rounding 6.67 at the end would give
    // 7.
    EXPECT_TRUE(Scroller.HostMouseWheel(0, 240, {}));
    EXPECT_EQ(Scroller.VPos(), 500 - Case.Units);
  }
}

TEST_F(ScrollerFixture, WheelStepZeroSwitchesWheelScrollingOff) {
  Scroller.SetWheelStep(0);
  bool Fired = false;
  Scroller.OnMouseWheelDown = [&](TCustomControl&, TShiftState, TPoint, bool&) { Fired = true; };
  // False tells the caller that the wheel was not used here.
  EXPECT_FALSE(Scroller.HostMouseWheel(0, -120, {}));
  EXPECT_TRUE(Fired);  // the event still fires
  EXPECT_EQ(Scroller.VPos(), 0);
}

TEST_F(ScrollerFixture, NavigationKeysScroll) {
  struct TCase {
    TKey Key;
    int32_t VPos;
    int32_t HPos;
  };
  // Home and End move only vertically and keep the horizontal 100. Return is there as a key that
  // must not scroll.
  const TCase Cases[] = {{VK_NEXT, 50010, 100},  {VK_PRIOR, 49990, 100}, {VK_END, 99990, 100},
                         {VK_HOME, 0, 100},      {VK_DOWN, 50001, 100},  {VK_UP, 49999, 100},
                         {VK_RIGHT, 50000, 110}, {VK_LEFT, 50000, 90},   {VK_RETURN, 50000, 100}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Key);
    Start(50000, 100);
    // A copy, because key handling can change the key, as the OnKeyDown handler in the next test
    // does.
    TKey Key = Case.Key;
    Scroller.KeyDown(Key, 0);
    EXPECT_EQ(Scroller.VPos(), Case.VPos);
    EXPECT_EQ(Scroller.HPos(), Case.HPos);
  }
}

TEST_F(ScrollerFixture, KeysDoNotScrollWhenSwitchedOffOrTakenByTheEvent) {
  TKey Key = VK_NEXT;
  Scroller.SetKeyboardScroll(false);
  Scroller.KeyDown(Key, 0);
  EXPECT_EQ(Scroller.VPos(), 0);
  Scroller.SetKeyboardScroll(true);
  // Setting the key to 0 is how a handler takes it, so the page down must not follow.
  Scroller.OnKeyDown = [](TCustomControl&, TKey& Key, TShiftState) { Key = 0; };
  Scroller.KeyDown(Key, 0);
  EXPECT_EQ(Scroller.VPos(), 0);
}

TEST_F(ScrollerFixture, EventsFireOnlyWhenThePositionChanges) {
  // The view is already at the top left, so the first two calls ask for the place it has, and the
  // line up is clamped back to 0. None of them counts as a move.
  Scroller.ScrollToVPos(0);
  Scroller.SetHPos(0);
  Scroller.HostScroll(sbVertical, SB_LINEUP, 0);
  EXPECT_EQ(VScrolled, 0);
  EXPECT_EQ(HScrolled, 0);
  Scroller.ScrollTo(255);  // pixels: unit 25
  EXPECT_EQ(Scroller.VPos(), 25);
  Scroller.SetHPos(40);
  EXPECT_EQ(VScrolled, 1);
  EXPECT_EQ(HScrolled, 1);
}

TEST_F(ScrollerFixture, ScrollingMovesThePixelsAndPaintsOnlyTheUncoveredStrip) {
  // Paints the whole window once, so that the scrolls below have finished pixels to move.
  Host.Update();
  Scroller.ScrollToVPos(3);
  EXPECT_EQ(Host.ScrollCount(), 1);
  Scroller.SetHPos(7);
  EXPECT_EQ(Host.ScrollCount(), 2);
  // The moved pixels and the newly painted strip together must equal a full painting at 7 pixels
  // across and 3 x 10 = 30 down.
  EXPECT_EQ(Host.Image(), mvx::test::StripesImage(ClientW, ClientH, 7, 30, 10));
  // Without Redraw the position changes and nothing moves on the screen yet.
  Scroller.ScrollTo(500, false);
  EXPECT_EQ(Scroller.VPos(), 50);
  EXPECT_EQ(Host.ScrollCount(), 2);
  // The moves to 3 and to 50 both count: the event fires for the second even though it was made
  // without Redraw.
  EXPECT_EQ(VScrolled, 2);
  // A background that stays put repaints everything.
  Scroller.SetFullRedraw(true);
  const int32_t Paints = Scroller.PaintCount;
  Scroller.ScrollToVPos(51);
  EXPECT_EQ(Host.ScrollCount(), 2);
  // Exactly one painting, which also catches up with the earlier move that was not drawn; the
  // image is then at 51 x 10 = 510.
  EXPECT_EQ(Scroller.PaintCount, Paints + 1);
  EXPECT_EQ(Host.Image(), mvx::test::StripesImage(ClientW, ClientH, 7, 510, 10));
}

TEST_F(ScrollerFixture, HiddenBarsClampToTheStoredRange) {
  Scroller.ScrollToVPos(99990);
  Scroller.SetVScrollVisible(false);
  const TScrollBarState& Bar = Scroller.ScrollBar(sbVertical);
  EXPECT_FALSE(Bar.Visible);
  // A range of 0 to 1 with a page of 2 leaves the bar itself nothing to scroll. The view must go
  // on using its stored range, or its position would collapse here.
  EXPECT_EQ(Bar.Max, 1);
  EXPECT_EQ(Bar.Page, 2);
  EXPECT_EQ(Scroller.VPos(), 99990);
  Scroller.ScrollToVPos(200000);
  EXPECT_EQ(Scroller.VPos(), 99990);  // VScrollMax - VScrollPage + 1
  Scroller.ScrollToVPos(-5);
  EXPECT_EQ(Scroller.VPos(), 0);
  Scroller.SetHScrollVisible(false);
  EXPECT_FALSE(Scroller.ScrollBar(sbHorizontal).Visible);
  // Across, the stored limit is 1000 - 200 = 800 and holds without a visible bar as well.
  Scroller.SetHPos(5000);
  EXPECT_EQ(Scroller.HPos(), 800);
}

// Tag holds the true top, and Top gets it limited to 10000. Scrolling has to work from Tag: 15000
// - 12000 = 3000 is right, while starting from the limited Top would give -2000.
TEST_F(ScrollerFixture, ChildControlsKeepTheirUnclampedTop) {
  TCustomControl Child;
  Child.SetParent(&Scroller);
  Child.SetTag(15000);
  TMVScroller::UpdateControlTop(Child);
  EXPECT_EQ(Child.Top(), 10000);
  Scroller.ScrollToVPos(1200);  // 12000 pixels up
  EXPECT_EQ(Child.Tag(), 3000);
  EXPECT_EQ(Child.Top(), 3000);
  Scroller.ScrollToVPos(0);
  EXPECT_EQ(Child.Tag(), 15000);
  EXPECT_EQ(Child.Top(), 10000);
  Scroller.SetHPos(30);
  EXPECT_EQ(Child.Left(), -30);
}

TEST_F(ScrollerFixture, DocumentAreaSizeIsRoundedUpToUnitsAndTheUnitStaysPositive) {
  // 1001 pixels are 100.1 units and become 101, so the last pixel row can be reached. With a page
  // of 10 units the last position is 101 - 10 = 91.
  Scroller.SetDocumentAreaSize(640, 1001, true);
  EXPECT_EQ(Scroller.YSize(), 101);
  EXPECT_EQ(Scroller.XSize(), 640);
  EXPECT_EQ(Scroller.HScrollMax(), 639);
  EXPECT_EQ(Scroller.VScrollPage(), 10);
  EXPECT_EQ(Scroller.GetVScrollMax(), 91);
  // Pixels are turned into units by this step, so 0 is refused and the 10 in force stays.
  Scroller.SetVSmallStep(0);
  EXPECT_EQ(Scroller.VSmallStep(), 10);
}

TEST(Scroller, DefaultsBeforeAndAfterTheWindowIsMade) {
  TMVScroller Scroller;
  EXPECT_EQ(Scroller.BorderStyle(), bsNone);
  EXPECT_EQ(Scroller.VSmallStep(), 1);
  EXPECT_TRUE(Scroller.Tracking());
  EXPECT_FALSE(Scroller.FullRedraw());
  EXPECT_TRUE(Scroller.VScrollVisible());
  EXPECT_TRUE(Scroller.HScrollVisible());
  EXPECT_EQ(Scroller.DoInPaletteMode(), mvpaCreateCopies);
  EXPECT_TRUE(Scroller.UseXPThemes());
  EXPECT_EQ(Scroller.BiDiMode(), mvbdUnspecified);
  EXPECT_FALSE(Scroller.KeepVScrollBar());
  EXPECT_EQ(Scroller.LineStep(), 1);
  EXPECT_EQ(Scroller.WheelStep(), 2);
  EXPECT_TRUE(Scroller.TabStop());
  // Asks for the arrow keys, which a dialog would otherwise use to move between its controls.
  EXPECT_EQ(Scroller.GetDlgCode(), DLGC_WANTARROWS);
  // Getting a window changes the unit from 1 to 10 pixels. The 95 pixels of height then count as 9
  // whole units, rounded down, unlike the size given to SetDocumentAreaSize, so that no bar
  // appears for a part of a unit.
  THeadlessHost Host(Scroller, 300, 95);
  EXPECT_EQ(Scroller.VSmallStep(), 10);
  // A document exactly as large as the window: nothing to scroll.
  EXPECT_EQ(Scroller.XSize(), 300);
  EXPECT_EQ(Scroller.YSize(), 9);
  EXPECT_FALSE(Scroller.ScrollBar(sbVertical).Visible);
  EXPECT_FALSE(Scroller.ScrollBar(sbHorizontal).Visible);
}

TEST(Scroller, BorderFollowsStyleCtl3DAndThemes) {
  struct TCase {
    TBorderStyle Border;
    bool Ctl3D;
    bool Themes;
    TControlFrame Frame;
  };
  // Themes come before Ctl3D: a single border is themed with either setting. Without themes Ctl3D
  // chooses between sunken and a plain line, and bsNone has no frame in any case.
  const TCase Cases[] = {
      {bsNone, true, true, cfNone},       {bsSingle, true, true, cfThemed},
      {bsSingle, false, true, cfThemed},  {bsSingle, true, false, cfSunken},
      {bsSingle, false, false, cfSingle}, {bsNone, false, false, cfNone},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Border) + std::to_string(Case.Ctl3D) +
                 std::to_string(Case.Themes));
    TMVScroller Scroller;
    THeadlessHost Host(Scroller, 100, 100);
    Scroller.SetBorderStyle(Case.Border);
    Scroller.SetCtl3D(Case.Ctl3D);
    Scroller.SetUseXPThemes(Case.Themes);
    EXPECT_EQ(Host.FrameShown(), Case.Frame);
    // The window keeps both scroll-bar styles whatever its border.
    EXPECT_EQ(Scroller.Params().Style & (WS_VSCROLL | WS_HSCROLL), WS_VSCROLL | WS_HSCROLL);
  }
}

TEST(Scroller, RightToLeftPutsTheVerticalBarOnTheLeftAndRecreationResetsPositions) {
  TMVScroller Scroller;
  THeadlessHost Host(Scroller, 100, 100);
  Scroller.UpdateScrollBars(500, 500, true, true);
  Scroller.ScrollToVPos(40);
  // The left-hand bar is a window style, so the change makes the window again, and the view goes
  // from 40 back to 0.
  Scroller.SetBiDiMode(mvbdRightToLeft);
  EXPECT_TRUE(Scroller.Params().ExStyle & WS_EX_LEFTSCROLLBAR);
  EXPECT_EQ(Scroller.VPos(), 0);
}

}  // namespace

namespace {

// A control made the active one takes the focus only when it can.
TEST(ScrollerActiveControl, OnlyAControlThatCanTakeTheFocusBecomesActive) {
  for (const bool Visible : {false, true}) {
    SCOPED_TRACE(Visible);
    TStripeScroller Scroller;
    THeadlessHost Host(Scroller, 100, 100);
    // An invisible control cannot take the focus, so the call below must leave it unfocused rather
    // than force it.
    Scroller.SetVisible(Visible);
    TMVScroller::MakeActiveControl(Scroller);
    EXPECT_EQ(Scroller.Focused(), Visible);
  }
}

}  // namespace
