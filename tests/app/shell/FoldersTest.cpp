// The shell's folders: where they are, their modes, one work folder per process, work folders
// of ended processes removed, and a run without a settings folder.
#include "app/shell/Folders.h"

#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <sys/stat.h>

namespace mvx::app {
namespace {

namespace fs = std::filesystem;
using mvx::test::ScopedEnv;
using mvx::test::TempDir;

// Sets up the shell's folders for a throwaway user and checks where they lie, who may enter them
// and when work folders go away. SetUpFolders does this inside the test process, while StartChild
// and Finish run a probe process that holds a work folder of its own until its input is closed. A
// work folder belongs to one set-up: others must leave it alone while its process lives, and a
// later set-up clears it once that process has ended. Tests therefore hand each folder they set up
// to RemoveWorkFolder. ModeOf returns -1 for a path it cannot examine, which equals no real mode.
int ModeOf(const std::string& Path) {
  struct stat St;
  return ::stat(Path.c_str(), &St) == 0 ? int(St.st_mode & 07777) : -1;
}

bool IsFolder(const std::string& Path) {
  return fs::is_directory(Path);
}

bool StartsWith(const std::string& S, const std::string& Prefix) {
  // compare stops at the end of S, so a string shorter than the prefix is simply unequal.
  return S.compare(0, Prefix.size(), Prefix) == 0;
}

// A user whose home, configuration and temporary folders are fresh test folders.
class ShellFolders : public ::testing::Test {
protected:
  // Declared first because the paths below are built from it; being destroyed last, it also
  // outlives the changed environment.
  TempDir Root;
  std::string Home = Root.File("home");
  std::string Config = Root.File("config");
  std::string Tmp = Root.File("tmp");
  std::unique_ptr<ScopedEnv> Env;

  void SetUp() override {
    fs::create_directories(Home);
    // The temporary folder must exist, as on a real system. Config is not made, so the set-up has
    // to create it or cope with what a test puts there.
    fs::create_directories(Tmp);
    Env = std::make_unique<ScopedEnv>(
        std::initializer_list<std::pair<const char*, std::optional<std::string>>>{
            {"HOME", Home}, {"XDG_CONFIG_HOME", Config}, {"TMPDIR", Tmp}});
  }

  TShellFolders SetUpFolders(std::string* WarningOut = nullptr) {
    // Starts with text in it, so a set-up without trouble has to clear the warning rather than
    // just leave it alone.
    std::string Warning = "old";
    TShellFolders Folders = SetUpShellFolders(Warning);
    if (WarningOut)
      *WarningOut = Warning;
    return Folders;
  }

