// The Save and Open windows driven as the user drives them, on a temporary folder: typed names
// and type positions, the extension given, the replace prompt, the password row, what the list
// shows for each type, the selected file against a typed name, and "Open in new Window".
#include "app/ui/FileWindows.h"

#include "app/ui/MessageBox.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace mvx::app {
namespace {

// Drives the Save and Open windows through their modal loop and compares what they leave behind:
// the result code, the chosen path, the document password, the current directory and the boxes
// asked. A test sets a window up on Folder and hands Run its steps; whatever can be seen only
// while the window is up is copied into locals there and checked after ShowModal returns. Messages
// and Answer connect the test with the message box hook, which SetUp installs and TearDown
// removes.
class FileWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Accepting a file makes its folder the current directory of the whole process, so the old one
    // is kept here for TearDown to put back; otherwise the next test would start in this test's
    // temporary folder.
    FOldCurrent = QDir::currentPath();
    // Links are resolved because paths are compared as plain strings: QDir::currentPath() reports
    // the resolved spelling, and a temporary folder reached through a link would otherwise differ
    // from it.
    Folder = QDir(QString::fromStdString(FTemp.Path())).canonicalPath().toStdString();
    // Every box is answered; a test that expects one sets its own answer.
    SetMessageBoxAnswer([this](const QString& Text, const QString& Title) {
      Messages.push_back((Text + " | " + Title).toStdString());
      // Answer is read anew at each box, so a test can change it between two key presses of the
      // same run.
      return int(Answer);
    });
  }

  // The hook holds this fixture's pointer and must go before the fixture does. The directory is
  // restored here as well, while the temporary folder still exists.
  void TearDown() override {
    SetMessageBoxAnswer(nullptr);
    QDir::setCurrent(FOldCurrent);
  }

  std::string File(const std::string& Name) const { return Folder + "/" + Name; }
  void Touch(const std::string& Name) const { test::WriteFileBytes(File(Name), "x"); }

  // Shows Window modally and runs Steps in it as the user would; whatever Steps leaves open is
  // cancelled afterwards, so a failed step never leaves the test waiting.
  static int Run(QFileDialog& Window, const std::function<int()>& Show,
                 const std::function<void()>& Steps) {
    // The timer is queued before Show but fires only when an event loop turns, which is inside
    // ShowModal; called directly, Steps would run before the window is up. Capturing by reference
    // holds because Run does not return before Show does.
    QTimer::singleShot(0, &Window, [&] {
      // The window has the keyboard, as on a desktop: the dialog treats typing with and without
      // focus differently.
      Window.activateWindow();
      // An EXPECT and not an ASSERT: an ASSERT would leave the lambda before the reject below, and
      // the modal loop would go on. An ASSERT inside Steps leaves only Steps, so the reject still
      // follows.
      EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
      Steps();
      // This is also how cancelling is tested: steps that leave the window open make ShowModal
      // return QDialog::Rejected.
      if (Window.isVisible())
        Window.reject();
    });
    return Show();
  }

  // Sends real key events, because QLineEdit reports textEdited for typing but not for setText. An
  // empty Name only clears the edit.
  static void TypeName(QLineEdit* Edit, const QString& Name) {
    Edit->setFocus(Qt::OtherFocusReason);
    Edit->clear();
    QTest::keyClicks(Edit, Name);
  }

  // The names the window's list shows for its current folder (folders end in "/"), sorted, joined
  // by ", "; waits until they are Expected, for the model reads and filters in the background.
  static std::string ShownNames(QFileDialog& Window, const QStringList& Expected) {
    // "listView" is the object name Qt gives the list in its own dialog, so this lookup depends on
    // the native dialog being switched off.
    auto* View = Window.findChild<QListView*>("listView");
    const auto Names = [View] {
      QStringList Result;
      auto* Model = View->model();
      for (int Row = 0; Row < Model->rowCount(View->rootIndex()); ++Row) {
        const QModelIndex Index = Model->index(Row, 0, View->rootIndex());
        if (View->isRowHidden(Row))
          continue;
        QString Name = Index.data().toString();
        // The cast holds as long as no proxy model is set between the list and the dialog's
        // QFileSystemModel.
        if (Model->hasChildren(Index) || static_cast<QFileSystemModel*>(Model)->isDir(Index))
          Name += "/";
        Result << Name;
      }
      // The sort is case-sensitive, so capitals come first, as in "B.MVD", "Sub/", "a.mvd".
      // Expected has to be written in that order or the wait runs into its timeout.
      Result.sort();
      return Result;
    };
    // On a timeout the names shown so far tell what went wrong.
    (void)QTest::qWaitFor([&] { return Names() == Expected; }, 5000);
    return Names().join(", ").toStdString();
  }

  // Clicks File's entry in the window's list, as the user selects it, or double-clicks it.
  static void ClickInList(QFileDialog& Window, const std::string& File, bool Double = false) {
    auto* View = Window.findChild<QListView*>("listView");
    auto* Model = static_cast<QFileSystemModel*>(View->model());
    // An index taken while the list still filters the file out stays invalid: ask again.
    QModelIndex Index;
    // A failure here leaves only this function; the caller's steps go on without the click.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          Index = Model->index(QString::fromStdString(File));
          return View->visualRect(Index).isValid();
        },
        5000))
        << File;
    // visualRect is in viewport coordinates, which is why the clicks go to the viewport and not to
    // the view itself.
    const QPoint Where = View->visualRect(Index).center();
    // The single click comes first in both modes, so the file is already selected when a double
    // click arrives.
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, Where);
    if (Double)
      QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, Where);
  }

  // A stand-in for the program that "Open in new Window" starts: it writes its argument count and
  // then each argument on a line of its own to Record, all at once.
  QString StandIn() const {
    const std::string Program = File("stand-in.sh");
    // The record is written under a ".part" name and then renamed, so a test that waits only for
    // Record to exist can read it at once and find it complete. Started with the one argument
    // /tmp/a.rtf, the script leaves the lines "1" and "/tmp/a.rtf".
    test::WriteFileBytes(
        Program,
        "#!/bin/sh\n{ echo \"$#\"; for A in \"$@\"; do printf '%s\\n' \"$A\"; done; } > '" +
            Record() + ".part' && mv '" + Record() + ".part' '" + Record() + "'\n");
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
    return QString::fromStdString(Program);
  }
  // Its existence is the sign that a program ran; a test that expects no start checks that it is
  // absent.
  std::string Record() const { return File("arguments"); }

  std::string Folder;
  std::vector<std::string> Messages;  // "text | title" of every box asked
  // Ok unless a test changes it. GoogleTest builds a new fixture for each test, so a change does
  // not carry over to the next one.
  QMessageBox::StandardButton Answer = QMessageBox::Ok;

