// The viewer on a real widget (offscreen platform): the window shows the formatted document as
// painting it directly does, a resize lays it out again for the new width, the wheel and the
// keys scroll it, a click on a hyperlink fires OnJump and the cursor changes over it.
#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QMenu>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "ViewerTestSupport.h"
#include "engine/model/PictureItem.h"
#include "platform/controls/Menu.h"
#include "platform/controls/QtHost.h"
#include "platform/pictures/Bitmap.h"

namespace {

using namespace mvx::viewertest;

struct WidgetViewerFixture : testing::Test {
  WidgetViewerFixture() {
    PrepareSheet(Sheet);
    View.SetStyle(&Sheet);
    View.SetBounds(0, 0, 320, 200);
  }

  void Show() {
    Host = std::make_unique<TQtControlHost>(View);
    Host->Widget().show();
    Host->Widget().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Host->Widget()));
    View.Format();
    QApplication::processEvents();
  }

  QWidget& Viewport() const { return Host->Viewport(); }

  QImage Shown() const {
    QApplication::processEvents();
    const QPoint Origin = Viewport().mapTo(Host->Widget().window(), QPoint(0, 0));
    return Host->Widget()
        .screen()
        ->grabWindow(Host->Widget().window()->winId(), Origin.x(), Origin.y(), Viewport().width(),
                     Viewport().height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  QImage Expected() { return PaintDirectly(View, View.ClientWidth(), View.ClientHeight()); }

  void Wheel(int Delta) {
    const QPointF At(20, 20);
    QWheelEvent Event(At, Viewport().mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Viewport(), &Event);
  }

  // The client point in the middle of the first draw item of item ItemNo.
  QPoint PointOfItem(int32_t ItemNo) {
    TMarrowViewMVData& Data = View.MVData();
    const TMVDrawLineInfo& D = *Data.DrawItems[Data.FindItemFirstDrawItem(ItemNo)];
    return QPoint(D.Left + D.Width / 2 - Data.GetHScrollPos(), D.Top + D.Height / 2 - Data.GetVScrollPos());
  }

  TMVStyle Sheet;
  TMarrowView View;
  std::unique_ptr<TQtControlHost> Host;
};

TEST_F(WidgetViewerFixture, TheWindowShowsTheDocumentFormattedForItsWidth) {
  AddParagraphs(View, 40);
  Show();
  const TMarrowViewMVData& Data = View.MVData();
  ASSERT_GT(Data.DrawItems.Count(), 40);  // the paragraphs wrap
  for (int32_t I = 0; I < Data.DrawItems.Count(); ++I)
    ASSERT_LE(Data.DrawItems[I]->Left + Data.DrawItems[I]->Width, View.ClientWidth() - View.RightMargin());
  EXPECT_GT(Data.DocumentHeight, View.ClientHeight());
  EXPECT_EQ(View.YSize(), (Data.DocumentHeight + View.VSmallStep() - 1) / View.VSmallStep());
  const QImage Image = Shown();
  EXPECT_EQ(Image, Expected());
  int32_t Black = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      Black += (Image.pixel(X, Y) & 0xFFFFFF) == 0;
  EXPECT_GT(Black, 1000);  // the text is there
}

TEST_F(WidgetViewerFixture, AResizeLaysTheDocumentOutForTheNewWidth) {
  AddParagraphs(View, 10);
  Show();
  const int32_t NarrowHeight = View.MVData().DocumentHeight;
  Host->Widget().resize(640, 200);
  QApplication::processEvents();
  EXPECT_GT(View.ClientWidth(), 500);
  EXPECT_LT(View.MVData().DocumentHeight, NarrowHeight);  // fewer lines at the wider width
  EXPECT_EQ(Shown(), Expected());
}

TEST_F(WidgetViewerFixture, WheelAndKeysScrollTheDocument) {
  AddParagraphs(View, 60);
  Show();
  Wheel(-120);  // one notch down: WheelStep 2 units
  EXPECT_EQ(View.VPos(), 2);
  Wheel(120);
  EXPECT_EQ(View.VPos(), 0);
  QTest::keyClick(&Viewport(), Qt::Key_Down);
  EXPECT_EQ(View.VPos(), 1);
  QTest::keyClick(&Viewport(), Qt::Key_PageDown);
  EXPECT_EQ(View.VPos(), 1 + View.ClientHeight() / View.VSmallStep());
  QTest::keyClick(&Viewport(), Qt::Key_End);
  EXPECT_EQ(View.VPos(), View.GetVScrollMax());
  EXPECT_EQ(View.MVData().GetVScrollPos(), View.VPos() * View.VSmallStep());
  EXPECT_EQ(Shown(), Expected());  // the end of the document, as painting it there gives
  QTest::keyClick(&Viewport(), Qt::Key_Home);
  EXPECT_EQ(View.VPos(), 0);

  // Scroll-bar commands: line, page, thumb, bottom and top.
  const int32_t Page = View.ClientHeight() / View.VSmallStep();
  const std::pair<uint16_t, int32_t> Commands[] = {
      {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 1 + Page}, {SB_LINEUP, Page}, {SB_PAGEUP, 0},
      {SB_BOTTOM, View.GetVScrollMax()}, {SB_TOP, 0},
  };
  for (const auto& [Code, Pos] : Commands) {
    View.HostScroll(sbVertical, Code, 0);
    EXPECT_EQ(View.VPos(), Pos) << Code;
  }
  View.HostScroll(sbVertical, SB_THUMBPOSITION, 17);
  EXPECT_EQ(View.VPos(), 17);
  EXPECT_EQ(Shown(), Expected());
}

TEST_F(WidgetViewerFixture, AClickOnAHyperlinkFiresOnJumpWithItsIdAndTheCursorShowsIt) {
  View.SetFirstJumpNo(100);
  View.AddTextNoTag("Plain text first ", 0, 0);
  View.AddTextNoTag("first link", JumpStyle, -1);
  View.AddTextNoTag("and then ", 0, 0);
  View.AddTextNoTag("second link", JumpStyle, -1);
  Show();
  std::vector<int32_t> Jumps;
  View.OnJump = [&](TCustomMarrowView&, int32_t Id) { Jumps.push_back(Id); };

  const QPoint Plain = PointOfItem(0);
  QTest::mouseMove(&Viewport(), Plain);
  QApplication::processEvents();
  EXPECT_EQ(Viewport().cursor().shape(), Qt::ArrowCursor);

  const QPoint Link = PointOfItem(3);
  QTest::mouseMove(&Viewport(), Link);
  QApplication::processEvents();
  EXPECT_EQ(Viewport().cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(&Viewport(), Qt::LeftButton, Qt::NoModifier, Link);
  EXPECT_EQ(Jumps, std::vector<int32_t>{101});

  QTest::mouseMove(&Viewport(), Plain);
  QApplication::processEvents();
  EXPECT_EQ(Viewport().cursor().shape(), Qt::ArrowCursor);
  QTest::mouseClick(&Viewport(), Qt::LeftButton, Qt::NoModifier, Plain);
  EXPECT_EQ(Jumps.size(), 1u);  // plain text jumps nowhere
}

// A right click shows the viewer's menu as a real menu under the pointer; the chosen item's
// handler runs.
TEST_F(WidgetViewerFixture, ARightClickShowsTheMenuAndRunsTheChosenItem) {
  AddParagraphs(View, 3);
  Show();
  TPopupMenu Menu;
  std::vector<std::string> Ran;
  Menu.Items().Add("Disabled").Enabled = false;
  Menu.Items().Add("Copy").OnClick = [&](TMenuItem& Item) { Ran.push_back(Item.Caption); };
  Menu.Items().Add("Select all").OnClick = [&](TMenuItem& Item) { Ran.push_back(Item.Caption); };
  View.SetPopupMenu(&Menu);
  QPoint MenuAt;
  QStringList Shown;
  QTimer::singleShot(50, [&] {
    auto* Popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(Popup, nullptr);
    MenuAt = Popup->pos();
    for (QAction* A : Popup->actions())
      Shown << A->text();
    QTest::keyClick(Popup, Qt::Key_Down);  // the disabled item is passed over
    QTest::keyClick(Popup, Qt::Key_Return);
  });
  const QPoint At(60, 40);
  QTest::mouseClick(&Viewport(), Qt::RightButton, Qt::NoModifier, At);
  EXPECT_EQ(Shown, QStringList({"Disabled", "Copy", "Select all"}));
  EXPECT_EQ(MenuAt, Viewport().mapToGlobal(At));
  EXPECT_EQ(Ran, std::vector<std::string>{"Copy"});
  EXPECT_EQ(Menu.PopupComponent, &View);
}

// An animated picture plays in the window through the control's own timer: the window shows the
// frames one after the other where the picture lies.
TEST_F(WidgetViewerFixture, AnAnimatedPicturePlaysInTheWindow) {
  const TColor Frames[] = {0x0000FF, 0x00FF00, 0xFF0000};  // red, green, blue tiles of 12 pixels
  auto Strip = std::make_unique<TBitmap>(36, 12, pf24bit);
  for (int32_t X = 0; X < 36; ++X)
    for (int32_t Y = 0; Y < 12; ++Y)
      Strip->SetPixel(X, Y, Frames[X / 12]);
  auto Item = std::make_unique<TMVGraphicItemInfo>(&View.MVData(), std::move(Strip), mvvaBaseline);
  Item->ImageWidth = Item->ImageHeight = 12;
  Item->AnimationInterval = 5;  // 50 ms
  TMVGraphicItemInfo& Picture = *Item;
  View.AddTextNoTag("A picture: ", 0, 0);
  View.AddItem("", std::move(Item));
  View.SetAnimationMode(mvaniOnFormat);
  Show();
  const QPoint Middle = PointOfItem(1);
  auto ShownIs = [&](TColor C) {
    return Shown().pixelColor(Middle) == QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
  };
  ASSERT_NE(Picture.Animator, nullptr);
  for (int Round = 0; Round < 2; ++Round)
    for (const TColor C : Frames)
      EXPECT_TRUE(QTest::qWaitFor([&] { return ShownIs(C); }, 2000)) << std::hex << C;
  // Stopped, the frame shown stays.
  View.StopAnimation();
  QApplication::processEvents();
  const QColor Still = Shown().pixelColor(Middle);
  QTest::qWait(200);
  EXPECT_EQ(Shown().pixelColor(Middle), Still);
}

// The smart-popup button is drawn over the document at its item and opens its menu under it.
TEST_F(WidgetViewerFixture, TheSmartPopupButtonShowsAndOpensItsMenuUnderIt) {
  View.AddTextNoTag("A word with a button", 0, 0);
  Show();
  TMVSmartPopupProperties& P = View.SmartPopupProperties();
  P.SetColor(0x0000FF);  // red
  TPopupMenu Menu;
  std::vector<std::string> Ran;
  Menu.Items().Add("Undo the change").OnClick = [&](TMenuItem& Item) { Ran.push_back(Item.Caption); };
  P.SetMenu(&Menu);
  View.MVData().ShowSmartPopup(View.MVData(), 0);
  const TRect R = View.MVData().SmartPopupRect();
  EXPECT_EQ(Shown().pixelColor(R.Left + 3, R.Top + 3), QColor(255, 0, 0));
  QPoint MenuAt;
  QTimer::singleShot(50, [&] {
    auto* Popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(Popup, nullptr);
    MenuAt = Popup->pos();
    QTest::keyClick(Popup, Qt::Key_Down);
    QTest::keyClick(Popup, Qt::Key_Return);
  });
  QTest::mouseClick(&Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(R.Left + 3, R.Top + 3));
  EXPECT_EQ(MenuAt, Viewport().mapToGlobal(QPoint(R.Left, R.Bottom)));
  EXPECT_EQ(Ran, std::vector<std::string>{"Undo the change"});
}

}  // namespace
