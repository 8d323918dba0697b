// The main window as the user meets it: the bare window and one started on a document, the
// modified state, the first show's steps run once, the closing prompt, the menus and their
// shortcut keys, and what a failed open tells.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <filesystem>

#include "app/ui/BrowserPanel.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

// The two name fields differ here: FCurrentFileName carries the name the title shows, while
// FSavedFileName stays empty because no file stands behind the document yet.
TEST(MainWindow, BareWindowIsAnUntitledDocumentOfTheDefaultFormat) {
  TWindowHome Home;
  TWindow W;
  EXPECT_EQ(W->windowTitle().toStdString(), "MVX - Untitled.mvc");
  EXPECT_EQ(W->FCurrentFileName, "Untitled.mvc");
  EXPECT_EQ(W->FSavedFileName, "");
  EXPECT_FALSE(W.Editor().Modified());
  EXPECT_EQ(W->PanelModified->text().toStdString(), "");
  EXPECT_EQ(W->PanelModifiedGlyph, 6);  // the compressed document's glyph
  EXPECT_FALSE(W->btnSave->isEnabled());
  EXPECT_EQ(W.Asked, 0) << "no Open window at start";
  EXPECT_EQ(W.FirstFrames, 1);
}

// All three windows share one TWindowHome, so the place the first one leaves is what the next ones
// start from. The blocks matter: each window has to be gone before the following one is made.
TEST(MainWindow, StartedOnADocumentShowsItUnmodifiedTenPixelsFurther) {
  TWindowHome Home;
  {
    TWindow First;
    // The geometry change is given time to arrive before the window is destroyed, since the stored
    // place depends on it.
    First->setGeometry(60, 70, 640, 480);
    QApplication::processEvents();
  }
  // Where the stored place puts a window without a document.
  QPoint Bare;
  {
    // The reference position is measured on a real window instead of being written as 60, 70:
    // setGeometry leaves out the window frame and pos() includes it, so the two need not agree. If
    // this window stands at (60, 70), the one with a document must stand at (70, 80).
    TWindow Second;
    Bare = Second->pos();
  }
  TWindow W({WelcomeDocument()});
  EXPECT_EQ(W->windowTitle().toStdString(), "MVX - welcome.mvd");
  EXPECT_EQ(W->FCurrentFileName, "welcome.mvd");
  EXPECT_EQ(W->FSavedFileName, WelcomeDocument());
  EXPECT_GT(W.Editor().EditData().GetItemCount(), 1);
  EXPECT_FALSE(W.Editor().Modified());
  EXPECT_EQ(W->PanelModified->text().toStdString(), "");
  // An unmodified .mvd document shows glyph 2, where the bare window's unmodified .mvc shows 6.
  EXPECT_EQ(W->PanelModifiedGlyph, 2);
  EXPECT_EQ(W->pos(), Bare + QPoint(10, 10));
  EXPECT_EQ(W.Asked, 0) << "the command line opens without the Open window";
}

TEST(MainWindow, NewDocumentsTakeTheDefaultFontAndSize) {
  struct TCase {
    const char* Font;
    const char* Size;
    int Points;
  };
  // A size that is no number falls back to 10 points: "14" gives 14, while "big" and the empty
  // text both give 10. The font name is taken in each case.
  const TCase Cases[] = {
      {"Liberation Serif", "14", 14}, {"Liberation Mono", "big", 10}, {"Arial", "", 10}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Font);
    // A new home and window for each case keep the font and size of one case from reaching the
    // next.
    TWindowHome Home;
    TWindow W;
    W->defFont->setText(Case.Font);
    W->defSize->setText(Case.Size);
    W->btnNew->click();
    const TFontInfo& Font = *W->MVStyle1.TextStyles().Items(0);
    EXPECT_EQ(Font.FontName(), Case.Font);
    EXPECT_EQ(Font.Size(), Case.Points);
    EXPECT_EQ(W->cbHeaderFont->currentText().toStdString(), Case.Font)
        << "the new document's header font";
  }
}

TEST(MainWindow, TypingShowsModifiedAndEnablesSave) {
  TWindowHome Home;
  TWindow W;
  W.Type("abc");
  EXPECT_EQ(W.Text(), "abc");
  EXPECT_TRUE(W.Editor().Modified());
  EXPECT_EQ(W->PanelModified->text().toStdString(), "Modified");
  EXPECT_TRUE(W->btnSave->isEnabled());
  EXPECT_TRUE(W.Find<QAction>("Save1")->isEnabled());
}

// A second show that ran the first show's steps again would load the welcome document over the
// typed text and shift the window another ten pixels; the text and the position are checked for
// exactly that.
TEST(MainWindow, ShowingTheWindowAgainKeepsTheUsersEdits) {
  TWindowHome Home;
  TWindow W({WelcomeDocument()});
  const QPoint Place = W->pos();
  // With everything selected, the typing replaces the whole document, so the text can be compared
  // with "Edited" alone.
  W.Editor().SelectAll();
  W.Type("Edited");
  W->hide();
  QApplication::processEvents();
  W.ShowWindow();
  EXPECT_EQ(W.Text(), "Edited");
  EXPECT_TRUE(W.Editor().Modified());
  EXPECT_EQ(W->pos(), Place) << "the window moves once";
}

