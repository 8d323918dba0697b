// How the main window presents itself: the interface language's captions, hints and menus and
// its character set, each skin's tool-bar colour on the screen, and the four panels opened and
// closed by their arrows and by dragging their splitters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/PanelWidgets.h"
#include "app/ui/Skins.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

using mvx::app::TLanguageTables;

// Picks a language as a user would. The name must match a list entry exactly, since findText gives
// -1 otherwise and the box is left with no selection. The close-up handler is called directly
// because no list drops down here.
void ChooseLanguage(TWindow& W, const char* Name) {
  QComboBox* Box = W->LanguageComboBox;
  Box->setCurrentIndex(Box->findText(QString::fromUtf8(Name)));
  W->LanguageComboBoxCloseUp();
}

// What the user reads: menu titles, a menu item, tool tips, a tab.
struct TShownTexts {
  // Expected fills these by position, so a field added or moved here must be added or moved in its
  // initialiser too.
  std::string FileMenu, OpenItem, ExitItem, OpenHint, SaveHint, InsertTab, TableMenu, Orientation;
  // Compares field by field, so one EXPECT_EQ covers the menu, hint, tab and combo box texts
  // together.
  bool operator==(const TShownTexts&) const = default;
};

// Reads the texts from the live widgets and actions, not from the language tables, so that
// comparing with Expected tests what the window really shows. The results of Find are used at
// once, so the object names must exist in the window.
TShownTexts Shown(TWindow& W) {
  TShownTexts T;
  T.FileMenu = W.Find<QMenu>("File1")->title().toStdString();
  T.OpenItem = W.Find<QAction>("Open1")->text().toStdString();
  T.ExitItem = W.Find<QAction>("Exit1")->text().toStdString();
  T.OpenHint = W->btnOpen->toolTip().toStdString();
  T.SaveHint = W->btnSave->toolTip().toStdString();
  T.InsertTab = W->PgControl->tabText(1).toStdString();
  T.TableMenu = W.Find<QMenu>("able1")->title().toStdString();
  T.Orientation = W->cbOrientation->itemText(1).toStdString();
  return T;
}

// Builds the same texts straight from the language tables. The tables are one shared instance, so
// the language in use is noted first and selected again at the end; otherwise the call would leave
// the tables in another language than the window's.
TShownTexts Expected(const char* Language) {
  TLanguageTables& L = TLanguageTables::Instance();
  const std::string Current = L.Current();
  L.Select(Language);
  auto S = [&L](int N) { return L.S(N).toStdString(); };
  // A hint may hold a short and a long part split by '|', and the tool tip is the part before it:
  // "Open|Opens a file" gives "Open". A hint without '|' is taken whole.
  auto Tip = [&L](int N) { return L.H(N).section('|', 0, 0).toStdString(); };
  // In the order of the fields of TShownTexts. The last text loses its '&', as the orientation box
  // lists it without a shortcut mark.
  TShownTexts T{S(1),    S(20), S(10), Tip(21),
                Tip(23), S(6),  S(7),  QString::fromStdString(S(606)).remove('&').toStdString()};
  // T holds copies by now, so switching the tables back does not change it.
  L.Select(Current);
  return T;
}

TEST(Presentation, GermanCaptionsHintsAndMenusThenEnglishAgain) {
  // Declared before the window so that it is destroyed after it; the other tests here keep the
  // same order.
  TWindowHome Home;
  TWindow W;
  // Kept to the end of the test, where going back to English must give exactly these texts again.
  const TShownTexts English = Shown(W);
  EXPECT_EQ(English, Expected("English (US)"));
  // Fixed texts, so that the comparison above cannot pass merely because the window and the tables
  // are wrong in the same way.
  EXPECT_EQ(English.FileMenu, "&File");
  EXPECT_EQ(English.OpenItem, "&Open...");
  ChooseLanguage(W, "German");
  const TShownTexts German = Shown(W);
  EXPECT_EQ(German, Expected("German"));
  // Without these two checks, tables that answered "German" with the English texts would still
  // pass.
  EXPECT_NE(German.FileMenu, English.FileMenu);
  EXPECT_NE(German.OpenHint, English.OpenHint);
  EXPECT_EQ(W->FFontCharset, 0);
  // The menu items and buttons of the action pack's commands take its captions.
  const std::string GermanUndo = W.Actions->mvActionUndo1->text().toStdString();
  EXPECT_EQ(W.Find<QAction>("Undo1")->text().toStdString(), GermanUndo);
  EXPECT_EQ(W.Find<QToolButton>("btnUndo")->text().toStdString(), GermanUndo);
  // The file bar's text buttons read as their menu items, in either language.
  const std::pair<const char*, const char*> FileButtons[] = {
      {"btnNew", "New1"}, {"btnOpen", "Open1"}, {"btnSave", "Save1"}, {"btnSaveAs", "SaveAs1"}};
  // Reads both captions afresh on every call, so the same check serves after each change of
  // language.
  auto ExpectFileButtonsAsMenu = [&] {
    for (const auto& [Button, Item] : FileButtons)
      EXPECT_EQ(W.Find<QToolButton>(Button)->text().toStdString(),
                W.Find<QAction>(Item)->text().toStdString())
          << Button;
  };
  ExpectFileButtonsAsMenu();
  ChooseLanguage(W, "English (US)");
  EXPECT_EQ(Shown(W), English);
  ExpectFileButtonsAsMenu();
  EXPECT_EQ(W.Find<QAction>("Undo1")->text().toStdString(), "&Undo");
  // The English caption is "&Undo", so this shows that the German one read earlier was a different
  // text.
  EXPECT_NE(GermanUndo, "&Undo");
}