private:
  // Destroyed with the fixture, so the folder outlasts the windows, which are locals of the test
  // bodies.
  test::TempDir FTemp;
  QString FOldCurrent;
};

// --- The Save window ---

TEST_F(FileWindowsTest, SaveGivesTheNameThePositionsExtension) {
  // A caller's list of one type: position 0 then gives .pdf, while position 0 of the window's own
  // list gives .mvd.
  const QStringList PdfOnly = {"Portable Document Format (*.pdf)"};
  struct Case {
    const char* What;
    QStringList Types;  // empty: the window's own list
    int Position;       // chosen in the type list; -1 leaves the shown one
    bool TypeFirst;     // the name is typed before the type is chosen
    bool ByKeys;        // the type is chosen with the arrow keys on the type list
    const char* Typed;
    const char* Shown;  // the name edit after choosing the type
    const char* Saved;
    int SavedPosition;
  };
  // The extension is given at two moments. Choosing a type rewrites a name already typed:
  // "report.doc" becomes "report.rtf" at position 2. Return does it again for a name typed
  // afterwards: the edit still shows "report.doc", yet "report.rtf" is saved. Only the last
  // extension is exchanged, so "v1.2 notes.doc" becomes "v1.2 notes.xml". With the texts "A" to
  // "H" the position alone decides, and "x.mvd" at 2 becomes "x.rtf".
  const Case Cases[] = {
      {"rtf after typing", {}, 2, true, false, "report.doc", "report.rtf", "report.rtf", 2},
      {"rtf before typing", {}, 2, false, false, "report.doc", "report.doc", "report.rtf", 2},
      {"a bare name", {}, 0, false, false, "report", "report", "report.mvd", 0},
      {"a bare name, type chosen after",
       {},
       7,
       true,
       false,
       "report",
       "report.pdb",
       "report.pdb",
       7},
      {"a dotted name keeps its stem",
       {},
       5,
       false,
       false,
       "v1.2 notes.doc",
       "v1.2 notes.doc",
       "v1.2 notes.xml",
       5},
      {"a leading dot is no extension", {}, 3, false, false, ".notes", ".notes", ".notes.txt", 3},
      {"single-byte text", {}, 3, true, false, "notes.rtf", "notes.txt", "notes.txt", 3},
      {"Unicode text", {}, 4, true, false, "notes.rtf", "notes.txt", "notes.txt", 4},
      {"PDF-only, an rtf name", PdfOnly, -1, true, false, "letter.rtf", "letter.rtf", "letter.pdf",
       0},
      {"PDF-only, a bare name", PdfOnly, -1, true, false, "letter", "letter", "letter.pdf", 0},
      {"the caller's texts keep the positions",
       {"A", "B", "C", "D", "E", "F", "G", "H"},
       2,
       true,
       false,
       "x.mvd",
       "x.rtf",
       "x.rtf",
       2},
      {"chosen with the keys, the dialog's own road",
       {},
       7,
       true,
       true,
       "report.doc",
       "report.pdb",
       "report.pdb",
       7},
      {"a bare name, chosen with the keys",
       {},
       3,
       true,
       true,
       "report",
       "report.txt",
       "report.txt",
       3},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TSaveFrm Save;
    Save.SetTypes(C.Types);
    Save.SetListFolder(Folder);
    QString Shown;
    const int Result = Run(
        Save, [&] { return Save.ShowModal(); },
        [&] {
          if (C.TypeFirst)
            TypeName(Save.FileNameEdit, C.Typed);
          // Arrow keys make the combo box emit activated, which setCurrentIndex does not, so this
          // takes the route of a real choice. The direction is worked out at each step because the
          // window need not open at position 0.
          while (C.ByKeys && Save.TypePosition() != C.Position)
            QTest::keyClick(Save.ComboBox1,
                            Save.TypePosition() < C.Position ? Qt::Key_Down : Qt::Key_Up);
          // After the key steps this position is already current, so the call changes nothing in
          // those cases.
          if (C.Position >= 0)
            Save.ComboBox1->setCurrentIndex(C.Position);
          if (!C.TypeFirst)
            TypeName(Save.FileNameEdit, C.Typed);
          // Taken before Return, so it shows what choosing the type did to the name and not what
          // accepting does.
          Shown = Save.FileNameEdit->text();
          QTest::keyClick(Save.FileNameEdit, Qt::Key_Return);
        });
    EXPECT_EQ(Result, QDialog::Accepted);
    EXPECT_EQ(Shown.toStdString(), C.Shown);
    EXPECT_EQ(Save.ChosenFileName, File(C.Saved));
    EXPECT_EQ(Save.TypePosition(), C.SavedPosition);
    // Accepting moves the process into the folder of the chosen file.
    EXPECT_EQ(QDir::currentPath().toStdString(), Folder);
    // The first two cases both choose "report.rtf" in the same folder and no replace question
    // comes: the window only picks a name and creates no file.
    EXPECT_TRUE(Messages.empty());
  }
}

