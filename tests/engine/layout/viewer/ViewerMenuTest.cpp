// Menus of the viewer without a display: a right click asks OnContextPopup and shows the menu of
// the viewer or a parent, the menu key shows it at the client origin, and the smart-popup button
// sits at its corner of an item, inside the window, draws in its colours and opens its menu by a
// click or the shortcut.
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "platform/controls/HeadlessHost.h"
#include "platform/controls/Menu.h"

namespace {

using namespace mvx::viewertest;

struct ViewerMenuFixture : testing::Test {
  ViewerMenuFixture() {
    PrepareSheet(Sheet);
    View.SetStyle(&Sheet);
    View.SetBounds(0, 0, 300, 200);
    View.SetParent(&Form);
    Host = std::make_unique<THeadlessHost>(View, 300, 200);
    FormMenu.Items().Add("Copy").OnClick = [this](TMenuItem&) { ++Chosen; };
  }

  ~ViewerMenuFixture() override { View.SetParent(nullptr); }

  void RightClick(int32_t X, int32_t Y) {
    View.HostMouseDown(mbRightButton, mvx::ShiftRight, X, Y);
    View.HostMouseUp(mbRightButton, 0, X, Y);
  }

  TMVStyle Sheet;
  TCustomControl Form;  // the viewer's parent, as a form would be
  TPopupMenu FormMenu;
  TMarrowView View;
  std::unique_ptr<THeadlessHost> Host;
  int Chosen = 0;
};

TEST_F(ViewerMenuFixture, ARightClickShowsTheNearestMenuUnlessTheEventTakesIt) {
  struct Case {
    const char* Name;
    bool OwnMenu;      // the viewer has a menu of its own
    bool FormHasMenu;  // the parent has one
    bool AutoPopup;
    bool Handled;  // OnContextPopup says it handled the request
    bool Shown;
  };
  const Case Cases[] = {
      {"the form's menu", false, true, true, false, true},
      {"the viewer's own", true, true, true, false, true},
      {"handled by the event", true, true, true, true, false},
      {"no AutoPopup", false, true, false, false, false},
      {"no menu anywhere", false, false, true, false, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Host = std::make_unique<THeadlessHost>(View, 300, 200);
    TPopupMenu OwnMenu;
    View.SetPopupMenu(C.OwnMenu ? &OwnMenu : nullptr);
    Form.SetPopupMenu(C.FormHasMenu ? &FormMenu : nullptr);
    FormMenu.AutoPopup = OwnMenu.AutoPopup = C.AutoPopup;
    std::vector<TPoint> Asked;
    View.OnContextPopup = [&](TCustomControl&, TPoint At, bool& Handled) {
      Asked.push_back(At);
      Handled = C.Handled;
    };
    RightClick(40, 30);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].X, 40);
    EXPECT_EQ(Asked[0].Y, 30);
    ASSERT_EQ(Host->MenusShown().size(), C.Shown ? 1u : 0u);
    if (!C.Shown)
      continue;
    TPopupMenu* Expected = C.OwnMenu ? &OwnMenu : &FormMenu;
    EXPECT_EQ(Host->MenusShown()[0].Menu, Expected);
    EXPECT_EQ(Host->MenusShown()[0].At.X, 40);
    EXPECT_EQ(Host->MenusShown()[0].At.Y, 30);
    EXPECT_EQ(Expected->PopupComponent, &View);
  }
}

TEST_F(ViewerMenuFixture, TheMenuKeyShowsTheMenuAtTheClientOriginAndTheMouseRequestIsLeftToTheRelease) {
  Form.SetPopupMenu(&FormMenu);
  std::vector<TPoint> Asked;
  View.OnContextPopup = [&](TCustomControl&, TPoint At, bool&) { Asked.push_back(At); };
  View.HostContextMenu(TPoint{50, 60}, false);  // the platform's request at a press
  EXPECT_TRUE(Host->MenusShown().empty());
  View.HostContextMenu(TPoint{50, 60}, true);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].X, -1);
  ASSERT_EQ(Host->MenusShown().size(), 1u);
  EXPECT_EQ(Host->MenusShown()[0].At.X, 0);
  EXPECT_EQ(Host->MenusShown()[0].At.Y, 0);
}

TEST_F(ViewerMenuFixture, WithoutAStyleSheetARightClickShowsNoMenu) {
  Form.SetPopupMenu(&FormMenu);
  View.SetStyle(nullptr);
  RightClick(40, 30);
  EXPECT_TRUE(Host->MenusShown().empty());
}

// --- The smart-popup button ---

struct SmartPopupFixture : ViewerMenuFixture {
  SmartPopupFixture() {
    View.AddTextNoTag("short", 0, 0);  // item 0, at the left
    View.AddTextNoTag("word", 0, 0);   // item 1
    View.Format();
  }
  const TMVDrawLineInfo& DrawItemOf(int32_t ItemNo) {
    TMarrowViewMVData& Data = View.MVData();
    return *Data.DrawItems[Data.FindItemFirstDrawItem(ItemNo)];
  }
};