TEST(MainWindow, ClosingPromptDecidesByTheAnswerAndTheSave) {
  struct TCase {
    const char* Name;
    int Answer;
    bool GiveFileName;  // the save is given a file name (else it is cancelled)
    bool Closes;
  };
  const TCase Cases[] = {
      {"Cancel keeps the window", QMessageBox::Cancel, true, false},
      {"No closes without saving", QMessageBox::No, false, true},
      {"Yes with a cancelled save keeps the window", QMessageBox::Yes, false, false},
      {"Yes with a save closes", QMessageBox::Yes, true, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    W.Type("text");
    W.BoxAnswer = Case.Answer;
    const std::string Saved = Home.Home.File("saved.mvd");
    // Without a file name the save dialog counts as cancelled, which is how the third case gets a
    // Yes whose save does not happen.
    if (Case.GiveFileName)
      W.AnswerFileName = Saved;
    EXPECT_EQ(W.Close(), Case.Closes);
    ASSERT_EQ(W.Boxes.size(), 1u);
    EXPECT_EQ(W.Boxes[0].Text, "Save changes to Untitled.mvc?");
    EXPECT_EQ(W.Boxes[0].Title, "Confirm");
    // The file may exist only when the answer was Yes and a name was given. The first case gives a
    // name but answers Cancel, so a file there would mean a save nobody agreed to.
    EXPECT_EQ(std::filesystem::exists(Saved), Case.Answer == QMessageBox::Yes && Case.GiveFileName);
    if (!Case.Closes) {
      EXPECT_TRUE(W->isVisible());
      EXPECT_TRUE(W.Editor().Modified());
      EXPECT_EQ(W->PanelModified->text().toStdString(), "Modified");
      // The window is still open with unsaved text; with the old answer, a later close would be
      // refused again.
      W.BoxAnswer = QMessageBox::No;
    }
  }
}

TEST(MainWindow, AnUnmodifiedDocumentClosesWithoutAPrompt) {
  TWindowHome Home;
  TWindow W;
  EXPECT_TRUE(W.Close());
  EXPECT_TRUE(W.Boxes.empty());
}

TEST(MainWindow, AFileThatCannotBeOpenedIsNamedWithTheReasonAndTheDocumentStays) {
  TWindowHome Home;
  TWindow W;
  W.Type("kept");
  const std::string Bad = Home.Home.File("broken.mvd");
  WriteFileBytes(Bad, "not a document at all");
  // With FShowOpenWindow off, Open1Click takes the file from FFileToOpen instead of asking for
  // one.
  W->FFileToOpen = Bad;
  W->FShowOpenWindow = false;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(W->Open1Click());
  // The capture ends before the ASSERT below, which leaves the test at once on failure and would
  // otherwise leave stderr captured.
  const std::string Errors = testing::internal::GetCapturedStderr();
  // The modified document's save prompt (answered No), then the failure.
  ASSERT_EQ(W.Boxes.size(), 2u);
  EXPECT_EQ(W.Boxes[0].Text, "Save changes to Untitled.mvc?");
  EXPECT_NE(W.Boxes[1].Text.find(Bad), std::string::npos) << W.Boxes[1].Text;
  EXPECT_EQ(W.Boxes[1].Title, "Error");
  EXPECT_NE(Errors.find("mvx: " + Bad), std::string::npos) << Errors;
  // Answering No to the save prompt does not yet throw the text away: the old document and its
  // title remain when the new file cannot be read.
  EXPECT_EQ(W.Text(), "kept");
  EXPECT_EQ(W->windowTitle().toStdString(), "MVX - Untitled.mvc");
  W.BoxAnswer = QMessageBox::No;
}

TEST(MainWindow, OpeningOverAModifiedDocumentAsksFirstAndCancelKeepsIt) {
  TWindowHome Home;
  const std::string Other = Home.Home.File("other.mvd");
  {
    // The writer window makes a real document file and is gone before the window under test
    // appears.
    TWindow Writer;
    Writer.Type("other text");
    ASSERT_TRUE(Writer->Actions().SaveTo(Other));
  }
  TWindow W;
  W.Type("kept");
  W.BoxAnswer = QMessageBox::Cancel;
  W->FFileToOpen = Other;
  W->FShowOpenWindow = false;
  EXPECT_FALSE(W->Open1Click());
  ASSERT_EQ(W.Boxes.size(), 1u);
  EXPECT_EQ(W.Boxes[0].Text, "Save changes to Untitled.mvc?");
  EXPECT_EQ(W.Text(), "kept");
  EXPECT_TRUE(W.Editor().Modified());
  // No lets the document go.
  W.BoxAnswer = QMessageBox::No;
  // FFileToOpen and FShowOpenWindow are not set again, so this also needs the cancelled attempt to
  // have left the request in place.
  EXPECT_TRUE(W->Open1Click());
  EXPECT_EQ(W.Text(), "other text");
  EXPECT_EQ(W->windowTitle().toStdString(), "MVX - other.mvd");
}

TEST(MainWindow, MenusHoldTheCommandsWithTheirShortcutKeys) {
  TWindowHome Home;
  TWindow W;
  std::vector<std::string> Titles;
  for (QAction* Menu : W->menuBar()->actions())
    Titles.push_back(Menu->text().toStdString());
  // The ampersands are part of the action text and mark the Alt key letter; Format uses its "o"
  // because File already has the "F".
  EXPECT_EQ(Titles, (std::vector<std::string>{"&File", "&Edit", "&Insert", "F&ormat", "&Table",
                                              "&Tools", "&Help"}));
  struct TItem {
    const char* Name;
    QKeySequence Keys;
  };
  // Undo, Copy and Bold are compared with the shortcuts of the editor's own actions, so the menu
  // items must follow those whatever keys they hold.
  const TItem Items[] = {{"New1", QKeySequence::New},
                         {"Open1", QKeySequence::Open},
                         {"Save1", QKeySequence::Save},
                         {"Exit1", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                         {"Undo1", W.Actions->mvActionUndo1->shortcut()},
                         {"Copy1", W.Actions->mvActionCopy1->shortcut()},
                         {"Bold1", W.Actions->mvActionBold1->shortcut()}};
  for (const TItem& Item : Items) {
    SCOPED_TRACE(Item.Name);
    auto* Action = W.Find<QAction>(Item.Name);
    ASSERT_NE(Action, nullptr);
    // Two empty shortcuts would compare equal, so an item that lost its key together with its
    // action is caught here.
    EXPECT_FALSE(Action->shortcut().isEmpty());
    EXPECT_EQ(Action->shortcut(), Item.Keys);
  }
}

// The steps build on each other: the file written by Ctrl+S is the one Ctrl+O reads back, because
// AnswerFileName stays the same throughout.
TEST(MainWindow, ShortcutKeysRunTheirCommands) {
  TWindowHome Home;
  TWindow W;
  W.Type("one two");
  // Ctrl+S saves under the name asked for.
  W.AnswerFileName = Home.Home.File("keys.mvd");
  QTest::keyClick(&W.Viewport(), Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(std::filesystem::exists(W.AnswerFileName));
  EXPECT_EQ(W->windowTitle().toStdString(), "MVX - keys.mvd");
  EXPECT_FALSE(W.Editor().Modified());
  // Ctrl+N empties the document.
  QTest::keyClick(&W.Viewport(), Qt::Key_N, Qt::ControlModifier);
  QApplication::processEvents();
  // The document is empty at this point, so the text found after Ctrl+O can only have come from
  // the file.
  EXPECT_EQ(W.Text(), "");
  EXPECT_EQ(W->windowTitle().toStdString(), "MVX - Untitled.mvc");
  // Ctrl+O asks for a file and opens it.
  QTest::keyClick(&W.Viewport(), Qt::Key_O, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(W.Text(), "one two");
  EXPECT_EQ(W->windowTitle().toStdString(), "MVX - keys.mvd");
}

TEST(MainWindow, DocumentsOpenFromTheOpenButtonAndTheBrowser) {
  struct TCase {
    const char* Name;
    std::function<void(TWindow&)> Open;
    int Asked;  // times a file name was asked for
  };
  const TCase Cases[] = {
      {"the Open button asks for the file", [](TWindow& W) { W->btnOpen->click(); }, 1},
      {"a double click in the browser opens without asking",
       [](TWindow& W) {
         // The signal is emitted directly, so the case covers what the window does with an
         // activated file, not the mouse handling of the panel.
         emit W->BrowserPanel->FileActivated(QString::fromStdString(WelcomeDocument()));
       },
       0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    // Both cases get an answer ready, so a browser route that wrongly asked would still open the
    // right document; the count in Asked is what tells the two apart.
    W.AnswerFileName = WelcomeDocument();
    Case.Open(W);
    QApplication::processEvents();
    EXPECT_EQ(W.Asked, Case.Asked);
    EXPECT_EQ(W->windowTitle().toStdString(), "MVX - welcome.mvd");
    EXPECT_FALSE(W.Editor().Modified());
  }
}

TEST(MainWindow, ExitClosesThroughTheClosingPrompt) {
  TWindowHome Home;
  TWindow W;
  W.Type("unsaved");
  W.BoxAnswer = QMessageBox::Cancel;
  W.Find<QAction>("Exit1")->trigger();
  QApplication::processEvents();
  // Cancel must stop the exit itself, leaving the window on screen after exactly one prompt; the
  // same command then goes through once the answer is No.
  EXPECT_TRUE(W->isVisible());
  ASSERT_EQ(W.Boxes.size(), 1u);
  W.BoxAnswer = QMessageBox::No;
  W.Find<QAction>("Exit1")->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(W->isVisible());
}

}  // namespace
}  // namespace mvx::test