TEST_F(FileWindowsTest, SaveDoesNothingWithoutANameAndCancelChoosesNothing) {
  TSaveFrm Save;
  Save.SetListFolder(Folder);
  // A left-over name, so that the empty result at the end proves it was cleared and not merely
  // never set.
  Save.ChosenFileName = "/somewhere/left.mvd";
  bool StillOpen = false;
  const int Result = Run(
      Save, [&] { return Save.ShowModal(); },
      [&] {
        Save.ComboBox1->setCurrentIndex(2);
        EXPECT_EQ(Save.FileNameEdit->text(), "");  // an empty name gets no extension
        // A name of blanks alone counts as no name: Return neither accepts nor asks anything, and
        // the window stays.
        TypeName(Save.FileNameEdit, "   ");
        QTest::keyClick(Save.FileNameEdit, Qt::Key_Return);
        // Has to be read inside the steps, because Run closes the window right after them.
        StillOpen = Save.isVisible();
      });
  EXPECT_TRUE(StillOpen);
  EXPECT_EQ(Result, QDialog::Rejected);
  EXPECT_EQ(Save.ChosenFileName, "");
}

TEST_F(FileWindowsTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  Touch("old.rtf");
  TSaveFrm Save;
  Save.SetListFolder(Folder);
  // Neither the empty string nor a path, so the check below also fails if the steps never got this
  // far.
  std::string AfterCancel = "unset";
  bool OpenAfterCancel = false;
  const int Result = Run(
      Save, [&] { return Save.ShowModal(); },
      [&] {
        Save.ComboBox1->setCurrentIndex(2);
        // The typed "old.doc" is not on disk; the question comes because position 2 turns it into
        // "old.rtf", which is. The check for an existing file therefore works on the final name.
        TypeName(Save.FileNameEdit, "old.doc");
        // The same Return is pressed twice with different answers: Cancel keeps the window open
        // with no name chosen, Ok accepts.
        Answer = QMessageBox::Cancel;
        QTest::keyClick(Save.FileNameEdit, Qt::Key_Return);
        AfterCancel = Save.ChosenFileName;
        OpenAfterCancel = Save.isVisible();
        Answer = QMessageBox::Ok;
        QTest::keyClick(Save.FileNameEdit, Qt::Key_Return);
      });
  EXPECT_EQ(AfterCancel, "");
  EXPECT_TRUE(OpenAfterCancel);
  EXPECT_EQ(Result, QDialog::Accepted);
  EXPECT_EQ(Save.ChosenFileName, File("old.rtf"));
  // One question for each of the two Returns; an earlier refusal is not remembered.
  const std::vector<std::string> Asked(2, "That file exists! Do you want to replace it? | Confirm");
  EXPECT_EQ(Messages, Asked);
  // A name that exists only under another extension asks nothing.
  Messages.clear();
  Run(
      Save, [&] { return Save.ShowModal(); },
      [&] {
        // Position 0 turns "old.rtf" into "old.mvd", which does not exist, although the typed name
        // does.
        Save.ComboBox1->setCurrentIndex(0);
        TypeName(Save.FileNameEdit, "old.rtf");
        QTest::keyClick(Save.FileNameEdit, Qt::Key_Return);
      });
  EXPECT_EQ(Save.ChosenFileName, File("old.mvd"));
  EXPECT_TRUE(Messages.empty());
  // A double click on the file saves over it, after asking.
  const int Result2 = Run(
      Save, [&] { return Save.ShowModal(); },
      [&] {
        // The type comes first because the list is filtered by it: at position 0 "old.rtf" would
        // not be shown and could not be clicked.
        Save.ComboBox1->setCurrentIndex(2);
        ClickInList(Save, File("old.rtf"), true);
      });
  EXPECT_EQ(Result2, QDialog::Accepted);
  EXPECT_EQ(Save.ChosenFileName, File("old.rtf"));
  // Exactly one question, although a single click on the same entry precedes the double click.
  EXPECT_EQ(Messages, std::vector<std::string>{Asked[0]});
}

