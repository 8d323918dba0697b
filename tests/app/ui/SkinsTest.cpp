// The skins: each paints the tool bars in its own colour, and an index outside the list leaves
// the skin in place.
#include "app/ui/Skins.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPalette>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace mvx::app {
namespace {

// Restores the application's palette and style sheet after each test.
class SkinsTest : public ::testing::Test {
protected:
  void SetUp() override {
    FPalette = QApplication::palette();
    FStyleSheet = qApp->styleSheet();
  }
  void TearDown() override {
    qApp->setStyleSheet(FStyleSheet);
    QApplication::setPalette(FPalette);
  }

  // The colour of a tool bar in a main window, grabbed after painting, away from its items.
  static QColor PaintedBarColour() {
    QMainWindow Window;
    QToolBar* Bar = Window.addToolBar("Bar");
    Bar->addAction("B");
    Window.resize(300, 120);
    Window.show();
    QImage Image = Bar->grab().toImage();
    return Image.pixelColor(Image.width() - 10, Image.height() / 2);
  }

private:
  QPalette FPalette;
  QString FStyleSheet;
};

TEST_F(SkinsTest, TableOfNamesFilesAndColours) {
  const auto& List = SkinList();
  EXPECT_STREQ(List[0].Name, "Ampix");
  EXPECT_STREQ(List[0].File, "Ampix2.skn");
  EXPECT_STREQ(List[8].Name, "Progressive");
  EXPECT_EQ(List[8].BarColor, QColor(230, 230, 230));
  EXPECT_STREQ(List[12].File, "nextgen_green.skn");
  std::set<std::string> Names;
  for (const TSkinInfo& Skin : List)
    Names.insert(Skin.Name);
  EXPECT_EQ(Names.size(), List.size());
}

TEST_F(SkinsTest, EachSkinPaintsTheToolBarInItsExactColour) {
  for (int Index = 0; Index < static_cast<int>(SkinList().size()); ++Index) {
    ApplySkin(*qApp, Index);
    EXPECT_EQ(PaintedBarColour(), SkinList()[Index].BarColor) << SkinList()[Index].Name;
  }
}

TEST_F(SkinsTest, SkinsDifferInTheirPalettes) {
  // Skins of the same bar colour still look like themselves: the two dark skins select in blue
  // and in green.
  ApplySkin(*qApp, 11);
  QColor Blue = QApplication::palette().color(QPalette::Highlight);
  ApplySkin(*qApp, 12);
  QColor Green = QApplication::palette().color(QPalette::Highlight);
  EXPECT_GT(Blue.blue(), Blue.green());
  EXPECT_GT(Green.green(), Green.blue());
  // A dark skin writes light text on its windows.
  EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 128);
}

TEST_F(SkinsTest, TreeBranchArrowsStandOutFromTheListsGround) {
  // A dark skin's lists keep a light ground: the arrow that opens a folder must not take the
  // windows' light text colour.
  for (int Index : {8, 11, 12}) {
    ApplySkin(*qApp, Index);
    QStandardItemModel Model;
    auto* Folder = new QStandardItem("Folder");
    Folder->appendRow(new QStandardItem("File"));
    Model.appendRow(Folder);
    QTreeView Tree;
    Tree.setModel(&Model);
    Tree.resize(200, 100);
    Tree.show();
    const QImage Image = Tree.viewport()->grab().toImage();
    const QColor Ground = Tree.palette().color(QPalette::Base);
    const int Row = Tree.visualRect(Model.index(0, 0)).center().y();
    int Ink = 0;
    for (int Y = Row - 5; Y <= Row + 5; ++Y)
      for (int X = 0; X < Tree.indentation(); ++X)
        Ink += std::abs(Image.pixelColor(X, Y).lightness() - Ground.lightness()) > 60;
    EXPECT_GT(Ink, 3) << SkinList()[Index].Name;
  }
}

TEST_F(SkinsTest, IndexOutsideTheListAppliesNone) {
  ApplySkin(*qApp, 4);
  const QColor Applied = PaintedBarColour();
  const QPalette Palette = QApplication::palette();
  for (int Index : {-1, 13, 40}) {
    ApplySkin(*qApp, Index);
    EXPECT_EQ(PaintedBarColour(), Applied) << Index;
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Palette.color(QPalette::Window));
  }
}

}  // namespace
}  // namespace mvx::app