TEST(Presentation, FileAndEditBarsShowEveryButtonInAnyLanguage) {
  // Side by side while both fit, else the edit bar goes below: no button is left out.
  struct TCase {
    const char* Language;
    // Window width in pixels; German is tried at 1500 and 900, so between those two cases the
    // width alone breaks the row.
    int Width;
    bool OneRow;
  };
  const TCase Cases[] = {{"English (US)", 1300, true},
                         {"German", 1500, true},
                         {"German", 900, false},
                         {"English (US)", 700, false}};
  TWindowHome Home;
  TWindow W;
  // The cases share one window and run from the layout the case before left, so the bars must also
  // be able to part after standing side by side.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Language) + " " + std::to_string(C.Width));
    ChooseLanguage(W, C.Language);
    W->resize(C.Width, 700);
    // Lets the resize and the new captions reach the layout before any position is read.
    QApplication::processEvents();
    auto* FileBar = W.Find<QToolBar>("dxBarManager1Bar1");
    auto* EditBar = W.Find<QToolBar>("dxBarManager1Bar2");
    // Equal tops mean one row; the edit bar placed below has a larger y.
    EXPECT_EQ(FileBar->y() == EditBar->y(), C.OneRow);
    // A tool bar hides the buttons it has no room for, so isVisible finds any left out. The "btn"
    // prefix skips Qt's own extension button, which is rightly hidden while everything fits.
    for (QToolBar* Bar : {FileBar, EditBar})
      for (QToolButton* Button : Bar->findChildren<QToolButton*>())
        if (Button->objectName().startsWith("btn"))
          EXPECT_TRUE(Button->isVisible()) << Button->objectName().toStdString();
  }
}

TEST(Presentation, PdfInfoLabelsStandBesideTheirBoxes) {
  struct TCase {
    const char* Label;
    const char* Box;
    // Number of the label's text in the language tables.
    int Message;
  };
  const TCase Cases[] = {
      {"cxLabel3", "Title", 667}, {"cxLabel4", "Subject", 668}, {"cxLabel5", "KeyWords", 669}};
  TWindowHome Home;
  TWindow W;
  // The options panel starts collapsed and the labels sit on one of its tabs. Both the panel and
  // the tab must be open, since isVisible is false while any parent is hidden.
  W->Image2Click();
  W->OptionsPages->setCurrentWidget(W.Find<QWidget>("TabUserInfo"));
  QApplication::processEvents();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Label);
    auto* Label = W.Find<QLabel>(C.Label);
    auto* Box = W.Find<QWidget>(C.Box);
    EXPECT_TRUE(Label->isVisible());
    // The geometry checks below need this: geometry() is relative to the parent, so the two
    // rectangles compare only if the parent is the same.
    EXPECT_EQ(Label->parentWidget(), Box->parentWidget());
    // On the same line means the centres are less than half the box's height apart: under 12
    // pixels for a box 24 high.
    EXPECT_LT(std::abs(Label->geometry().center().y() - Box->geometry().center().y()),
              Box->height() / 2);
    EXPECT_LT(Label->geometry().right(), Box->geometry().left());
    EXPECT_EQ(Label->text(), TLanguageTables::Instance().S(C.Message));
  }
}