TEST_F(FileWindowsTest, ShowingTheSaveWindowTakesTheDefaultFormatAndFocusesTheName) {
  struct Case {
    int DefaultFormat;  // 0 .mvd, 1 .mvc, 2 .rtf, 3 .xml, -1 none
    int Position;
    const char* Name;  // the name shown: the typed one with the type's extension
  };
  // The format number is not the type position: format 3 opens at position 5. The last case has no
  // default and keeps the position of the previous showing, so it depends on coming right after
  // the case that ends at 5.
  const Case Cases[] = {{0, 0, "kept.mvd"},
                        {1, 1, "kept.mvc"},
                        {2, 2, "kept.rtf"},
                        {3, 5, "kept.xml"},
                        {-1, 5, "kept.xml"}};
  TSaveFrm Save;  // one window for all, as the program keeps it
  Save.SetListFolder(Folder);
  Save.PersonalFolder = Folder + "/personal";
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.DefaultFormat);
    // Refers to the case of this pass, so it is valid only for the ShowModal below and is set anew
    // each time round.
    Save.DefaultFormat = [&] { return C.DefaultFormat; };
    Save.ChosenFileName = "/left/from/before.mvd";
    // Set by code and not typed, yet it is expected to follow the type as well: "kept.doc" is
    // shown as "kept.rtf" for format 2.
    Save.SetFileName("kept.doc");
    Save.SetTypes({});
    Save.setViewMode(QFileDialog::Detail);  // as the user left it
    int Position = -1;
    bool Focused = false, PasswordRowShown = false, Empty = false, ListView = false;
    QString Name;
    Run(
        Save, [&] { return Save.ShowModal(); },
        [&] {
          Position = Save.TypePosition();
          Focused = Save.focusWidget() == Save.FileNameEdit;
          PasswordRowShown = Save.pwcb->isVisible() && Save.pwedit->isVisible();
          Empty = Save.ChosenFileName.empty();
          Name = Save.FileNameEdit->text();
          ListView = Save.viewMode() == QFileDialog::List;
          // Format 1 is the case in which the password row is visible, so this paints the window
          // with all its controls.
          if (C.DefaultFormat == 1) {
            EXPECT_FALSE(Save.grab().isNull());
          }
        });
    EXPECT_EQ(Position, C.Position);
    EXPECT_TRUE(Focused);
    // The row belongs to position 1 alone.
    EXPECT_EQ(PasswordRowShown, C.Position == 1);
    EXPECT_TRUE(Empty);
    EXPECT_TRUE(ListView);
    EXPECT_EQ(Name, C.Name);
  }
  // The test never creates the "personal" folder, and it is still expected among the places.
  const QList<QUrl> Places = Save.sidebarUrls();
  EXPECT_TRUE(Places.contains(QUrl::fromLocalFile("/")));
  EXPECT_TRUE(Places.contains(QUrl::fromLocalFile(QString::fromStdString(Save.PersonalFolder))));
}

TEST_F(FileWindowsTest, ThePasswordIsShownAndChangesOnlyForTheCompressedPosition) {
  struct Case {
    const char* What;
    const char* DocumentPassword;
    int Position;
    std::function<void(TSaveFrm&)> Edit;
    const char* Expected;
  };
  const auto Nothing = [](TSaveFrm&) {};
  // The same click un-ticks here and ticks in TickAndType; the document's password decides which,
  // as the box starts ticked only if there is one.
  const auto Untick = [](TSaveFrm& Save) { Save.pwcb->click(); };
  // The tick has to come first, since the edit is disabled without it and would ignore the keys.
  const auto TickAndType = [](TSaveFrm& Save) {
    Save.pwcb->click();
    QTest::keyClicks(Save.pwedit, "new one");
  };
  // The password changes only if the file is accepted at position 1. Un-ticking turns "secret"
  // into an empty password there, while the same click followed by position 2 leaves "secret" as
  // it was.
  const Case Cases[] = {
      {"a protected document keeps its password", "secret", 1, Nothing, "secret"},
      {"un-ticked, the document is stored without", "secret", 1, Untick, ""},
      {"ticked, the typed one", "", 1, TickAndType, "new one"},
      {"not ticked, none", "", 1, Nothing, ""},
      {"another position leaves it", "secret", 2, Untick, "secret"},
      {"another position takes none", "", 0, TickAndType, ""},
  };
  TSaveFrm Save;
  Save.SetListFolder(Folder);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    std::string Password = C.DocumentPassword;
    // The window writes through this pointer on accepting, so the string has to live until
    // ShowModal returns; each case supplies its own.
    Save.DocumentPassword = &Password;
    // Format 1 opens the window at the compressed position in all cases, so the row can be used
    // before C.Position is chosen.
    Save.DefaultFormat = [] { return 1; };
    bool Ticked = false, Enabled = false;
    QString Shown;
    Run(
        Save, [&] { return Save.ShowModal(); },
        [&] {
          Ticked = Save.pwcb->isChecked();
          Enabled = Save.pwedit->isEnabled();
          Shown = Save.pwedit->text();
          // The password row is reachable only at the compressed position.
          C.Edit(Save);
          Save.ComboBox1->setCurrentIndex(C.Position);
          TypeName(Save.FileNameEdit, "doc");
          QTest::keyClick(Save.FileNameEdit, Qt::Key_Return);
        });
    // Looks at the first character, so it is true for a password that is not empty.
    EXPECT_EQ(Ticked, *C.DocumentPassword != 0);
    EXPECT_EQ(Enabled, *C.DocumentPassword != 0);
    EXPECT_EQ(Shown.toStdString(), C.DocumentPassword);
    EXPECT_EQ(Password, C.Expected);
  }
  // Cancel changes nothing.
  std::string Password = "secret";
  // The un-ticking below is followed by the reject in Run, which shows that the password is
  // written on accepting and not on the click.
  Save.DocumentPassword = &Password;
  Run(
      Save, [&] { return Save.ShowModal(); }, [&] { Save.pwcb->click(); });
  EXPECT_EQ(Password, "secret");
  EXPECT_EQ(Save.pwedit->maxLength(), 32);
  EXPECT_EQ(Save.pwedit->echoMode(), QLineEdit::Password);
}

