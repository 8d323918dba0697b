// Registering the file types in a test user's data folder: valid desktop file, our types known
// to another process, nothing changed by a second run, other programs' bindings taken over.
#include "app/shell/FileTypes.h"

#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include <sys/stat.h>

namespace mvx::app {
namespace {

namespace fs = std::filesystem;
using mvx::test::ReadFileBytes;
using mvx::test::RunTool;
using mvx::test::ScopedEnv;
using mvx::test::TempDir;

// Runs RegisterFileTypes for a throwaway user and checks both the files it writes and what the
// desktop tools and a second process make of them. The fixture points HOME and the XDG folders
// into a temporary folder before each test, so the real user's bindings stay out of it. The tests
// then read the outcome back from the desktop file, from a snapshot of the folders or from
// xdg-mime. Those that need the real tools begin with this macro, which expands in the test body
// so that a return inside it leaves the test; the last two tests do without.
#define REQUIRE_DESKTOP_TOOLS()                                                                    \
  do {                                                                                             \
    MVX_REQUIRE_TOOL("update-mime-database");                                                      \
    MVX_REQUIRE_TOOL("update-desktop-database");                                                   \
    MVX_REQUIRE_TOOL("xdg-mime");                                                                  \
    MVX_REQUIRE_TOOL("desktop-file-validate");                                                     \
  } while (0)

class FileTypes : public ::testing::Test {
protected:
  // Must stay the first member: the paths below are built from it, and members are destroyed in
  // reverse order, so the environment is put back before this folder object goes.
  TempDir Root;
  std::string Home = Root.File("home");
  std::string Data = Root.File("data");
  std::string Config = Root.File("config");
  std::unique_ptr<ScopedEnv> Env;

  void SetUp() override {
    // Only the home folder is made here. Data and Config are left missing, so registration has to
    // create what it needs, and a refused path can be shown to have created nothing.
    fs::create_directories(Home);
    // Desktop-neutral: xdg-mime then keeps the defaults in $XDG_CONFIG_HOME/mimeapps.list.
    Env = std::make_unique<ScopedEnv>(
        std::initializer_list<std::pair<const char*, std::optional<std::string>>>{
            {"HOME", Home},
            {"XDG_DATA_HOME", Data},
            {"XDG_CONFIG_HOME", Config},
            {"XDG_CURRENT_DESKTOP", std::nullopt},
            {"DESKTOP_SESSION", std::nullopt},
            {"KDE_FULL_SESSION", std::nullopt},
            {"GNOME_DESKTOP_SESSION_ID", std::nullopt}});
  }

  // xdg-mime answers only with desktop files whose program exists: the probe stands in.
  std::string Program = mvx::test::ProbePath();

  std::string DesktopFile() const { return Data + "/applications/mvx.desktop"; }

  // Every file below the test's data and configuration folders with its bytes and change time.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> Files;
    for (const std::string& Top : {Data, Config, Home}) {
      // The iterator throws on a folder that does not exist, and the configuration folder may
      // never have been made.
      if (!fs::exists(Top))
        continue;
      for (const auto& Entry : fs::recursive_directory_iterator(Top)) {
        struct stat St;
        // lstat describes a symbolic link itself rather than the file it points to.
        if (::lstat(Entry.path().c_str(), &St) != 0)
          continue;
        std::ostringstream Info;
        // Inode and change time down to the nanosecond reveal a file rewritten with the same
        // bytes, whether in place or by renaming a new one over it. Folders are recorded as well,
        // so a temporary file made and removed shows in its folder's time.
        Info << St.st_mode << " " << St.st_ino << " " << St.st_mtim.tv_sec << "."
             << St.st_mtim.tv_nsec;
        if (Entry.is_regular_file())
          Info << " " << ReadFileBytes(Entry.path());
        Files[Entry.path()] = Info.str();
      }
    }
    return Files;
  }

