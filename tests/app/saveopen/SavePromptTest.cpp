// The unsaved-changes prompt of New and of closing the window, answered in its box, with the
// save that Yes runs storing the document, its Save As cancelled in the Save window, or the
// save failing: only No or a stored save lets the document go.
#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

#include "tests/app/saveopen/SaveOpenFixture.h"

namespace mvx::test {
namespace {

// Runs each mix of New or closing, three answers and three save outcomes, 2 × 3 × 3 = 18 rounds,
// with a fresh home and window for each. A round types text, may put an obstacle in the file's
// place, records the text, caption and names, triggers the prompt, and compares the window, the
// boxes and the disk with those records. How the save ends counts only after Yes. The box answer
// and the Save window's handler must be in place before the click or close that needs them.
enum class TSave { Stores, Cancelled, Fails };

const char* Describe(TSave Save) {
  switch (Save) {
  case TSave::Stores:
    return "the save stores";
  case TSave::Cancelled:
    return "its Save As is cancelled";
  case TSave::Fails:
    return "the save fails";
  }
  // Reached only by a value outside the enum; without it the function could end without returning
  // a string.
  return "";
}

const char* Describe(int Answer) {
  return Answer == QMessageBox::Yes ? "Yes" : Answer == QMessageBox::No ? "No" : "Cancel";
}

TEST(SavePrompt, OnlyNoOrAStoredSaveLetsTheDocumentGo) {
  for (const bool Closing : {false, true})
    for (const int Answer : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
      for (const TSave Save : {TSave::Stores, TSave::Cancelled, TSave::Fails}) {
        SCOPED_TRACE(std::string(Closing ? "close" : "New") + " × " + Describe(Answer) + " × " +
                     Describe(Save));
        TWindowHome Home;
        TRealWindow W;
        const std::string Folder = W->FDocumentFolder;
        const std::string Stored = Folder + "kept.mvd";
        const std::string Broken = Folder + "broken.mvd";
        W.Type("first words");
        // A failing save needs a document that already has a file: Yes then writes straight to
        // that path, which is why no Save window is expected for this case below.
        if (Save == TSave::Fails) {
          // A document with a file of its own, whose place then holds a folder.
          ASSERT_TRUE(SaveAsThroughTheWindow(W, {"", 0, "broken.mvd"}));
          ASSERT_EQ(W->FSavedFileName, Broken);
          W.Type(" more");
          // The regular file has to go first, as create_directory does not replace it with a
          // folder.
          std::filesystem::remove(Broken);
          std::filesystem::create_directory(Broken);
        }
        ASSERT_TRUE(W.Editor().Modified());
        // Taken after the failing case is arranged, so for Fails the saved name is already
        // broken.mvd. A refused New or close must leave all four values unchanged.
        const std::string Text = W.Text();
        const std::string Caption = W->windowTitle().toStdString();
        const std::string Saved = W->FSavedFileName;
        const std::string Name = W->FCurrentFileName;

        W.BoxAnswer = Answer;
        TWhenShown<mvx::app::TSaveFrm> SaveWindow([Save](mvx::app::TSaveFrm& Frm) {
          if (Save == TSave::Stores)
            FillSaveWindow(Frm, {"", 0, "kept.mvd"});
          else
            QTest::keyClick(&Frm, Qt::Key_Escape);
        });
        // No fatal assertion stands between here and GetCapturedStderr, so no early return can
        // leave the capture running into the next round.
        testing::internal::CaptureStderr();
        bool Closed = false;
        if (Closing)
          Closed = W.Close();
        else
          W->btnNew->click();
        QApplication::processEvents();
        const std::string Errors = testing::internal::GetCapturedStderr();

        // Yes with a cancelled Save As gives false, so the document must stay, just as after
        // Cancel.
        const bool Goes =
            Answer == QMessageBox::No || (Answer == QMessageBox::Yes && Save == TSave::Stores);
        const bool Saving = Answer == QMessageBox::Yes;
        ASSERT_GE(W.Boxes.size(), 1u);
        EXPECT_EQ(W.Boxes[0].Text, "Save changes to " + Name + "?");
        EXPECT_EQ(W.Boxes[0].Title, "Confirm");
        // A failing save adds its error box after the prompt, making two; a cancelled Save As adds
        // none.
        EXPECT_EQ(W.Boxes.size(), Saving && Save == TSave::Fails ? 2u : 1u) << W.Boxes.back().Text;
        EXPECT_EQ(SaveWindow.Shown(), Saving && Save != TSave::Fails ? 1 : 0) << "the Save window";
        EXPECT_EQ(std::filesystem::exists(Stored), Saving && Save == TSave::Stores);
        if (Save == TSave::Fails) {
          EXPECT_TRUE(std::filesystem::is_directory(Broken));
          // Compares two truth values: the error line must be there after Yes and must be missing
          // after No or Cancel, when no save was tried.
          EXPECT_EQ(Errors.find("mvx: " + Broken) != std::string::npos, Saving) << Errors;
        }
        if (std::filesystem::exists(Stored)) {
          const ToolResult Dump = MvxDoc({"dump", Stored});
          EXPECT_EQ(Words(DumpText(Dump.Output)), Words(Text)) << Dump.Errors;
        }
        if (Goes) {
          if (Closing) {
            EXPECT_TRUE(Closed);
            EXPECT_FALSE(W->isVisible());
          } else {
            EXPECT_EQ(W.Text(), "");
            EXPECT_EQ(W->windowTitle().toStdString(), "MVX - Untitled.mvc");
            EXPECT_EQ(W->FSavedFileName, "");
            EXPECT_FALSE(W.Editor().Modified());
          }
        } else {
          EXPECT_FALSE(Closed);
          EXPECT_TRUE(W->isVisible());
          EXPECT_EQ(W.Text(), Text);
          EXPECT_TRUE(W.Editor().Modified());
          EXPECT_EQ(W->PanelModified->text().toStdString(), "Modified");
          EXPECT_EQ(W->windowTitle().toStdString(), Caption);
          EXPECT_EQ(W->FSavedFileName, Saved);
          EXPECT_EQ(W->FCurrentFileName, Name);
        }
        // A kept document is still modified, so a later prompt, such as one while the window is
        // taken down, gets an answer that lets it go.
        W.BoxAnswer = QMessageBox::No;
      }
}

}  // namespace
}  // namespace mvx::test