TEST_F(SmartPopupFixture, TheButtonSitsAtItsCornerOfTheItemInsideTheWindow) {
  const TMVDrawLineInfo& D = DrawItemOf(1);
  struct Case {
    TMVSmartPopupPosition Position;
    int32_t X, Y;
  };
  const int32_t S = TMVSmartPopupButton::Size;
  const Case Cases[] = {
      {mvsppTopLeft, D.Left - S, D.Top - S},
      {mvsppTopRight, D.Left + D.Width, D.Top - S},
      {mvsppBottomRight, D.Left + D.Width, D.Top + D.Height},
      {mvsppBottomLeft, D.Left - S, D.Top + D.Height},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Position);
    View.SmartPopupProperties().SetPosition(C.Position);
    View.MVData().ShowSmartPopup(View.MVData(), 1);
    const TRect R = View.MVData().SmartPopupRect();
    EXPECT_EQ(R.Left, C.X);
    EXPECT_EQ(R.Top, C.Y);
  }
  // An item at the right edge of the window: the button stays inside the client width.
  View.Clear();
  View.AddTextNoTag(std::string(300 / 7 - 2, 'x'), 0, 0);
  View.Format();
  View.SmartPopupProperties().SetPosition(mvsppBottomRight);
  View.MVData().ShowSmartPopup(View.MVData(), 0);
  ASSERT_TRUE(View.MVData().SmartPopupButton);
  EXPECT_LE(View.MVData().SmartPopupRect().Right, View.ClientWidth());
  // Cleared with the document.
  View.Clear();
  EXPECT_FALSE(View.MVData().SmartPopupButton);
}

TEST_F(SmartPopupFixture, AClickOrTheShortcutOpensTheMenuOrFiresTheEvent) {
  TPopupMenu Menu;
  View.SmartPopupProperties().SetMenu(&Menu);
  int Clicks = 0;
  View.OnSmartPopupClick = [&](TCustomMarrowView&, TMVSmartPopupButton& Button) {
    EXPECT_EQ(Button.ItemNo(), 1);
    ++Clicks;
  };
  View.MVData().ShowSmartPopup(View.MVData(), 1);
  const TRect R = View.MVData().SmartPopupRect();

  View.HostMouseDown(mbLeftButton, mvx::ShiftLeft, R.Left + 2, R.Top + 2);
  View.HostMouseUp(mbLeftButton, 0, R.Left + 2, R.Top + 2);
  ASSERT_EQ(Host->MenusShown().size(), 1u);
  EXPECT_EQ(Host->MenusShown()[0].Menu, &Menu);
  EXPECT_EQ(Host->MenusShown()[0].At.X, R.Left);  // under the button
  EXPECT_EQ(Host->MenusShown()[0].At.Y, R.Bottom);

  TKey Key = VK_DOWN;  // Ctrl+Shift+Down, the default shortcut
  View.KeyDown(Key, mvx::ShiftCtrl | mvx::ShiftShift);
  EXPECT_EQ(Host->MenusShown().size(), 2u);
  EXPECT_EQ(Key, 0);
  Key = VK_DOWN;  // Down alone scrolls as ever
  View.KeyDown(Key, 0);
  EXPECT_EQ(Host->MenusShown().size(), 2u);

  View.SmartPopupProperties().SetButtonType(mvsptShowDialog);
  Key = VK_DOWN;
  View.KeyDown(Key, mvx::ShiftCtrl | mvx::ShiftShift);
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Host->MenusShown().size(), 2u);

  View.MVData().HideSmartPopup();
  Key = VK_DOWN;
  View.KeyDown(Key, mvx::ShiftCtrl | mvx::ShiftShift);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(SmartPopupFixture, TheButtonIsDrawnInItsColoursAndLightsUpUnderThePointer) {
  TMVSmartPopupProperties& P = View.SmartPopupProperties();
  P.SetButtonType(mvsptSimple);
  P.SetColor(0x0000FF);       // red
  P.SetLineColor(0xFF0000);   // blue
  P.SetHoverColor(0x00FF00);  // green
  View.MVData().ShowSmartPopup(View.MVData(), 1);
  const TRect R = View.MVData().SmartPopupRect();
  Host->Update();
  EXPECT_EQ(Host->Image().pixelColor(R.Left + 5, R.Top + 5), QColor(255, 0, 0));
  EXPECT_EQ(Host->Image().pixelColor(R.Left, R.Top + 5), QColor(0, 0, 255));
  View.MouseMove(0, R.Left + 5, R.Top + 5);
  Host->Update();
  EXPECT_EQ(Host->Image().pixelColor(R.Left + 5, R.Top + 5), QColor(0, 255, 0));
  View.MouseMove(0, 1, 1);
  Host->Update();
  EXPECT_EQ(Host->Image().pixelColor(R.Left + 5, R.Top + 5), QColor(255, 0, 0));
}

}  // namespace