TEST_F(FileWindowsTest, ThePasswordRowHidesAndReturnsWithItsText) {
  TSaveFrm Save;
  Save.SetListFolder(Folder);
  // Opens at position 0, so the first look finds the row hidden.
  Save.DefaultFormat = [] { return 0; };
  std::string Password;
  Save.DocumentPassword = &Password;
  // One snapshot of the password row. The row has to be looked at while the window is open, since
  // isVisible is false for everything in a closed window.
  struct Seen {
    bool Visible;
    bool Checked;
    QString Text;
  };
  std::vector<Seen> Steps;
  const auto Look = [&] {
    // The tick and the text are recorded even while the row is hidden: hiding must not lose them.
    Steps.push_back({Save.pwcb->isVisible() && Save.pwedit->isVisible(), Save.pwcb->isChecked(),
                     Save.pwedit->text()});
  };
  Run(
      Save, [&] { return Save.ShowModal(); },
      [&] {
        Look();
        Save.ComboBox1->setCurrentIndex(1);
        Save.pwcb->click();
        QTest::keyClicks(Save.pwedit, "abc");
        Look();
        // Leaves the compressed position with "abc" typed; the row disappears, and going back to 1
        // has to bring it up with the same text.
        Save.ComboBox1->setCurrentIndex(4);
        Look();
        Save.ComboBox1->setCurrentIndex(1);
        Look();
        TypeName(Save.FileNameEdit, "doc");
        QTest::keyClick(Save.FileNameEdit, Qt::Key_Return);
      });
  // Ends the test here if a look is missing, because the checks below index all four.
  ASSERT_EQ(Steps.size(), 4u);
  EXPECT_FALSE(Steps[0].Visible);
  EXPECT_TRUE(Steps[1].Visible);
  EXPECT_FALSE(Steps[2].Visible);
  EXPECT_TRUE(Steps[2].Checked);
  EXPECT_EQ(Steps[2].Text, "abc");
  EXPECT_TRUE(Steps[3].Visible);
  EXPECT_EQ(Steps[3].Text, "abc");
  // Reaches the document because the file was accepted at position 1, although another position
  // had been chosen in between.
  EXPECT_EQ(Password, "abc");
  EXPECT_EQ(Save.ChosenFileName, File("doc.mvc"));
  // Un-ticking empties and disables the edit.
  Save.pwcb->click();
  EXPECT_EQ(Save.pwedit->text(), "");
  EXPECT_FALSE(Save.pwedit->isEnabled());
}

TEST_F(FileWindowsTest, TheSaveListShowsThePositionsFilesInAnyCase) {
  for (const char* Name : {"a.mvd", "B.MVD", "c.rtf", "D.Rtf", "e.txt", "f.pdf", "g.PDF"})
    Touch(Name);
  // Folders have to stay in the list for every type, or the user could not enter them; hence
  // "Sub/" in all the cases.
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(File("Sub"))));
  struct Case {
    QStringList Types;
    int Position;
    QStringList Shown;
  };
  const Case Cases[] = {
      {{}, 0, {"B.MVD", "Sub/", "a.mvd"}},
      {{}, 2, {"D.Rtf", "Sub/", "c.rtf"}},
      {{}, 4, {"Sub/", "e.txt"}},
      {{"Portable Document Format (*.pdf)"}, 0, {"Sub/", "f.pdf", "g.PDF"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Position);
    TSaveFrm Save;
    Save.SetTypes(C.Types);
    // Format 2 opens the full list at position 2, so choosing 0 in the first case is a real change
    // and has to filter the list again.
    Save.DefaultFormat = [] { return 2; };
    Save.SetListFolder(Folder);
    std::string Shown;
    Run(
        Save, [&] { return Save.ShowModal(); },
        [&] {
          Save.ComboBox1->setCurrentIndex(C.Position);
          // Waits inside the modal loop, where the model can deliver its names while the window is
          // still up.
          Shown = ShownNames(Save, C.Shown);
        });
    EXPECT_EQ(Shown, C.Shown.join(", ").toStdString());
  }
}