TEST(Presentation, NoButtonShowsItsInternalName) {
  // "btnSplitTable" must read "Split Table", not "SplitTable".
  TWindowHome Home;
  TWindow W;
  for (QToolButton* Button : W->findChildren<QToolButton*>()) {
    const QString Name = Button->objectName();
    // Drops "btn", so "btnSplitTable" gives "SplitTable", where the small "t" before the capital
    // "T" marks joined words. "btnOpen" gives "Open", which is a proper caption and is not
    // checked.
    const QString Words = Name.mid(3);
    if (Name.startsWith("btn") && Words.contains(QRegularExpression("[a-z][A-Z]")))
      EXPECT_NE(Button->text(), Words) << Name.toStdString();
  }
}

TEST(Presentation, EachLanguageSetsItsCharacterSet) {
  const std::pair<const char*, int> Cases[] = {
      {"Polish", 238}, {"Czech", 238}, {"Turkish", 162}, {"Lithuanian", 186}, {"English (US)", 0}};
  TWindowHome Home;
  TWindow W;
  // One window goes through the whole list; English comes last to show that the value returns to 0
  // after 186.
  for (const auto& [Language, Charset] : Cases) {
    SCOPED_TRACE(Language);
    ChooseLanguage(W, Language);
    EXPECT_EQ(W->FFontCharset, Charset);
  }
}

TEST(Presentation, EachSkinPaintsTheToolBarsInItsColour) {
  TWindowHome Home;
  TWindow W;
  EXPECT_EQ(W->bsSkinComboBox1->currentIndex(), 8) << "the first run's skin";
  W->Image4Click();  // the ribbon open, for its format bar
  // The box starts at 8 and the loop at 0, so every step is a real change of index, and a combo
  // box signals only a change.
  for (int Index = 0; Index < int(mvx::app::SkinList().size()); ++Index) {
    const mvx::app::TSkinInfo& Skin = mvx::app::SkinList()[size_t(Index)];
    SCOPED_TRACE(Skin.Name);
    W->bsSkinComboBox1->setCurrentIndex(Index);
    QApplication::processEvents();
    EXPECT_EQ(W->FBarColor, Skin.BarColor);
    for (const char* Name : {"dxBarManager1Bar1", "dxBarManager1Bar2"}) {
      auto* Bar = W.Find<QToolBar>(Name);
      ASSERT_NE(Bar, nullptr);
      // Grabbing paints the bar, so the check is on the colour drawn, not just on the stored
      // FBarColor.
      const QImage Picture = Bar->grab().toImage();
      // The bar's empty end, past its buttons.
      const QColor Pixel = Picture.pixelColor(Picture.width() - 3, Picture.height() / 2);
      EXPECT_EQ(Pixel.rgb(), Skin.BarColor.rgb()) << Name;
    }
    // The button that offers the buttons beyond a bar's end stands out from the bar.
    W->resize(600, 700);
    // At 600 pixels the third bar is too long for the window, which makes Qt show its extension
    // button, looked up by the name Qt gives it.
    QApplication::processEvents();
    auto* Extension =
        W.Find<QToolBar>("dxBarManager1Bar3")->findChild<QToolButton*>("qt_toolbar_ext_button");
    ASSERT_NE(Extension, nullptr);
    ASSERT_TRUE(Extension->isVisible());
    const QImage More = Extension->grab().toImage();
    int Standing = 0;
    // Counts the pixels whose lightness, from 0 to 255, is more than 60 away from the bar's: for a
    // bar at 200, a pixel at 139 counts and one at 140 does not. At least five are needed.
    for (int Y = 0; Y < More.height(); ++Y)
      for (int X = 0; X < More.width(); ++X)
        Standing += std::abs(More.pixelColor(X, Y).lightness() - Skin.BarColor.lightness()) > 60;
    EXPECT_GT(Standing, 4);
    // Wide again before the next skin, whose bars are sampled at their empty end.
    W->resize(1000, 700);
    // The panels' arrows stand out from the panel they are drawn on.
    for (const char* Name : {"Image1", "Image2", "Image3", "Image4"}) {
      auto* Arrow = W.Find<QLabel>(Name);
      const QImage Picture = Arrow->pixmap().toImage();
      // The middle of the picture must lie on the arrow itself, as this pixel stands for its ink.
      const QColor Ink = Picture.pixelColor(Picture.width() / 2, Picture.height() / 2);
      const QColor Ground = Arrow->parentWidget()->palette().color(QPalette::Window);
      EXPECT_GT(std::abs(Ink.lightness() - Ground.lightness()), 60) << Name;
    }
  }
}

// A panel's state: its size across the editor and its arrow's picture and hint.
struct TPanelState {
  int Size;
  std::string Arrow, Hint;
  bool operator==(const TPanelState&) const = default;
};