  // The output is returned with its line end, which is why the expected names finish in \n.
  std::string DefaultFor(const std::string& Type) {
    return RunTool({"xdg-mime", "query", "default", Type}).Output;
  }
};

TEST_F(FileTypes, RegistrationIsValidAndNamesOurTypesInAnotherProcess) {
  REQUIRE_DESKTOP_TOOLS();
  std::string Error;
  ASSERT_TRUE(RegisterFileTypes(Program, Error)) << Error;
  EXPECT_EQ(Error, "");

  const std::string Desktop = ReadFileBytes(DesktopFile());
  // The line breaks on both sides make this match the whole line. The path is expected without
  // quotes, so the probe's own path must not contain characters that need them.
  EXPECT_NE(Desktop.find("\nExec=" + Program + " %f\n"), std::string::npos) << Desktop;
  EXPECT_NE(
      Desktop.find("MimeType=application/x-mvx-document;application/x-mvx-compressed-document;"),
      std::string::npos);
  const mvx::test::ToolResult Validate = RunTool({"desktop-file-validate", DesktopFile()});
  EXPECT_EQ(Validate.ExitCode, 0) << Validate.Output << Validate.Errors;
  // The validator can print warnings and still exit with 0, so its output has to be empty too.
  EXPECT_EQ(Validate.Output + Validate.Errors, "");

  for (const char* Icon :
       {"/icons/hicolor/scalable/apps/mvx.svg",
        "/icons/hicolor/scalable/mimetypes/application-x-mvx-document.svg",
        "/icons/hicolor/scalable/mimetypes/application-x-mvx-compressed-document.svg"})
    EXPECT_TRUE(fs::is_regular_file(Data + Icon)) << Icon;
  // This cache is generated by update-mime-database, so its presence shows that the tool ran on
  // the test's data folder.
  EXPECT_TRUE(fs::is_regular_file(Data + "/mime/mime.cache"));

  // A fresh process with the same environment sees the types by the files' names.
  const mvx::test::ToolResult Mime =
      RunTool({mvx::test::ProbePath(), "mime", "x.mvd", "x.mvc", "x.MVD", "x.txt"});
  ASSERT_EQ(Mime.ExitCode, 0) << Mime.Errors;
  // x.MVD shows that the ending is matched whatever its case, and x.txt that a foreign type keeps
  // its usual name.
  EXPECT_EQ(Mime.Output, "application/x-mvx-document\napplication/x-mvx-compressed-document\n"
                         "application/x-mvx-document\ntext/plain\n");
  const std::string Comments = ReadFileBytes(Data + "/mime/packages/mvx.xml");
  EXPECT_NE(Comments.find("<comment>MVX Document</comment>"), std::string::npos);
  EXPECT_NE(Comments.find("<comment>MVX Compressed Document</comment>"), std::string::npos);

  EXPECT_EQ(DefaultFor("application/x-mvx-document"), "mvx.desktop\n");
  EXPECT_EQ(DefaultFor("application/x-mvx-compressed-document"), "mvx.desktop\n");
}

TEST_F(FileTypes, ASecondRunChangesNoFile) {
  REQUIRE_DESKTOP_TOOLS();
  std::string Error;
  ASSERT_TRUE(RegisterFileTypes(Program, Error)) << Error;
  // Taken after the first run, which may create anything; from here on not even a change time may
  // differ.
  const auto Before = Snapshot();
  ASSERT_TRUE(RegisterFileTypes(Program, Error)) << Error;
  EXPECT_EQ(Snapshot(), Before);
}

TEST_F(FileTypes, BindingsToAnotherProgramAreTakenOver) {
  REQUIRE_DESKTOP_TOOLS();
  std::string Error;
  // Plays the part of an earlier registration from another place. The program has to exist, or
  // xdg-mime would not answer with its desktop file.
  ASSERT_TRUE(RegisterFileTypes("/bin/true", Error)) << Error;
  // Another program also made itself the default for our compressed documents.
  mvx::test::WriteFileBytes(Data + "/applications/other.desktop",
                            "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/sh %f\n"
                            "MimeType=application/x-mvx-compressed-document;\n");
  ASSERT_EQ(
      RunTool({"xdg-mime", "default", "other.desktop", "application/x-mvx-compressed-document"})
          .ExitCode,
      0);
  // Proves that the other program really holds the binding; otherwise the checks after the second
  // registration could pass with nothing taken over.
  ASSERT_EQ(DefaultFor("application/x-mvx-compressed-document"), "other.desktop\n");

  ASSERT_TRUE(RegisterFileTypes(Program, Error)) << Error;
  EXPECT_NE(ReadFileBytes(DesktopFile()).find("\nExec=" + Program + " %f\n"), std::string::npos);
  EXPECT_EQ(DefaultFor("application/x-mvx-compressed-document"), "mvx.desktop\n");
  EXPECT_EQ(DefaultFor("application/x-mvx-document"), "mvx.desktop\n");
}

TEST_F(FileTypes, ProgramPathsAreQuotedForTheExecKey) {
  REQUIRE_DESKTOP_TOOLS();
  const struct {
    const char* Path;
    // The expected line as it stands in the file. Two layers of escaping add up: inside quotes $
    // becomes \$, and the desktop file's string rules double that backslash, giving \\$. One
    // backslash in a path therefore ends up as four. A percent sign is doubled, because a single
    // one starts a field code such as %f, but needs no quotes.
    const char* Exec;
  } Cases[] = {
      {"/home/a b/mvx", R"(Exec="/home/a b/mvx" %f)"},
      {"/opt/$HOME/mvx", R"(Exec="/opt/\\$HOME/mvx" %f)"},
      {"/opt/back\\slash/mvx", R"(Exec="/opt/back\\\\slash/mvx" %f)"},
      {"/opt/100%/mvx", R"(Exec=/opt/100%%/mvx %f)"},
      {"/opt/\"q\"/mvx", R"(Exec="/opt/\\"q\\"/mvx" %f)"},
      {"/opt/b\xc3\xa4r/mvx", "Exec=/opt/b\xc3\xa4r/mvx %f"},
  };
  // All paths are registered in the same data folder, so each round must also replace the Exec
  // line of the one before.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    std::string Error;
    ASSERT_TRUE(RegisterFileTypes(Case.Path, Error)) << Error;
    const std::string Desktop = ReadFileBytes(DesktopFile());
    EXPECT_NE(Desktop.find(std::string("\n") + Case.Exec + "\n"), std::string::npos) << Desktop;
    const mvx::test::ToolResult Validate = RunTool({"desktop-file-validate", DesktopFile()});
    EXPECT_EQ(Validate.ExitCode, 0) << Validate.Output << Validate.Errors;
  }
}