TEST_F(FileWindowsTest, SelectingAFileInTheSaveListTakesItsName) {
  Touch("chosen.rtf");
  TSaveFrm Save;
  Save.SetListFolder(Folder);
  // Opens at the .rtf type; otherwise the file would be filtered out and the click would find
  // nothing.
  Save.DefaultFormat = [] { return 2; };
  QString Name;
  Run(
      Save, [&] { return Save.ShowModal(); },
      [&] {
        ClickInList(Save, File("chosen.rtf"));
        Name = Save.FileNameEdit->text();
      });
  EXPECT_EQ(Name, "chosen.rtf");
  // The edit shows the bare name, while the full path is kept here and is still there after the
  // window has closed.
  EXPECT_EQ(Save.SelectedItemPath, File("chosen.rtf"));
}

// --- The Open window ---

TEST_F(FileWindowsTest, OpenTakesTheSelectedFileOverATypedName) {
  Touch("selected.rtf");
  Touch("typed.txt");
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(File("Sub"))));
  struct Case {
    const char* What;
    const char* Select;  // clicked in the list first; empty: nothing
    bool Double;         // double-clicked, no name typed and no Enter
    const char* Typed;
    const char* Opened;  // empty: "That file does not exist!" and the window stays
  };
  // A selected file beats the typed name, a selected folder does not. A typed folder such as "Sub"
  // exists but is no file, so it gets the same message as a missing one.
  const Case Cases[] = {
      {"the selected file wins", "selected.rtf", false, "typed.txt", "selected.rtf"},
      {"a selected folder leaves the typed name", "Sub", false, "typed.txt", "typed.txt"},
      {"nothing selected", "", false, "typed.txt", "typed.txt"},
      {"a double click opens the file", "selected.rtf", true, "", "selected.rtf"},
      {"a missing file", "", false, "missing.txt", ""},
      {"a folder is no file", "", false, "Sub", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    Messages.clear();
    TOpenFrm Open;
    Open.SetListFolder(Folder);
    Open.ProgramPath = StandIn();
    // Neither empty nor a path, so a variable left alone can be told from one that was written or
    // emptied.
    std::string FileToOpen = "before";
    Open.FileToOpen = &FileToOpen;
    bool StillOpen = false;
    const int Result = Run(
        Open, [&] { return Open.ShowModal(); },
        [&] {
          if (*C.Select)
            ClickInList(Open, File(C.Select), C.Double);
          if (!C.Double) {
            // Typed after the click, so the edit says "typed.txt" while the list selection still
            // stands; this is the conflict the first case is about.
            TypeName(Open.FileNameEdit, C.Typed);
            QTest::keyClick(Open.FileNameEdit, Qt::Key_Return);
          }
          StillOpen = Open.isVisible();
        });
    if (*C.Opened) {
      EXPECT_EQ(Result, QDialog::Accepted);
      EXPECT_EQ(Open.ChosenFileName, File(C.Opened));
      EXPECT_EQ(FileToOpen, File(C.Opened));
      EXPECT_EQ(QDir::currentPath().toStdString(), Folder);
      EXPECT_TRUE(Messages.empty());
    } else {
      EXPECT_TRUE(StillOpen);
      EXPECT_EQ(Result, QDialog::Rejected);
      EXPECT_EQ(Open.ChosenFileName, "");
      EXPECT_EQ(FileToOpen, "before");
      // Exactly one box, and the caller's variable keeps its "before": a failed open writes
      // nothing to it.
      EXPECT_EQ(Messages, std::vector<std::string>{"That file does not exist! | Confirm"});
    }
  }
}

TEST_F(FileWindowsTest, AFileSelectedInAFolderLeftBehindDoesNotWin) {
  Touch("typed.rtf");
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(File("Sub"))));
  Touch("Sub/selected.txt");
  TOpenFrm Open;
  // Starts one level down, so the parent button leads to Folder, where "typed.rtf" lies.
  Open.SetListFolder(File("Sub"));
  Open.ProgramPath = StandIn();
  std::string FileToOpen;
  Open.FileToOpen = &FileToOpen;
  std::string Left, Entered;
  const int Result = Run(
      Open, [&] { return Open.ShowModal(); },
      [&] {
        ClickInList(Open, File("Sub/selected.txt"));
        // Shows that the file really was selected before the folder changed; without this the test
        // could pass with nothing selected.
        Left = Open.SelectedItemPath;
        Open.findChild<QToolButton*>("toParentButton")->click();
        Entered = Open.ListFolder();
        TypeName(Open.FileNameEdit, "typed.rtf");
        QTest::keyClick(Open.FileNameEdit, Qt::Key_Return);
      });
  EXPECT_EQ(Left, File("Sub/selected.txt"));
  EXPECT_EQ(Entered, Folder);
  EXPECT_EQ(Result, QDialog::Accepted);
  // Both files exist, so a selection that outlived the change of folder would show up here as
  // "Sub/selected.txt".
  EXPECT_EQ(FileToOpen, File("typed.rtf"));
}