// Lets GoogleTest print a mismatch in readable form, such as: 14 down "Show Properties Panel".
std::ostream& operator<<(std::ostream& Out, const TPanelState& S) {
  return Out << S.Size << " " << S.Arrow << " \"" << S.Hint << "\"";
}

// Width chooses the side measured: true for the panels at the window's sides, false for those that
// open up or down. Waiting events are handled first, so that the size read is the settled one.
TPanelState State(QWidget* Panel, QLabel* Arrow, bool Width) {
  QApplication::processEvents();
  return {Width ? Panel->width() : Panel->height(),
          Arrow->property("Arrow").toString().toStdString(), Arrow->toolTip().toStdString()};
}

// Sends a real click to the label, so the arrow's own mouse handling is tested and not just the
// handler behind it.
void ClickArrow(QLabel* Arrow) {
  QTest::mouseClick(Arrow, Qt::LeftButton);
  QApplication::processEvents();
}

TEST(Presentation, ArrowsOpenAndCloseThePanels) {
  TWindowHome Home;
  TWindow W;
  // The open sizes expected below hold for this window size; a low window gives the options panel
  // another height.
  W->resize(800, 600);
  QApplication::processEvents();
  struct TStep {
    const char* Name;
    // Run before the state is read; an empty one checks the panel as the earlier steps left it.
    std::function<void(TWindow&)> Act;
    QWidget* mvx::app::TForm1::*Panel;
    QLabel* mvx::app::TForm1::*Arrow;
    bool Width;
    TPanelState After;
  };
  using F = mvx::app::TForm1;
  // Makes a step's action from an arrow's member pointer. Only the pointer is captured, and the
  // window is handed in when the step runs.
  auto Click = [](QLabel* F::*Arrow) { return [Arrow](TWindow& W) { ClickArrow((*W).*Arrow); }; };
  auto Tab = [](const char* Name) {
    return [Name](TWindow& W) { W->PgControl->setCurrentWidget(W.Find(Name)); };
  };
  // The steps build on each other in one window, so their order matters. The properties panel's
  // height depends on the tab and on how it was reached: 162 when the Layout tab is chosen while
  // the panel is open, 159 when the panel is opened on that tab. A closed panel keeps a strip of
  // 14 pixels for its arrow.
  const TStep Steps[] = {
      {"properties collapsed at start",
       [](TWindow&) {},
       &F::bsSkinPanel3,
       &F::Image4,
       false,
       {14, "down", "Show Properties Panel"}},
      {"properties opened",
       Click(&F::Image4),
       &F::bsSkinPanel3,
       &F::Image4,
       false,
       {142, "up", "Hide Properties Panel"}},
      {"the Layout tab",
       Tab("TabLayout"),
       &F::bsSkinPanel3,
       &F::Image4,
       false,
       {162, "up", "Hide Properties Panel"}},
      {"properties closed",
       Click(&F::Image4),
       &F::bsSkinPanel3,
       &F::Image4,
       false,
       {14, "down", "Show Properties Panel"}},
      {"opened on the Layout tab",
       Click(&F::Image4),
       &F::bsSkinPanel3,
       &F::Image4,
       false,
       {159, "up", "Hide Properties Panel"}},
      {"another tab",
       Tab("TabHome"),
       &F::bsSkinPanel3,
       &F::Image4,
       false,
       {142, "up", "Hide Properties Panel"}},
      {"utilities collapsed at start",
       [](TWindow&) {},
       &F::bsSkinPanel1,
       &F::Image1,
       true,
       {14, "left", "Show Utilities Panel"}},
      {"utilities opened",
       Click(&F::Image1),
       &F::bsSkinPanel1,
       &F::Image1,
       true,
       {227, "right", "Hide Utilities Panel"}},
      {"utilities closed",
       Click(&F::Image1),
       &F::bsSkinPanel1,
       &F::Image1,
       true,
       {14, "left", "Show Utilities Panel"}},
      {"options collapsed at start",
       [](TWindow&) {},
       &F::bsSkinPanel5,
       &F::Image2,
       false,
       {14, "up", "Show Options Panel"}},
      {"options opened",
       Click(&F::Image2),
       &F::bsSkinPanel5,
       &F::Image2,
       false,
       {230, "down", "Hide Options Panel"}},
      {"options closed",
       Click(&F::Image2),
       &F::bsSkinPanel5,
       &F::Image2,
       false,
       {14, "up", "Show Options Panel"}},
      {"image manager collapsed at start",
       [](TWindow&) {},
       &F::bsSkinPanel4,
       &F::Image3,
       true,
       {14, "right", "Show Image Manager"}},
      {"image manager opened",
       Click(&F::Image3),
       &F::bsSkinPanel4,
       &F::Image3,
       true,
       {315, "left", "Hide Image Manager"}},
      {"image manager closed",
       Click(&F::Image3),
       &F::bsSkinPanel4,
       &F::Image3,
       true,
       {14, "right", "Show Image Manager"}},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.Act(W);
    EXPECT_EQ(State((*W).*Step.Panel, (*W).*Step.Arrow, Step.Width), Step.After);
  }
  EXPECT_FALSE(W->bsSkinPanel8->isVisible()) << "a closed image manager hides its content";
}

