// The view's palette on palette-based screens, and a change of the platform's visual style:
// the border is looked up again and the window repainted.
#include <memory>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include "StripeScroller.h"
#include "platform/controls/HeadlessHost.h"
#include "platform/controls/QtHost.h"

namespace {

using mvx::test::TStripeScroller;

// Both conditions are needed: the third case has the right screen but no palette mode, the last
// has the mode but not the screen.
TEST(ScrollerPalette, KeptOnlyOnAPaletteBasedScreenWithAPaletteMode) {
  struct Case {
    bool PaletteBased;
    TMVPaletteAction Mode;
    bool Kept;
  };
  const Case Cases[] = {
      {true, mvpaCreateCopies, true},
      {true, mvpaAssignPalette, true},
      {true, mvpaDoNothing, false},
      {false, mvpaCreateCopies, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.PaletteBased << " " << C.Mode);
    TStripeScroller Scroller;
    THeadlessHost Host(Scroller, 100, 100);
    Host.SetPaletteBased(C.PaletteBased);
    // Sets a different mode first, so that the next call is a real change, made after the screen
    // kind is known, even if the wanted mode was already in force.
    Scroller.SetDoInPaletteMode(C.Mode == mvpaDoNothing ? mvpaAssignPalette : mvpaDoNothing);
    Scroller.SetDoInPaletteMode(C.Mode);
    EXPECT_EQ(Scroller.LogPalette() != nullptr, C.Kept);
    EXPECT_EQ(Scroller.Palette() != 0, C.Kept);
  }
}

TEST(ScrollerPalette, TheDefaultPaletteIsTheColourCubeRedFastest) {
  class TPaletteScroller : public TStripeScroller {
  public:
    using TStripeScroller::GetDefaultLogPalette;
  };
  TPaletteScroller Scroller;
  const auto Palette = Scroller.GetDefaultLogPalette();
  EXPECT_EQ(Palette->Version, 0x300);
  ASSERT_EQ(Palette->Entries.size(), 216u);
  // Six levels a channel, 51 apart, give 6 x 6 x 6 = 216 entries, found at R + 6 x G + 36 x B.
  // Index 5 is full red (5 x 51 = 255), index 6 starts red again with green one level up, and 215
  // = 5 + 30 + 180 is white.
  const struct {
    size_t Index;
    TMVPaletteEntry Entry;
  } Cases[] = {{0, {0, 0, 0, 0}},     {1, {51, 0, 0, 0}},     {5, {255, 0, 0, 0}},
               {6, {0, 51, 0, 0}},    {36, {0, 0, 51, 0}},    {215, {255, 255, 255, 0}}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Index);
    EXPECT_EQ(Palette->Entries[C.Index], C.Entry);
  }
}

// Counts how often the visual style's data is opened.
class TThemedScroller : public TStripeScroller {
public:
  int Opened = 0;

protected:
  // Counts and then goes on to the inherited opening, so the scroller still gets its theme data.
  void CreateThemeData() override {
    ++Opened;
    TStripeScroller::CreateThemeData();
  }
};

TEST(ScrollerTheme, AChangedVisualStyleOpensItsDataAgainAndRepaints) {
  TThemedScroller Scroller;
  Scroller.SetBorderStyle(bsSingle);
  THeadlessHost Host(Scroller, 100, 80);
  // Brings the window up to date, so that the invalid area found below comes from the theme change
  // alone.
  Host.Update();
  // Compared as a difference, because the data may already have been opened while the window was
  // made.
  const int Before = Scroller.Opened;
  Scroller.HostThemeChanged();
  EXPECT_EQ(Scroller.Opened, Before + 1);
  EXPECT_EQ(Host.FrameShown(), cfThemed);
  EXPECT_EQ(Host.InvalidRect().Right, Scroller.ClientWidth());
  EXPECT_EQ(Host.InvalidRect().Bottom, Scroller.ClientHeight());

  // Qt's style-change event on the real widget does the same.
  TThemedScroller Shown;
  TQtControlHost QtHost(Shown);
  const int QtBefore = Shown.Opened;
  QEvent Changed(QEvent::StyleChange);
  QApplication::sendEvent(&QtHost.Widget(), &Changed);
  EXPECT_EQ(Shown.Opened, QtBefore + 1);
}

}  // namespace