// The name box offers the names of the folder's files as the user types; a window closed with
// that list still open must take it along, or it stays on the screen over the next window.
TEST_F(FileWindowsTest, TheNamesOfferedWhileTypingCloseWithTheWindow) {
  Touch("big.csv");
  TOpenFrm Open;
  Open.SetListFolder(Folder);
  // Belongs to the edit's completer and thus stays valid after the steps, as long as Open lives.
  QWidget* Offered = nullptr;
  Run(
      Open, [&] { return Open.ShowModal(); },
      [&] {
        TypeName(Open.FileNameEdit, "bi");
        ASSERT_NE(Open.FileNameEdit->completer(), nullptr);
        Offered = Open.FileNameEdit->completer()->popup();
        // The folder is read in the background: the offer comes once it is.
        for (int Try = 0; Try < 50 && !Offered->isVisible(); ++Try) {
          QTest::qWait(100);
          QTest::keyClick(Open.FileNameEdit, Qt::Key_Backspace);
          QTest::keyClicks(Open.FileNameEdit, "i");
        }
        ASSERT_TRUE(Offered->isVisible());
        // Completes "bi" to "big.csv" while the offered list is still open.
        QTest::keyClicks(Open.FileNameEdit, "g.csv");
        QTest::keyClick(Open.FileNameEdit, Qt::Key_Return);
        if (Open.isVisible())  // the first Return may go to the offered list
          QTest::keyClick(Open.FileNameEdit, Qt::Key_Return);
      });
  // The steps may have ended early at an ASSERT, and the last check would then go through a null
  // pointer.
  ASSERT_NE(Offered, nullptr);
  EXPECT_EQ(Open.ChosenFileName, File("big.csv"));
  EXPECT_FALSE(Open.isVisible());
  EXPECT_FALSE(Offered->isVisible());
}

TEST_F(FileWindowsTest, AnEmptyNameOpensNothingAndShowingForgetsTheLastUse) {
  Touch("a.rtf");
  TOpenFrm Open;
  Open.SetListFolder(Folder);
  Open.ProgramPath = StandIn();
  bool StillOpen = false;
  Run(
      Open, [&] { return Open.ShowModal(); },
      [&] {
        ClickInList(Open, File("a.rtf"));
        Open.newwin->setChecked(true);
        // Clears the edit but not the selection: SelectedItemPath still holds "a.rtf" afterwards,
        // and Return opens nothing all the same. The empty name is decided before the selected
        // file counts.
        TypeName(Open.FileNameEdit, "");
        QTest::keyClick(Open.FileNameEdit, Qt::Key_Return);
        StillOpen = Open.isVisible();
      });
  EXPECT_TRUE(StillOpen);
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(Open.SelectedItemPath, File("a.rtf"));
  // A started program would run on its own and write its record a little later, so its absence is
  // checked only after a pause.
  QTest::qWait(200);
  EXPECT_FALSE(std::filesystem::exists(Record())) << "a program was started";
  // Left over together with the selection and the tick from the first showing; the second
  // ShowModal has to clear all three.
  Open.ChosenFileName = "/left/over.rtf";
  bool Forgotten = false;
  Run(
      Open, [&] { return Open.ShowModal(); },
      [&] {
        Forgotten = Open.SelectedItemPath.empty() && Open.ChosenFileName.empty() &&
                    !Open.newwin->isChecked() && Open.viewMode() == QFileDialog::List;
      });
  EXPECT_TRUE(Forgotten);
}

TEST_F(FileWindowsTest, EachOpenTypeListsItsFilesInAnyCase) {
  for (const char* Name : {"a.prc", "b.mvc", "X.RTF", "c.docx", "d.PDF", "e.png", "f.dpk", "g.HTML",
                           "h.pdb", "i.mvd", "j.xml", "k.odt", "l.wpt"})
    Touch(Name);
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(File("Sub"))));
  struct Case {
    int Position;
    QStringList Shown;
  };
  // Position 0 shows the standard formats and leaves out "d.PDF" and "f.dpk", which have positions
  // of their own, and "e.png", which no position lists.
  const Case Cases[] = {
      {0,
       {"Sub/", "X.RTF", "a.prc", "b.mvc", "c.docx", "g.HTML", "h.pdb", "i.mvd", "j.xml", "k.odt",
        "l.wpt"}},
      {1, {"Sub/", "b.mvc", "i.mvd", "j.xml"}},
      {2, {"Sub/", "X.RTF"}},
      {3, {"Sub/", "g.HTML"}},
      {4, {"Sub/", "f.dpk"}},
      {5, {"Sub/", "d.PDF"}},
      {6, {"Sub/", "k.odt"}},
      {7, {"Sub/", "c.docx"}},
      {8, {"Sub/", "l.wpt"}},
      {9, {"Sub/", "a.prc", "h.pdb"}},
  };
  TOpenFrm Open;
  Open.SetListFolder(Folder);
  Open.ProgramPath = StandIn();
  std::vector<std::string> Shown;
  QStringList NamesAfterChange;
  Run(
      Open, [&] { return Open.ShowModal(); },
      [&] {
        // Before any type is chosen the list shows the standard formats.
        Shown.push_back(ShownNames(Open, Cases[0].Shown));
        for (const Case& C : Cases) {
          // Choosing a type empties a typed name here, unlike in the Save window, which keeps the
          // name and exchanges its extension.
          TypeName(Open.FileNameEdit, "typed");
          // Setting the index that is already current signals nothing. Position 0 is current when
          // the loop starts, so that case goes by way of 9; for the others the second call has no
          // effect.
          Open.ComboBox1->setCurrentIndex(C.Position == 0 ? 9 : C.Position);
          Open.ComboBox1->setCurrentIndex(C.Position);
          NamesAfterChange << Open.FileNameEdit->text();
          Shown.push_back(ShownNames(Open, C.Shown));
        }
      });
  // One more than the cases, because the first entry is the list before any choice; the loop below
  // reads Shown[I + 1] for that reason.
  ASSERT_EQ(Shown.size(), std::size(Cases) + 1);
  EXPECT_EQ(Shown[0], Cases[0].Shown.join(", ").toStdString());
  for (size_t I = 0; I < std::size(Cases); ++I) {
    SCOPED_TRACE(Cases[I].Position);
    EXPECT_EQ(Shown[I + 1], Cases[I].Shown.join(", ").toStdString());
    EXPECT_EQ(NamesAfterChange[qsizetype(I)], "");
  }
}

