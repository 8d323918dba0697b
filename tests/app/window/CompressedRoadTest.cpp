// The compressed road of the main window: protected containers written with the document's
// password, opened and inserted with the password asked for, and every refusal (a wrong
// password, a cancelled prompt, a file that is no container) leaving the document, its identity
// and its password as they were, with one message.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QToolButton>

#include <filesystem>
#include <functional>

#include "WindowFixture.h"
#include "formats/mvc/MCLStream.h"
#include "platform/Stream.h"

namespace mvx::test {
namespace {

namespace fs = std::filesystem;

// Compared character for character, including the line feed that comes before the carriage return.
// The same text is expected for a wrong password, a damaged container and a container whose
// content is no document.
const char* const InvalidMessage =
    "Invalid password or this is not\n\ra Compressed Marrowlet Document.";
const char* const CancelledMessage = "You must enter a password to view this file.";

// The password prompt answered by the test: the password, or a cancel when it is empty.
struct TPrompt {
  // The hook keeps a pointer to this object, so a TPrompt must not be copied or moved and has to
  // live as long as its window may still ask.
  explicit TPrompt(TWindow& W) {
    W->AskPassword = [this](std::string& Password) {
      // Counted before the answer is looked at, so a cancelled prompt counts too.
      ++Asked;
      if (Answer.empty())
        return false;
      Password = Answer;
      return true;
    };
  }
  // Empty until a test sets it, so a prompt that nobody expected is cancelled and the open fails.
  std::string Answer;
  int Asked = 0;
};

// A protected container holding Text, written by a window of its own.
void WriteProtected(const std::string& File, const char* Text, const std::string& Password) {
  // The separate window keeps the password out of the window under test, which can then get it
  // only from its prompt. A failed ASSERT here leaves just this helper, not the test that called
  // it.
  TWindow W;
  W.Type(Text);
  // Password and file name have to be set before SaveDocument, which takes both from the window.
  W->FDocumentPassword = Password;
  W->FSavedFileName = File;
  ASSERT_TRUE(W->SaveDocument());
  ASSERT_TRUE(mvx::IsMCLFileProtected(File));
}

bool Open(TWindow& W, const std::string& File) {
  // Goes through the same command as the menu, but with the name given beforehand and the file
  // window switched off. The result tells whether the document was opened.
  W->FFileToOpen = File;
  W->FShowOpenWindow = false;
  return W->Open1Click();
}

// The document and identity a refused open must leave as they were.
struct TIdentity {
  // Copies the values, so a snapshot taken before an open stays as it was and can be compared with
  // one taken afterwards.
  explicit TIdentity(TWindow& W)
      : Text(W.Text()), Title(W->windowTitle().toStdString()), Saved(W->FSavedFileName),
        Current(W->FCurrentFileName), Password(W->FDocumentPassword),
        Modified(W.Editor().Modified()) {}
  bool operator==(const TIdentity&) const = default;
  std::string Text, Title, Saved, Current, Password;
  bool Modified;
};

// GoogleTest finds this through the argument's namespace and uses it when a comparison fails, so
// the differing field can be read in the message.
void PrintTo(const TIdentity& I, std::ostream* Out) {
  *Out << "{" << I.Text << ", " << I.Title << ", " << I.Saved << ", " << I.Current << ", "
       << I.Password << ", " << I.Modified << "}";
}

TEST(CompressedRoad, TheRightPasswordOpensAndSaveKeepsTheProtection) {
  TWindowHome Home;
  const std::string File = Home.Home.File("locked.mvc");
  WriteProtected(File, "secret text", "pa55word");
  TWindow W;
  TPrompt Prompt(W);
  Prompt.Answer = "pa55word";
  ASSERT_TRUE(Open(W, File));
  EXPECT_EQ(Prompt.Asked, 1);
  EXPECT_TRUE(W.Boxes.empty());
  EXPECT_EQ(W.Text(), "secret text");
  EXPECT_EQ(W->windowTitle().toStdString(), "MVX - locked.mvc");
  EXPECT_EQ(W->FSavedFileName, File);
  // The window has to keep the password after opening; the save below has no other source for it.
  EXPECT_EQ(W->FDocumentPassword, "pa55word");
  EXPECT_FALSE(W.Editor().Modified());
  // Save writes it back protected with the same password.
  W.Key(Qt::Key_End, Qt::ControlModifier);
  W.Type(" more");
  ASSERT_TRUE(W->SaveDocument());
  EXPECT_TRUE(mvx::IsMCLFileProtected(File));
  // A fresh window knows nothing of the password, so this reads what is really in the file.
  TWindow Again;
  TPrompt Right(Again);
  Right.Answer = "pa55word";
  ASSERT_TRUE(Open(Again, File));
  EXPECT_EQ(Again.Text(), "secret text more");
}

// Each case makes a file that cannot be opened, tries it over an edited document with a password
// of its own, and compares snapshots from before and after. Prompts is 0 where the refusal must
// come without asking; the answer "any" is then never used.
TEST(CompressedRoad, ARefusedOpenKeepsDocumentIdentityAndPasswordWithOneMessage) {
  struct TCase {
    const char* Name;
    std::function<void(const std::string& File)> Make;
    std::string Answer;  // empty: the prompt is cancelled
    int Prompts;
    const char* Message;
  };
  const TCase Cases[] = {
      {"a wrong password", [](const std::string& F) { WriteProtected(F, "inside", "right"); },
       "wrong", 1, InvalidMessage},
      {"a cancelled prompt", [](const std::string& F) { WriteProtected(F, "inside", "right"); }, "",
       1, CancelledMessage},
      {"a damaged container",
       [](const std::string& F) {
         std::string Bytes(200, '\x55');
         Bytes.replace(0, 4, "AACS");
         Bytes[22] = 0;  // not protected: no prompt
         WriteFileBytes(F, Bytes);
       },
       "any", 0, InvalidMessage},
      {"a container holding no document",
       [](const std::string& F) {
         // The container is built by the real writer and only its content is wrong, so the refusal
         // has to come from reading the document inside.
         TMemoryStream Data;
         Data.WriteString("this is no document at all, only words");
         TMCLFileStream Container(F, 0xFFFF, "", 3, 0);
         Container.LoadFromStream(Data);
         Container.Commit();
       },
       "any", 0, InvalidMessage},
      {"a container cut short",
       [](const std::string& F) {
         // Losing the last ten bytes leaves the file recognisable as protected, so the prompt
         // still appears; even the right password must then end in a refusal.
         WriteProtected(F, "inside", "right");
         const std::string Bytes = ReadFileBytes(F);
         WriteFileBytes(F, Bytes.substr(0, Bytes.size() - 10));
       },
       "right", 1, InvalidMessage},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    const std::string File = Home.Home.File("locked.mvc");
    Case.Make(File);
    TWindow W;
    // The document in hand: its own file and password.
    const std::string Previous = Home.Home.File("previous.mvc");
    W.Type("previous");
    W->FDocumentPassword = "mine";
    W->FSavedFileName = Previous;
    // The document is written to disk first, so that a later Save has a file of its own to go to.
    ASSERT_TRUE(W->SaveDocument());
    // The handler for a changed file name is called by hand, before the snapshot, so whatever it
    // sets is part of the state to be kept.
    W->mvActionSave1DocumentFileChange(W.Editor(), false, 1, Previous);
    // An edit that is not yet saved makes text and file differ. A refused open that reloaded the
    // document or cleared its modified flag would show up in the comparison.
    W.Type(" edited");
    const TIdentity Before(W);
    const std::string LockedBytes = ReadFileBytes(File);
    TPrompt Prompt(W);
    Prompt.Answer = Case.Answer;
    // Capturing starts just before the open and ends right after it, so only what the open writes
    // to standard error is searched for passwords.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Open(W, File));
    const std::string Errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Prompt.Asked, Case.Prompts);
    // An ASSERT, because the next lines read the first box and need it to exist.
    ASSERT_EQ(W.Boxes.size(), 1u) << "no second message from the open road";
    EXPECT_EQ(W.Boxes[0].Text, Case.Message);
    EXPECT_EQ(W.Boxes[0].Title, "Error");
    EXPECT_EQ(TIdentity(W), Before);
    // The cancelled case has an empty answer, which is skipped: find gives position 0 for an empty
    // string in any text, and the check would fail.
    for (const std::string& Secret : {Case.Answer, std::string("mine"), std::string("right")})
      if (!Secret.empty())
        EXPECT_EQ(Errors.find(Secret), std::string::npos) << "no password on standard error";
    // A later Save writes the document's own file and leaves the refused one byte for byte.
    ASSERT_TRUE(W->SaveDocument());
    EXPECT_EQ(ReadFileBytes(File), LockedBytes);
    // Opening the document's own file with "mine" shows that the refused open changed neither its
    // password nor the edit it was saved with.
    TWindow Again;
    TPrompt Mine(Again);
    Mine.Answer = "mine";
    ASSERT_TRUE(Open(Again, Previous));
    EXPECT_EQ(Again.Text(), "previous edited");
  }
}

TEST(CompressedRoad, AnUnprotectedContainerOpensWithoutAPrompt) {
  TWindowHome Home;
  const std::string File = Home.Home.File("open.mvc");
  {
    // The writing window is gone before the file is opened, so nothing of it can help the second
    // window.
    TWindow Writer;
    Writer.Type("plain");
    Writer->FSavedFileName = File;
    ASSERT_TRUE(Writer->SaveDocument());
  }
  EXPECT_FALSE(mvx::IsMCLFileProtected(File));
  TWindow W;
  // The answer stays empty, so a prompt that did appear would also make the open fail.
  TPrompt Prompt(W);
  ASSERT_TRUE(Open(W, File));
  EXPECT_EQ(Prompt.Asked, 0);
  EXPECT_EQ(W.Text(), "plain");
  EXPECT_EQ(W->FDocumentPassword, "");
}

TEST(CompressedRoad, InsertingPutsTheContentAtTheCaretAsOneStepOrLeavesTheDocument) {
  struct TCase {
    const char* Name;
    std::string Answer;
    bool Inserted;
    const char* Message;
  };
  const TCase Cases[] = {
      {"the right password", "right", true, nullptr},
      {"a wrong password", "wrong", false, InvalidMessage},
      {"a cancelled prompt", "", false, CancelledMessage},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    const std::string File = Home.Home.File("part.mvc");
    WriteProtected(File, "inside", "right");
    TWindow W;
    W.Type("headtail");
    // Offsets count from 1: position 5 is behind the four letters of "head", which gives
    // "headinsidetail".
    W.PlaceCaret(0, 5);
    // A password different from the file's, so that taking over the wrong one would be noticed.
    W->FDocumentPassword = "own";
    TPrompt Prompt(W);
    Prompt.Answer = Case.Answer;
    EXPECT_EQ(W.Actions->InsertFile(File), Case.Inserted);
    EXPECT_EQ(W.Text(), Case.Inserted ? "headinsidetail" : "headtail");
    EXPECT_EQ(W->FDocumentPassword, "own") << "an insert does not take the file's password";
    if (Case.Message) {
      ASSERT_EQ(W.Boxes.size(), 1u);
      EXPECT_EQ(W.Boxes[0].Text, Case.Message);
    } else {
      EXPECT_TRUE(W.Boxes.empty());
      // A single Undo must remove the whole insertion, however many items it brought in.
      W.Editor().Undo();
      EXPECT_EQ(W.Text(), "headtail") << "one undo step takes the insertion back";
    }
    W.BoxAnswer = QMessageBox::No;
  }
}

// Through the Save window: "Password?" ticked writes a protected container; Save As of a
// protected document keeps its password unless the box is cleared.
TEST(CompressedRoad, TheSaveWindowsPasswordBoxDecidesTheProtection) {
  struct TCase {
    const char* Name;
    std::string Before;  // the document's password
    int Box;             // -1 leave the box as shown, 0 clear it, 1 tick it and type "typed"
    std::string After;
  };
  const TCase Cases[] = {
      {"ticked and typed", "", 1, "typed"},
      {"shown ticked with the document's password", "kept", -1, "kept"},
      {"cleared", "kept", 0, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowHome Home;
    TWindow W;
    const std::string File = Home.Home.File("boxed.mvc");
    W.Type("words");
    W->FDocumentPassword = Case.Before;
    W.AnswerFileName = File;
    // The fixture's own answer is copied before the hook is replaced. The new hook calls the copy
    // at its end; calling W->RunFileWindow there would call itself without end.
    auto Answer = W->RunFileWindow;
    W->RunFileWindow = [&](QFileDialog& Window) {
      // A cast to a reference throws if any other window turns up, so a wrong window cannot pass
      // unnoticed.
      auto& Save = dynamic_cast<mvx::app::TSaveFrm&>(Window);
      // The window is shown and its events handled before any box is touched, so the settings
      // below come after whatever showing it sets up.
      Save.show();
      QApplication::processEvents();
      Save.ComboBox1->setCurrentIndex(1);
      // With -1 neither branch runs, and the box keeps the state the window gave it from the
      // document's password.
      if (Case.Box == 0)
        Save.pwcb->setChecked(false);
      if (Case.Box == 1) {
        Save.pwcb->setChecked(true);
        Save.pwedit->setText("typed");
      }
      return Answer(Window);
    };
    ASSERT_TRUE(W->SaveAsDocument());
    EXPECT_EQ(W->FDocumentPassword, Case.After);
    // Protection has to match the password left in the window: none for an empty one, otherwise
    // protected.
    EXPECT_EQ(mvx::IsMCLFileProtected(File), !Case.After.empty());
    TWindow Again;
    TPrompt Prompt(Again);
    // In the cleared case this is empty, so any prompt would be cancelled; the open succeeds only
    // if the file needs no password.
    Prompt.Answer = Case.After;
    ASSERT_TRUE(Open(Again, File));
    EXPECT_EQ(Again.Text(), "words");
  }
}

TEST(CompressedRoad, TheCommandLineAndTheOpenWindowOpenCompressedFiles) {
  TWindowHome Home;
  const std::string File = Home.Home.File("Inbox/locked.mvc");
  // The folder must exist before the container is written into it.
  fs::create_directories(Home.Home.File("Inbox"));
  WriteProtected(File, "from afar", "key");
  {
    // The window is created with the file as its argument but not yet shown, which leaves time to
    // install the prompt; ShowWindow then opens the file and asks.
    TWindow W({File}, false);
    TPrompt Prompt(W);
    Prompt.Answer = "key";
    W.ShowWindow();
    EXPECT_EQ(Prompt.Asked, 1);
    EXPECT_EQ(W.Text(), "from afar");
    EXPECT_EQ(W->windowTitle().toStdString(), "MVX - locked.mvc");
    EXPECT_EQ(W->FDocumentPassword, "key");
  }
  TWindow W;
  TPrompt Prompt(W);
  Prompt.Answer = "key";
  std::string Folder, Personal;
  // The capture copies the previous hook before the assignment replaces it, so the new one can
  // look at the window and then pass it on.
  W->RunFileWindow = [&, Answer = W->RunFileWindow](QFileDialog& Window) {
    auto& Open = dynamic_cast<mvx::app::TOpenFrm&>(Window);
    // Read before the window is answered, so this is the folder it started in.
    Folder = Open.ListFolder();
    Personal = Open.PersonalFolder;
    return Answer(Window);
  };
  W.AnswerFileName = File;
  W->btnOpen->click();
  EXPECT_EQ(W.Text(), "from afar");
  EXPECT_EQ(Personal, W->FDocumentFolder);
  // ListFolder gives the path without a final slash, while the window's own folder fields end in
  // one.
  EXPECT_EQ(Folder + "/", W->FDocumentFolder) << "the first open starts in the document folder";
  EXPECT_EQ(W->FLastOpenFolder, Home.Home.File("Inbox/"));
  // The second click overwrites Folder, which must now be the folder of the file opened just
  // before.
  W->btnOpen->click();
  EXPECT_EQ(Folder, Home.Home.File("Inbox")) << "then in the last one's";
}

}  // namespace
}  // namespace mvx::test
