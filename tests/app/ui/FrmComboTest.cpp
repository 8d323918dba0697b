// The "Selections" window driven by clicks: adding, replacing and removing choices, an entry
// clicked into the item line, the focus back in that line, and "Accept".
#include "app/ui/FrmCombo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace mvx::app {
namespace {

// Clicks through the list window and checks its entries after each button, with one window serving
// all the cases of the table. A case loads its items, may click an entry, sets the item line and
// presses a button; the list and the focus are then compared. Further tests cover the selection
// after a removal, and the closing, texts and position of the window.
TEST(FrmCombo, ButtonsEditTheListByTheirRules) {
  struct TCase {
    const char* Name;
    QStringList Items;
    int Selected;  // the entry clicked first; -1 none
    const char* Typed;
    const char* Button;
    QStringList Expected;
  };
  const TCase Cases[] = {
      {"Add appends the text", {"one"}, -1, "two", "Button1", {"one", "two"}},
      {"Add keeps every blank", {}, -1, "  a b  ", "Button1", {"  a b  "}},
      {"Add of blanks adds nothing", {"one"}, -1, "   ", "Button1", {"one"}},
      {"Add of nothing adds nothing", {"one"}, -1, "", "Button1", {"one"}},
      {"Replace changes the selected entry", {"one", "two"}, 1, " 2 ", "Button4", {"one", " 2 "}},
      {"Replace without a selection", {"one", "two"}, -1, "three", "Button4", {"one", "two"}},
      {"Replace by blanks", {"one", "two"}, 0, "  ", "Button4", {"one", "two"}},
      {"Remove takes the selected entry",
       {"one", "two", "three"},
       1,
       "",
       "Button2",
       {"one", "three"}},
      {"Remove without a selection", {"one", "two"}, -1, "", "Button2", {"one", "two"}},
  };
  TFrmCombo Window;
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Also has to drop the selection of the case before: "Replace without a selection" follows one
    // that had entry 1 selected.
    Window.SetItems(Case.Items);
    if (Case.Selected >= 0) {
      QListWidgetItem* Entry = Window.ListBox1->item(Case.Selected);
      QTest::mouseClick(Window.ListBox1->viewport(), Qt::LeftButton, {},
                        Window.ListBox1->visualItemRect(Entry).center());
      EXPECT_EQ(Window.Edit1->text(), Entry->text()) << "a click copies the entry";
    }
    // Set after the click, because the click copies the entry into this line and would overwrite
    // the text.
    Window.Edit1->setText(Case.Typed);
    auto* Button = Window.findChild<QPushButton*>(Case.Button);
    ASSERT_NE(Button, nullptr);
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_EQ(Window.Items(), Case.Expected);
    // QApplication::focusWidget() is null unless a window of the program is active.
    Window.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), Window.Edit1) << "the focus is back in the item line";
  }
}

TEST(FrmCombo, RemovingLeavesNoEntrySelectedForReplace) {
  TFrmCombo Window;
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  Window.SetItems({"one", "two", "three"});
  QTest::mouseClick(Window.ListBox1->viewport(), Qt::LeftButton, {},
                    Window.ListBox1->visualItemRect(Window.ListBox1->item(0)).center());
  // Removing "one" moves "two" up to row 0. Were that row still selected, Replace would turn "two"
  // into "new".
  QTest::mouseClick(Window.Button2, Qt::LeftButton);
  Window.Edit1->setText("new");
  QTest::mouseClick(Window.Button4, Qt::LeftButton);
  EXPECT_EQ(Window.Items(), (QStringList{"two", "three"}));
}

TEST(FrmCombo, AcceptClosesWithOKAndTheWindowShowsItsTexts) {
  QWidget Owner;
  Owner.setGeometry(100, 100, 800, 600);
  Owner.show();
  TFrmCombo Window(&Owner);
  EXPECT_EQ(Window.windowTitle(), "Selections");
  EXPECT_FALSE(Window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(Window.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(Window.Label1->text(), "Item:");
  EXPECT_EQ(Window.Label2->text(), "Hint: ");
  EXPECT_EQ(Window.Button1->text(), "Add");
  EXPECT_EQ(Window.Button4->text(), "Replace");
  EXPECT_EQ(Window.Button2->text(), "Remove");
  EXPECT_EQ(Window.Button3->text(), "Accept");
  QPoint Centre;
  // exec() blocks until the window closes, so the click on Accept is queued beforehand and runs
  // inside its loop.
  QTimer::singleShot(0, &Window, [&] {
    // Measured while the window is up, since its place on the owner is settled only on showing.
    Centre = Window.frameGeometry().center();
    QTest::mouseClick(Window.Button3, Qt::LeftButton);
  });
  EXPECT_EQ(Window.exec(), QDialog::Accepted);
  // Two pixels of leeway cover the rounding of centres with odd sizes.
  EXPECT_LE((Centre - Owner.frameGeometry().center()).manhattanLength(), 2)
      << "centred on its owner";
}

}  // namespace
}  // namespace mvx::app
