// Saving where the file cannot be written, in every format: a folder in the file's place, a
// folder that became a regular file, a read-only file system and a full one. And saving through
// a symbolic link and over a file with its own mode and owner.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <unistd.h>

#include "tests/app/saveopen/SaveOpenFixture.h"

namespace mvx::test {
namespace {

struct TFormat {
  const char* Name;
  int Position;
  const char* FileName;
};

const TFormat Formats[] = {
    {"native", 0, "doc.mvd"},           {"compressed", 1, "doc.mvc"},  {"RTF", 2, "doc.rtf"},
    {"single-byte text", 3, "doc.txt"}, {"UTF-16 text", 4, "doc.txt"}, {"XML", 5, "doc.xml"},
    {"Palm DOC", 7, "doc.pdb"},
};

// What takes the place of a written file. Folder is where it was saved (below the test's
// folder); Break makes File unwritable and names what must stay as it is.
struct TObstacle {
  const char* Name;
  const char* Folder;
  bool OwnFileSystem;  // Folder is a small file system of its own
  const char* Reason;  // what the user is told, in part
  // Returns the path that must keep its bytes (or, when it is a folder, stay one).
  std::function<std::string(const std::string& Folder, const std::string& File,
                            TSmallFileSystem* Disk)>
      Break;
};

std::string Lines(const std::string& Errors, const std::string& Start) {
  std::istringstream In(Errors);
  std::string Kept;
  for (std::string Line; std::getline(In, Line);)
    if (Line.rfind(Start, 0) == 0)
      Kept += Line + "\n";
  return Kept;
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::filesystem::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

TEST(SaveTargets, AFileThatCannotBeWrittenIsReportedAndTheDocumentKept) {
  const TObstacle Obstacles[] = {
      {"a folder in the file's place", "folder", false, "Is a directory",
       [](const std::string&, const std::string& File, TSmallFileSystem*) {
         std::filesystem::remove(File);
         std::filesystem::create_directory(File);
         WriteFileBytes(File + "/inside", "kept");
         return File;
       }},
      {"the file's folder became a regular file", "sub", false, "Not a directory",
       [](const std::string& Folder, const std::string&, TSmallFileSystem*) {
         std::filesystem::rename(Folder, Folder + ".moved");
         WriteFileBytes(Folder, "a regular file");
         return Folder;
       }},
      {"a read-only file system", "disk", true, "Read-only file system",
       [](const std::string&, const std::string& File, TSmallFileSystem* Disk) {
         EXPECT_TRUE(Disk->MakeReadOnly());
         return File;
       }},
      {"a full file system", "disk", true, "No space left on device",
       [](const std::string&, const std::string& File, TSmallFileSystem* Disk) {
         EXPECT_TRUE(Disk->Fill());
         return File;
       }},
  };
  TWindowHome Home;
  const std::string Fixture = Home.Home.File("fixture.rtf");
  WriteFileBytes(Fixture, FixtureRTF());
  for (const TObstacle& Obstacle : Obstacles) {
    for (const TFormat& Format : Formats) {
      SCOPED_TRACE(std::string(Obstacle.Name) + ", " + Format.Name);
      TempDir Base;
      const std::string Folder = Base.File(Obstacle.Folder);
      std::optional<TSmallFileSystem> Disk;
      if (Obstacle.OwnFileSystem) {
        Disk.emplace(Folder);
        if (!Disk->Mounted())
          GTEST_SKIP() << "no small file system could be mounted on " << Folder << " ("
                       << Disk->Error() << "): the read-only and full cases were not checked";
      } else {
        std::filesystem::create_directories(Folder);
      }
      TRealWindow W({Fixture});
      ASSERT_TRUE(SaveAsThroughTheWindow(W, {Folder, Format.Position, Format.FileName}));
      const std::string File = Folder + "/" + Format.FileName;
      ASSERT_EQ(W->FSavedFileName, File);
      W.PlaceCaret(0, 1);
      W.Type("Zusatz ");
      const std::string Kept = Obstacle.Break(Folder, File, Disk ? &*Disk : nullptr);
      const bool KeptIsFolder = std::filesystem::is_directory(Kept);
      const std::string KeptBytes = KeptIsFolder ? "" : ReadFileBytes(Kept);
      const std::string Text = W.Text();
      const std::string Caption = W->windowTitle().toStdString();
      const std::string Name = W->FCurrentFileName;
      const std::string Password = W->FDocumentPassword;

      const std::vector<std::string> Beside = Entries(std::filesystem::path(Kept).parent_path());

      // A save that fails: one box naming the file and the reason, one line on standard error,
      // the old file as it was, the document as it was, still modified, under its name.
      const auto ExpectRefused = [&](const std::string& Target, size_t Boxes) {
        ASSERT_EQ(W.Boxes.size(), Boxes);
        EXPECT_EQ(W.Boxes.back().Title, "Error");
        EXPECT_NE(W.Boxes.back().Text.find(Target), std::string::npos) << W.Boxes.back().Text;
        EXPECT_NE(W.Boxes.back().Text.find(Obstacle.Reason), std::string::npos)
            << W.Boxes.back().Text;
        const std::string Said = Lines(testing::internal::GetCapturedStderr(), "mvx: ");
        EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
        EXPECT_EQ(Said.rfind("mvx: " + Target + ": ", 0), 0u) << Said;
        EXPECT_NE(Said.find(Obstacle.Reason), std::string::npos) << Said;
        if (KeptIsFolder) {
          EXPECT_TRUE(std::filesystem::is_directory(Kept));
          EXPECT_EQ(ReadFileBytes(Kept + "/inside"), "kept");
        } else {
          EXPECT_EQ(ReadFileBytes(Kept), KeptBytes) << "the old file byte for byte";
        }
        EXPECT_EQ(W.Text(), Text);
        EXPECT_TRUE(W.Editor().Modified());
        EXPECT_EQ(W->PanelModified->text().toStdString(), "Modified");
        EXPECT_EQ(W->FSavedFileName, File);
        EXPECT_EQ(W->windowTitle().toStdString(), Caption);
        EXPECT_EQ(W->FCurrentFileName, Name);
        EXPECT_EQ(W->FDocumentPassword, Password);
        EXPECT_FALSE(W->bsSkinGauge1->isVisible()) << "the gauge is hidden after a failed save";
        EXPECT_EQ(Entries(std::filesystem::path(Kept).parent_path()), Beside)
            << "nothing of the failed save is left";
      };
      {
        SCOPED_TRACE("Save");
        W.Boxes.clear();
        TWhenShown<QDialog> NoWindow;
        testing::internal::CaptureStderr();
        W->btnSave->click();
        QApplication::processEvents();
        EXPECT_EQ(NoWindow.Shown(), 0);
        ExpectRefused(File, 1);
      }
      // Save As where the folder still is: onto the folder in the file's place (agreeing to
      // replace it), or to a new name; for the compressed document with a new password.
      if (std::filesystem::is_directory(Folder)) {
        SCOPED_TRACE("Save As");
        const bool Replace = KeptIsFolder;
        const std::string Other =
            Replace ? Format.FileName
                    : std::string("other") + std::filesystem::path(File).extension().string();
        W.Boxes.clear();
        W.BoxAnswer = QMessageBox::Ok;
        testing::internal::CaptureStderr();
        const bool Shown = SaveAsThroughTheWindow(
            W, {Folder, Format.Position, Other,
                Format.Position == 1 ? std::optional<std::string>("neu") : std::nullopt});
        EXPECT_TRUE(Shown);
        ExpectRefused(Folder + "/" + Other, Replace ? 2 : 1);
        if (Replace) {
          EXPECT_EQ(W.Boxes.front().Text, "That file exists! Do you want to replace it?");
        }
      }
      W.BoxAnswer = QMessageBox::No;
    }
  }
}

TEST(SaveTargets, ALinkStaysALinkAndTheFileKeepsItsModeAndOwner) {
  const uid_t Owner = 1234;
  const gid_t Group = 1235;
  // Only root may give a file another owner; others check the link and the mode.
  const bool OtherOwner = ::geteuid() == 0;
  TWindowHome Home;
  const std::string Fixture = Home.Home.File("fixture.rtf");
  WriteFileBytes(Fixture, FixtureRTF());
  for (const bool Link : {true, false}) {
    for (const TFormat& Format : Formats) {
      SCOPED_TRACE(std::string(Link ? "through a link, " : "the file itself, ") + Format.Name);
      TempDir Base;
      const std::string Real = Base.File("real/") + Format.FileName;
      std::filesystem::create_directories(Base.File("real"));
      TRealWindow W({Fixture});
      ASSERT_TRUE(SaveAsThroughTheWindow(W, {Base.File("real"), Format.Position, Format.FileName}));
      ASSERT_EQ(::chmod(Real.c_str(), 0640), 0);
      if (OtherOwner) {
        ASSERT_EQ(::chown(Real.c_str(), Owner, Group), 0);
      }
      const std::string Target = Link ? Base.File(Format.FileName) : Real;
      const std::string LinkText = std::string("real/") + Format.FileName;
      if (Link)
        std::filesystem::create_symlink(LinkText, Target);
      const auto Expect = [&](const char* Step, const char* Word) {
        SCOPED_TRACE(Step);
        if (Link) {
          EXPECT_TRUE(std::filesystem::is_symlink(Target)) << "the link stays a link";
          EXPECT_EQ(std::filesystem::read_symlink(Target).string(), LinkText);
        }
        struct stat St {};
        ASSERT_EQ(::lstat(Real.c_str(), &St), 0);
        EXPECT_TRUE(S_ISREG(St.st_mode));
        EXPECT_EQ(St.st_mode & 07777, 0640u);
        if (OtherOwner) {
          EXPECT_EQ(St.st_uid, Owner);
          EXPECT_EQ(St.st_gid, Group);
        }
        std::vector<std::string> Args{"dump", Real};
        if (Format.Position == 3)
          Args.insert(Args.end(), {"--codepage", "1252"});
        const ToolResult Dump = MvxDoc(Args);
        EXPECT_NE(Dump.Output.find(Word), std::string::npos)
            << "the file linked to has the content" << Dump.Errors;
        EXPECT_EQ(Entries(Base.File("real")), std::vector<std::string>{Format.FileName})
            << "no temporary file";
      };

      // Save As onto the existing name, agreeing to replace it.
      W.PlaceCaret(0, 1);
      W.Type("Erste ");
      W.Boxes.clear();
      W.BoxAnswer = QMessageBox::Ok;
      ASSERT_TRUE(SaveAsThroughTheWindow(
          W, {Link ? Base.Path() : Base.File("real"), Format.Position, Format.FileName}));
      ASSERT_EQ(W.Boxes.size(), 1u);
      EXPECT_EQ(W.Boxes[0].Text, "That file exists! Do you want to replace it?");
      EXPECT_EQ(W->FSavedFileName, Target);
      Expect("Save As", "Erste");

      // Then Save.
      W.PlaceCaret(0, 1);
      W.Type("Zweite ");
      W->btnSave->click();
      QApplication::processEvents();
      EXPECT_EQ(W.Boxes.size(), 1u) << W.Boxes.back().Text;
      EXPECT_FALSE(W.Editor().Modified());
      Expect("Save", "Zweite");
      W.BoxAnswer = QMessageBox::No;
    }
  }
  if (!OtherOwner)
    GTEST_SKIP() << "not root: links and modes were checked, owners were not";
}

}  // namespace
}  // namespace mvx::test