TEST_F(FileWindowsTest, OpenInNewWindowStartsTheProgramWithTheFileAsItsOnlyArgument) {
  // Blanks, quotes, "$" and ";" would be split or expanded by a shell, so the name arrives whole
  // only if it is passed on as one argument.
  const std::string Name = "my \"odd\" $file; 'x'.rtf";
  Touch(Name);
  TOpenFrm Open;
  Open.SetListFolder(Folder);
  Open.ProgramPath = StandIn();
  std::string FileToOpen = "before";
  Open.FileToOpen = &FileToOpen;
  const int Result = Run(
      Open, [&] { return Open.ShowModal(); },
      [&] {
        Open.newwin->setChecked(true);
        ClickInList(Open, File(Name));
        QTest::keyClick(Open.FileNameEdit, Qt::Key_Return);
      });
  // The file goes to the other program, so this window reports Rejected and empties the caller's
  // variable, which held "before".
  EXPECT_EQ(Result, QDialog::Rejected);
  EXPECT_EQ(Open.ChosenFileName, "");
  EXPECT_EQ(FileToOpen, "");
  // The started program runs independently of the window, hence the wait of up to ten seconds for
  // its record.
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(Record()); }, 10000));
  EXPECT_EQ(test::ReadFileBytes(Record()), "1\n" + File(Name) + "\n");
}

TEST_F(FileWindowsTest, AProgramThatCannotStartIsReportedAndTheWindowStays) {
  Touch("a.rtf");
  TOpenFrm Open;
  Open.SetListFolder(Folder);
  // Nothing creates this file, so the start is bound to fail.
  Open.ProgramPath = QString::fromStdString(File("no-such-program"));
  std::string FileToOpen = "before";
  Open.FileToOpen = &FileToOpen;
  bool StillOpen = false;
  Run(
      Open, [&] { return Open.ShowModal(); },
      [&] {
        Open.newwin->setChecked(true);
        ClickInList(Open, File("a.rtf"));
        QTest::keyClick(Open.FileNameEdit, Qt::Key_Return);
        StillOpen = Open.isVisible();
      });
  EXPECT_TRUE(StillOpen);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("cannot be started"), std::string::npos) << Messages[0];
  EXPECT_EQ(Open.ChosenFileName, "");
  // Left untouched, whereas a successful start empties it: the caller can still choose another
  // file in the same window.
  EXPECT_EQ(FileToOpen, "before");
}

// Needs no fixture, since neither window is shown: there is no folder to read and no box to
// answer.
TEST(FileWindows, TheWindowsAreOurOwnAndNameTheirControls) {
  TSaveFrm Save;
  TOpenFrm Open;
  EXPECT_EQ(Save.objectName(), "SaveFrm");
  EXPECT_EQ(Save.windowTitle(), "Save as ...");
  EXPECT_EQ(Open.objectName(), "OpenFrm");
  EXPECT_EQ(Open.windowTitle(), "Open File ...");
  for (QFileDialog* Window : {static_cast<QFileDialog*>(&Save), static_cast<QFileDialog*>(&Open)}) {
    // The lookups of "listView" and "toParentButton" above need Qt's own dialog. With its
    // overwrite question switched off, the window's own is the only one asked.
    EXPECT_TRUE(Window->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(Window->testOption(QFileDialog::DontConfirmOverwrite));
  }
  EXPECT_EQ(Save.findChild<QComboBox*>("ComboBox1"), Save.ComboBox1);
  EXPECT_EQ(Save.findChild<QCheckBox*>("pwcb"), Save.pwcb);
  EXPECT_EQ(Save.findChild<QLineEdit*>("pwedit"), Save.pwedit);
  EXPECT_EQ(Open.findChild<QComboBox*>("ComboBox1"), Open.ComboBox1);
  EXPECT_EQ(Open.findChild<QCheckBox*>("newwin"), Open.newwin);
  // Positions run from 0 to 7 in the Save window and from 0 to 9 in the Open window; the tests
  // above rely on this numbering.
  EXPECT_EQ(Save.ComboBox1->count(), 8);
  EXPECT_EQ(Open.ComboBox1->count(), 10);
  EXPECT_EQ(Save.ComboBox1->itemText(3), "Ansi Text Files (*.txt)");
  EXPECT_EQ(Open.ComboBox1->itemText(3), "Html Files (*.htm *.html)");
}

}  // namespace
}  // namespace mvx::app