  // A probe process that has set up its folders and keeps them while it runs.
  struct TChild {
    // A QProcess can be neither copied nor moved; the pointer lets StartChild return the struct by
    // value.
    std::unique_ptr<QProcess> Process;
    std::string Work;
  };
  TChild StartChild() {
    TChild Child{std::make_unique<QProcess>(), {}};
    Child.Process->start(QString::fromStdString(mvx::test::ProbePath()), {"folders"});
    EXPECT_TRUE(Child.Process->waitForStarted(10000));
    // Waits until a whole line has arrived, since output may come in pieces. If the probe ends or
    // stays silent for 20 seconds the loop stops, the line read is empty and so is Work, which
    // callers can assert on.
    while (!Child.Process->canReadLine() && Child.Process->waitForReadyRead(20000)) {
    }
    Child.Work = QString::fromLocal8Bit(Child.Process->readLine()).trimmed().toStdString();
    return Child;
  }
  static void Finish(TChild& Child) {
    // The end of its input tells the probe to finish, so it leaves in the normal way and can
    // remove its work folder, unlike after kill.
    Child.Process->closeWriteChannel();
    EXPECT_TRUE(Child.Process->waitForFinished(20000));
  }
};

TEST_F(ShellFolders, LieWhereTheUserKeepsSettingsAndDocuments) {
  std::string Warning;
  const TShellFolders F = SetUpFolders(&Warning);
  EXPECT_EQ(Warning, "");
  EXPECT_TRUE(F.SettingsUsable);
  // Folder paths end in a slash, so a file name can be appended directly, as the tests do with
  // F.Work.
  EXPECT_EQ(F.Settings, Config + "/MVX/");
  EXPECT_EQ(F.Document, Home + "/Documents/Marrowlet/");
  EXPECT_EQ(F.Extract, Home + "/Documents/Marrowlet/Extract/");
  EXPECT_EQ(F.Temp, Tmp + "/");
  for (const std::string& Folder : {F.Settings, F.Document, F.Extract})
    EXPECT_TRUE(IsFolder(Folder)) << Folder;

  // The work folder is this process's own, inside Work/, and both are the user's alone.
  EXPECT_TRUE(StartsWith(F.Work, F.Settings + "Work/mvx-")) << F.Work;
  EXPECT_EQ(F.Work.back(), '/');
  EXPECT_TRUE(IsFolder(F.Work));
  // The mode is exact: 0700 gives the user full access and leaves no bit for group or others.
  EXPECT_EQ(ModeOf(F.Settings + "Work"), 0700);
  EXPECT_EQ(ModeOf(F.Work), 0700);
  RemoveWorkFolder(F);
  EXPECT_FALSE(fs::exists(F.Work));
  // Only the set-up's own folder goes; the shared parent stays, as other windows may have theirs
  // in it.
  EXPECT_TRUE(IsFolder(F.Settings + "Work"));
}

TEST_F(ShellFolders, WithoutAConfigurationHomeTheDefaultIsDotConfig) {
  const ScopedEnv NoConfig{{"XDG_CONFIG_HOME", std::nullopt}};
  const TShellFolders F = SetUpFolders();
  EXPECT_EQ(F.Settings, Home + "/.config/MVX/");
  RemoveWorkFolder(F);

  // A relative value is not a base folder either.
  const ScopedEnv Relative{{"XDG_CONFIG_HOME", "relative/config"}};
  const TShellFolders G = SetUpFolders();
  EXPECT_EQ(G.Settings, Home + "/.config/MVX/");
  RemoveWorkFolder(G);
}

TEST_F(ShellFolders, TheDocumentsFolderComesFromTheUsersFolderNames) {
  fs::create_directories(Config);
  // $HOME is written literally, so the set-up has to replace it with the home folder to arrive at
  // Home/Dokumente.
  mvx::test::WriteFileBytes(Config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  const TShellFolders F = SetUpFolders();
  EXPECT_EQ(F.Document, Home + "/Dokumente/Marrowlet/");
  EXPECT_TRUE(IsFolder(F.Document));
  RemoveWorkFolder(F);
}

TEST_F(ShellFolders, AWorkFolderModeIsMadePrivate) {
  // Made in advance with a mode open to others, so that the set-up meets an existing folder and
  // has to tighten it, not just create a new one correctly.
  fs::create_directories(Config + "/MVX/Work");
  ::chmod((Config + "/MVX/Work").c_str(), 0755);
  const TShellFolders F = SetUpFolders();
  EXPECT_EQ(ModeOf(Config + "/MVX/Work"), 0700);
  RemoveWorkFolder(F);
}

TEST_F(ShellFolders, TwoWindowsGetTwoWorkFoldersAndNeitherRemovesTheOther) {
  const TShellFolders A = SetUpFolders();
  const TShellFolders B = SetUpFolders();  // a second set-up sees A's folder in use
  EXPECT_NE(A.Work, B.Work);
  EXPECT_TRUE(IsFolder(A.Work));
  // With a file inside, the later checks notice a folder that was emptied or made anew, not only
  // one that is missing.
  mvx::test::WriteFileBytes(A.Work + "template.mvd", "x");

  // Two processes as well.
  TChild First = StartChild();
  TChild Second = StartChild();
  ASSERT_FALSE(First.Work.empty());
  ASSERT_FALSE(Second.Work.empty());
  EXPECT_NE(First.Work, Second.Work);
  EXPECT_NE(First.Work, A.Work);
  EXPECT_TRUE(IsFolder(First.Work));
  EXPECT_TRUE(IsFolder(Second.Work));
  // Both probes have run their set-up by now, so this shows that clearing in another process
  // spares a folder still in use here.
  EXPECT_TRUE(fs::exists(A.Work + "template.mvd"));
  Finish(First);
  Finish(Second);
  EXPECT_FALSE(fs::exists(First.Work));  // each removes its own at exit
  EXPECT_FALSE(fs::exists(Second.Work));
  EXPECT_TRUE(fs::exists(A.Work + "template.mvd"));
  RemoveWorkFolder(B);
  EXPECT_TRUE(IsFolder(A.Work));
  RemoveWorkFolder(A);
}

TEST_F(ShellFolders, WorkFoldersOfEndedProcessesAreRemovedAtStart) {
  TChild Killed = StartChild();
  ASSERT_FALSE(Killed.Work.empty());
  mvx::test::WriteFileBytes(Killed.Work + "left.txt", "x");
  // The left folder holds a file and a subfolder, so removal has to work on a whole tree.
  fs::create_directories(Killed.Work + "sub");
  Killed.Process->kill();
  ASSERT_TRUE(Killed.Process->waitForFinished(20000));
  ASSERT_TRUE(IsFolder(Killed.Work));  // a killed process leaves its folder

  // What is not a work folder of ours stays.
  const std::string WorkRoot = Config + "/MVX/Work/";
  mvx::test::WriteFileBytes(WorkRoot + "notes.txt", "keep");
  // Near misses for the name: this one has the prefix but not the rest of the form, and
  // other-123456 has a number but not the prefix. Neither may be taken for a work folder.
  fs::create_directories(WorkRoot + "mvx-short");
  fs::create_directories(WorkRoot + "other-123456");

  // Started before the set-up below, so that one meets both an ended owner and a living one. The
  // probe's own set-up may already have removed the killed one's folder; the checks hold either
  // way.
  TChild Running = StartChild();
  const TShellFolders F = SetUpFolders();
  EXPECT_FALSE(fs::exists(Killed.Work));
  EXPECT_TRUE(IsFolder(Running.Work));
  EXPECT_TRUE(fs::exists(WorkRoot + "notes.txt"));
  EXPECT_TRUE(IsFolder(WorkRoot + "mvx-short"));
  EXPECT_TRUE(IsFolder(WorkRoot + "other-123456"));
  Finish(Running);
  RemoveWorkFolder(F);
}

TEST_F(ShellFolders, WithoutASettingsFolderSettingsAreUnsavedAndWorkIsPrivate) {
  // Cases that leave no settings folder: a file where the configuration home or "MVX" would be.
  for (const std::string& InTheWay : {Config, Config + "/MVX"}) {
    SCOPED_TRACE(InTheWay);
    // Clears the previous round, which left a regular file at Config where the second case needs a
    // folder.
    fs::remove_all(Config);
    fs::create_directories(fs::path(InTheWay).parent_path());
    mvx::test::WriteFileBytes(InTheWay, "not a folder");
    std::string Warning;
    const TShellFolders F = SetUpFolders(&Warning);
    EXPECT_FALSE(F.SettingsUsable);
    // The warning must name the folder the user would look for, even when the obstacle is its
    // parent, and must fit on one line.
    EXPECT_NE(Warning.find(Config + "/MVX/"), std::string::npos) << Warning;
    EXPECT_TRUE(StartsWith(Warning, "the settings folder ")) << Warning;
    EXPECT_EQ(Warning.find('\n'), std::string::npos) << Warning;
    EXPECT_TRUE(StartsWith(F.Work, Tmp + "/mvx-work-")) << F.Work;
    EXPECT_EQ(ModeOf(F.Work), 0700);
    EXPECT_EQ(F.Document, Home + "/Documents/Marrowlet/");  // documents do not settle here
    const TShellFolders G = SetUpFolders();
    // Work folders in the temporary folder are separate for each set-up too, just like those
    // beside the settings.
    EXPECT_NE(G.Work, F.Work);
    RemoveWorkFolder(G);
    RemoveWorkFolder(F);
    EXPECT_FALSE(fs::exists(F.Work));
  }
}

TEST_F(ShellFolders, WithoutAWorkFolderBesideTheSettingsWorkIsPrivateAndSettingsStay) {
  fs::create_directories(Config + "/MVX");
  mvx::test::WriteFileBytes(Config + "/MVX/Work", "not a folder");
  std::string Warning;
  const TShellFolders F = SetUpFolders(&Warning);
  // Unlike in the test before, only Work is blocked: the work folder moves to the temporary
  // folder, while settings can still be saved.
  EXPECT_TRUE(F.SettingsUsable);
  EXPECT_TRUE(StartsWith(Warning, "no work folder in " + Config + "/MVX/Work/")) << Warning;
  EXPECT_TRUE(StartsWith(F.Work, Tmp + "/mvx-work-")) << F.Work;
  RemoveWorkFolder(F);
  // The file in the way belongs to someone else, so neither set-up nor removal may delete or
  // change it.
  EXPECT_EQ(mvx::test::ReadFileBytes(Config + "/MVX/Work"), "not a folder");
}

TEST_F(ShellFolders, DocumentAndExtractFoldersFallBackWhenTheyCannotBeMade) {
  fs::create_directories(Home + "/Documents");
  mvx::test::WriteFileBytes(Home + "/Documents/Marrowlet", "file");
  const TShellFolders F = SetUpFolders();
  // With a file where Marrowlet should be, the document folder moves up one level and Extract is
  // made below that.
  EXPECT_EQ(F.Document, Home + "/Documents/");
  EXPECT_EQ(F.Extract, Home + "/Documents/Extract/");
  RemoveWorkFolder(F);

  fs::remove(Home + "/Documents/Marrowlet");
  fs::create_directories(Home + "/Documents/Marrowlet");
  mvx::test::WriteFileBytes(Home + "/Documents/Marrowlet/Extract", "file");
  const TShellFolders G = SetUpFolders();
  // When Extract alone cannot be made, it falls back to the configuration home, not to the
  // document folder.
  EXPECT_EQ(G.Extract, Config + "/");
  RemoveWorkFolder(G);
}

TEST_F(ShellFolders, RemovingAFolderItDidNotMakeDoesNothing) {
  TShellFolders None;
  RemoveWorkFolder(None);  // an empty path must never mean "here"
  None.Work = Tmp + "/";
  RemoveWorkFolder(None);  // not made by SetUpShellFolders: left alone
  // The folder exists and could be deleted by this user, so a removal that went by the path alone
  // would show here.
  EXPECT_TRUE(IsFolder(Tmp));
}

}  // namespace
}  // namespace mvx::app