TEST_F(FileTypes, PathsThatCannotBeRegisteredWriteNothing) {
  // Refused are an empty path, two relative ones, one whose line break would split the Exec line,
  // and one with the byte 0xff, which never occurs in UTF-8.
  for (const char* Path : {"", "mvx", "relative/mvx", "/opt/line\nbreak/mvx", "/opt/bad\xff/mvx"}) {
    SCOPED_TRACE(Path);
    std::string Error;
    EXPECT_FALSE(RegisterFileTypes(Path, Error));
    EXPECT_FALSE(Error.empty());
    // The data folder did not exist before, so its absence shows that the path is checked before
    // anything is created.
    EXPECT_FALSE(fs::exists(Data));
  }
}

TEST_F(FileTypes, AMissingProgramIsReportedInOneLine) {
  // The search path names a folder that is never created, so none of the tools can be found,
  // whatever is installed on the machine.
  const ScopedEnv NoPath{{"PATH", Root.File("empty-bin")}};
  std::string Error;
  EXPECT_FALSE(RegisterFileTypes("/opt/mvx/bin/mvx", Error));
  // Only one tool is named, although the others cannot be found either, and the message has no
  // line end.
  EXPECT_EQ(Error, "update-mime-database is not installed");
  EXPECT_TRUE(fs::is_regular_file(DesktopFile()));  // the files are in place for a later run
}

}  // namespace
}  // namespace mvx::app