TEST(Presentation, OptionsPanelOfALowWindowTakesHalfItsHeight) {
  TWindowHome Home;
  TWindow W;
  W->resize(780, 480);
  QApplication::processEvents();
  ClickArrow(W->Image2);
  // Compared with the height the window really has, as a minimum size could keep it from becoming
  // 480.
  EXPECT_EQ(W->bsSkinPanel5->height(), W->height() / 2);
}

// Drags the splitter by Delta with the mouse as the user does.
void Drag(QWidget* Splitter, QPoint Delta) {
  // The middle of the splitter in its own coordinates; Delta is added to it for the move and the
  // release.
  const QPoint Start(Splitter->width() / 2, Splitter->height() / 2);
  QTest::mousePress(Splitter, Qt::LeftButton, {}, Start);
  // Built by hand so that the move reports the left button as held down, with no button as its
  // cause, as in a real drag. The local and the global position name the same point.
  QMouseEvent Move(QEvent::MouseMove, QPointF(Start + Delta),
                   Splitter->mapToGlobal(QPointF(Start + Delta)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(Splitter, &Move);
  // Released where the move ended, so the release adds no further distance.
  QTest::mouseRelease(Splitter, Qt::LeftButton, {}, Start + Delta);
  QApplication::processEvents();
}

TEST(Presentation, SplitterDragsResizeThePanelsAndSetTheirArrows) {
  TWindowHome Home;
  TWindow W;
  W->resize(800, 600);
  QApplication::processEvents();
  using F = mvx::app::TForm1;
  struct TDrag {
    const char* Name;
    mvx::app::TPanelSplitter* F::*Splitter;
    // In pixels; negative values go left or up.
    QPoint Delta;
    QWidget* F::*Panel;
    QLabel* F::*Arrow;
    bool Width;
    TPanelState After;
  };
  // Sizes start from the closed strip of 14 pixels and grow by the drag: 14 + 100 = 114, 14 + 150
  // = 164, 14 + 80 = 94. The second drag of each pair goes further back than the panel is wide or
  // high, such as 300 against 114, and must stop at 14 with the arrow and hint of a closed panel.
  const TDrag Drags[] = {
      {"utilities widened",
       &F::Splitter1,
       {-100, 0},
       &F::bsSkinPanel1,
       &F::Image1,
       true,
       {114, "right", "Hide Utilities Panel"}},
      {"utilities narrowed to nothing",
       &F::Splitter1,
       {300, 0},
       &F::bsSkinPanel1,
       &F::Image1,
       true,
       {14, "left", "Show Utilities Panel"}},
      {"image manager widened",
       &F::Splitter2,
       {150, 0},
       &F::bsSkinPanel4,
       &F::Image3,
       true,
       {164, "left", "Hide Image Manager"}},
      {"image manager narrowed to nothing",
       &F::Splitter2,
       {-400, 0},
       &F::bsSkinPanel4,
       &F::Image3,
       true,
       {14, "right", "Show Image Manager"}},
      {"options raised",
       &F::Splitter3,
       {0, -80},
       &F::bsSkinPanel5,
       &F::Image2,
       false,
       {94, "down", "Hide Options Panel"}},
      {"options lowered to nothing",
       &F::Splitter3,
       {0, 300},
       &F::bsSkinPanel5,
       &F::Image2,
       false,
       {14, "up", "Show Options Panel"}},
  };
  // Each closing drag needs the size left by the opening drag before it, so the pairs must stay in
  // order.
  for (const TDrag& D : Drags) {
    SCOPED_TRACE(D.Name);
    Drag((*W).*D.Splitter, D.Delta);
    EXPECT_EQ(State((*W).*D.Panel, (*W).*D.Arrow, D.Width), D.After);
  }
  // Closing the image manager by its splitter must hide its content just as closing it by the
  // arrow does.
  EXPECT_FALSE(W->bsSkinPanel8->isVisible());
}

}  // namespace
}  // namespace mvx::test
