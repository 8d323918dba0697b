// The browser panel on a temporary folder: choosing files and folders in the list, deselection,
// double clicks, and the folder tree.
#include "app/ui/BrowserPanel.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileSystemModel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace mvx::app {
namespace {

class BrowserPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::WriteFileBytes(FFolder.File("a.mvd"), "a");
    test::WriteFileBytes(FFolder.File("README"), "b");
    ASSERT_TRUE(QDir().mkdir(Path("Sub")));
    test::WriteFileBytes(FFolder.File("Sub/c.rtf"), "c");
    FPanel.resize(300, 500);
    FPanel.show();
  }

  QString Path(const QString& Name) const {
    return QDir(QString::fromStdString(FFolder.Path())).absoluteFilePath(Name);
  }

  // Opens Folder and waits until the list shows Count entries.
  void OpenAndWait(const QString& Folder, int Count) {
    FPanel.OpenFolder(Folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RowCount() == Count; }, 5000))
        << Folder.toStdString() << " shows " << RowCount();
  }

  int RowCount() const {
    return FPanel.JamShellList1->model()->rowCount(FPanel.JamShellList1->rootIndex());
  }

  QModelIndex ListIndex(const QString& File) const {
    auto* Model = static_cast<QFileSystemModel*>(FPanel.JamShellList1->model());
    return Model->index(File);
  }

  // Where the list shows File, once it has laid it out.
  QPoint ItemCentre(const QString& File) {
    QListView* List = FPanel.JamShellList1;
    (void)QTest::qWaitFor([&] { return List->visualRect(ListIndex(File)).isValid(); }, 5000);
    QRect Rect = List->visualRect(ListIndex(File));
    EXPECT_TRUE(Rect.isValid()) << File.toStdString();
    return Rect.center();
  }

  void Click(const QString& File, Qt::KeyboardModifiers Modifiers = {}) {
    QTest::mouseClick(FPanel.JamShellList1->viewport(), Qt::LeftButton, Modifiers,
                      ItemCentre(File));
  }

  test::TempDir FFolder;
  TBrowserPanel FPanel;
};

TEST_F(BrowserPanelTest, ChoosingAFileSetsTheChosenFileAndDeselectionClearsIt) {
  OpenAndWait(Path(""), 3);
  QSignalSpy Chosen(&FPanel, &TBrowserPanel::FileChosen);
  for (const char* Name : {"a.mvd", "README"}) {  // with an extension or without
    Click(Path(Name));
    EXPECT_EQ(FPanel.ChosenFile(), Path(Name)) << Name;
    ASSERT_FALSE(Chosen.isEmpty());
    EXPECT_EQ(Chosen.takeLast().at(0).toString(), Path(Name));
  }
  Click(Path("README"), Qt::ControlModifier);
  EXPECT_TRUE(FPanel.JamShellList1->selectionModel()->selectedIndexes().isEmpty());
  EXPECT_TRUE(FPanel.ChosenFile().isEmpty());
}

TEST_F(BrowserPanelTest, ChoosingAFolderOpensItInTheListAndTheTree) {
  OpenAndWait(Path(""), 3);
  Click(Path("a.mvd"));
  Click(Path("Sub"));
  EXPECT_TRUE(FPanel.ChosenFile().isEmpty());
  EXPECT_EQ(FPanel.CurrentFolder(), Path("Sub"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowCount() == 1; }, 5000));
  auto* TreeModel = static_cast<QFileSystemModel*>(FPanel.JamShellTree1->model());
  EXPECT_EQ(TreeModel->filePath(FPanel.JamShellTree1->currentIndex()), Path("Sub"));
  // A double click on a file activates it (a double click is a press, a release and a second
  // press that the window system reports as a double click).
  QSignalSpy Activated(&FPanel, &TBrowserPanel::FileActivated);
  Click(Path("Sub/c.rtf"));
  EXPECT_TRUE(Activated.isEmpty());
  QTest::mouseDClick(FPanel.JamShellList1->viewport(), Qt::LeftButton, {},
                     ItemCentre(Path("Sub/c.rtf")));
  ASSERT_EQ(Activated.size(), 1);
  EXPECT_EQ(Activated.at(0).at(0).toString(), Path("Sub/c.rtf"));
}

TEST_F(BrowserPanelTest, TreeHoldsFoldersAndOpensTheChosenOneInTheList) {
  OpenAndWait(Path("Sub"), 1);
  auto* TreeModel = static_cast<QFileSystemModel*>(FPanel.JamShellTree1->model());
  const QModelIndex Parent = TreeModel->index(Path(""));
  ASSERT_TRUE(QTest::qWaitFor([&] { return TreeModel->rowCount(Parent) == 1; }, 5000));
  EXPECT_EQ(TreeModel->fileName(TreeModel->index(0, 0, Parent)), "Sub");
  FPanel.JamShellTree1->setCurrentIndex(Parent);
  EXPECT_EQ(FPanel.CurrentFolder(), Path(""));
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowCount() == 3; }, 5000));
  // What is not a folder is not opened.
  FPanel.OpenFolder(Path("a.mvd"));
  FPanel.OpenFolder(Path("missing"));
  EXPECT_EQ(FPanel.CurrentFolder(), Path(""));
}

}  // namespace
}  // namespace mvx::app
