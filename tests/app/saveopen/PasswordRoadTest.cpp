// The password road end to end: "Password?" ticked in the real Save window writes a protected
// compressed document; it opens from the command line and through the Open window with its
// password; saving it again keeps it protected unless the user clears the box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

#include "tests/app/saveopen/SaveOpenFixture.h"

namespace mvx::test {
namespace {

// Drives one document through writing, reopening and saving again under a password. A first window
// creates the protected file, and its bytes are kept as the starting point for six runs: two ways
// of opening times three ways of saving. Each run puts those bytes back, opens them in a new main
// window, adds a word, saves, and then checks both the window's state and the file as the document
// tool reads it. The password mixes non-ASCII letters, a space and an ampersand, so it also has to
// survive typing and encoding.
const char* const Secret = "Gänse&Füße 42";

// The dump of a compressed file read with Password (none: without asking for one).
ToolResult DumpWith(const std::string& File, const std::optional<std::string>& Password) {
  if (!Password)
    return MvxDoc({"dump", File});
  // The password goes in as the tool's input, ended by a line feed, and not as an argument.
  return MvxDoc({"dump", File, "--password"}, *Password + "\n");
}

// The file opens with Password only, and holds Words.
void ExpectProtected(const std::string& File, const std::string& Password,
                     const std::vector<std::string>& Expected) {
  SCOPED_TRACE(File);
  const ToolResult With = DumpWith(File, Password);
  // A failed assertion leaves only this helper: the remaining checks of this file are skipped, but
  // the calling test goes on.
  ASSERT_EQ(With.ExitCode, 0) << With.Errors;
  EXPECT_EQ(Words(DumpText(With.Output)), Expected);
  EXPECT_NE(DumpWith(File, std::nullopt).ExitCode, 0) << "read without a password";
  EXPECT_NE(DumpWith(File, "wrong").ExitCode, 0) << "read with a wrong password";
}

TEST(PasswordRoad, ATickedPasswordProtectsTheFileThatOpensAndSavesWithIt) {
  TWindowHome Home;
  std::string File;
  {
    TRealWindow W;
    W.Type("Geheime Notiz");
    ASSERT_TRUE(SaveAsThroughTheWindow(W, {"", 1, "secret.mvc", Secret}));
    File = W->FDocumentFolder + "secret.mvc";
    EXPECT_EQ(W->FSavedFileName, File);
    EXPECT_EQ(W->FDocumentPassword, Secret);
    EXPECT_EQ(W->windowTitle().toStdString(), "MVX - secret.mvc");
    EXPECT_FALSE(W.Editor().Modified());
    ExpectProtected(File, Secret, {"Geheime", "Notiz"});
  }
  // Read after the first window is gone, so the bytes are those of a finished save.
  const std::string Protected = ReadFileBytes(File);

  struct TOpen {
    const char* Name;
    bool CommandLine;  // else the Open button and the Open window
  };
  struct TSave {
    const char* Name;
    int Tag;                              // 2 Save, 3 Save As
    // An empty string clears the box, while no value leaves it untouched; the Save row never reads
    // this.
    std::optional<std::string> Password;  // what Save As does with "Password?"
    bool StaysProtected;
  };
  const TOpen Opens[] = {{"from the command line", true}, {"through the Open window", false}};
  const TSave Saves[] = {
      {"Save", 2, std::nullopt, true},
      {"Save As leaving the box as shown", 3, std::nullopt, true},
      {"Save As with the box cleared", 3, std::string(), false},
  };
  for (const TOpen& Open : Opens) {
    for (const TSave& Save : Saves) {
      SCOPED_TRACE(std::string(Open.Name) + ", " + Save.Name);
      // The Save row overwrites File, so without this the next run would open a text that already
      // holds "Neue".
      WriteFileBytes(File, Protected);
      int Asked = 0;
      // Has to be set before the window first shows, because a command-line document is opened,
      // and its password asked for, during that show.
      const auto Prepare = [&](TWindow& W) {
        W->AskPassword = [&](std::string& Password) {
          ++Asked;
          Password = Secret;
          return true;
        };
      };
      TRealWindow W(Open.CommandLine ? std::vector<std::string>{File} : std::vector<std::string>{},
                    Prepare);
      if (!Open.CommandLine) {
        // Must exist before the click: its timer does the steps while the click is still inside
        // the window's modal loop.
        TWhenShown<mvx::app::TOpenFrm> OpenWindow([&](mvx::app::TOpenFrm& Frm) {
          Frm.SetListFolder(std::filesystem::path(File).parent_path().string());
          TypeFileName(Frm.FileNameEdit, "secret.mvc");
          PressEnter(Frm.FileNameEdit);
        });
        W->btnOpen->click();
        QApplication::processEvents();
        EXPECT_EQ(OpenWindow.Shown(), 1);
      }
      EXPECT_EQ(Asked, 1) << "the password is asked for once";
      EXPECT_TRUE(W.Boxes.empty()) << W.Boxes.front().Text;
      EXPECT_EQ(W.Text(), "Geheime Notiz");
      EXPECT_EQ(W->windowTitle().toStdString(), "MVX - secret.mvc");
      EXPECT_EQ(W->FSavedFileName, File);
      EXPECT_EQ(W->FDocumentPassword, Secret);
      EXPECT_FALSE(W.Editor().Modified());

      W.PlaceCaret(0, 1);
      W.Type("Neue ");
      std::string Target = File;
      if (Save.Tag == 2) {
        // With no steps given, an unexpected dialog is counted and cancelled, so it fails the
        // check below and does not block the test.
        TWhenShown<QDialog> NoWindow;
        W->btnSave->click();
        QApplication::processEvents();
        EXPECT_EQ(NoWindow.Shown(), 0);
      } else {
        Target = W->FDocumentFolder + "copy.mvc";
        // The window shows the document's password ticked.
        bool ShownTicked = false;
        std::string ShownPassword;
        TWhenShown<mvx::app::TSaveFrm> SaveWindow([&](mvx::app::TSaveFrm& Frm) {
          ChooseType(Frm.ComboBox1, 1);
          // Read before FillSaveWindow runs, since the last row clears the box there.
          ShownTicked = Frm.pwcb->isChecked() && Frm.pwcb->isVisible();
          ShownPassword = Frm.pwedit->text().toStdString();
          FillSaveWindow(Frm, {"", 1, "copy.mvc", Save.Password});
        });
        W->btnSaveAs->click();
        QApplication::processEvents();
        EXPECT_EQ(SaveWindow.Shown(), 1);
        EXPECT_TRUE(ShownTicked);
        EXPECT_EQ(ShownPassword, Secret);
      }
      EXPECT_TRUE(W.Boxes.empty()) << W.Boxes.front().Text;
      EXPECT_FALSE(W.Editor().Modified());
      EXPECT_EQ(W->FSavedFileName, Target);
      if (Save.StaysProtected) {
        EXPECT_EQ(W->FDocumentPassword, Secret);
        ExpectProtected(Target, Secret, {"Neue", "Geheime", "Notiz"});
      } else {
        EXPECT_EQ(W->FDocumentPassword, "");
        const ToolResult Plain = DumpWith(Target, std::nullopt);
        ASSERT_EQ(Plain.ExitCode, 0) << "no password any more: " << Plain.Errors;
        EXPECT_EQ(Words(DumpText(Plain.Output)),
                  (std::vector<std::string>{"Neue", "Geheime", "Notiz"}));
      }
      // Holds for the two Save As rows only; Save has Target equal to File, which now rightly
      // differs from the first bytes.
      if (Target != File) {
        EXPECT_EQ(ReadFileBytes(File), Protected) << "Save As leaves the opened file";
      }
      // The runs share one home, so the copy is removed to let the next Save As start without it;
      // after a plain Save there is none and the call does nothing.
      std::filesystem::remove(W->FDocumentFolder + "copy.mvc");
    }
  }
}

}  // namespace
}  // namespace mvx::test
