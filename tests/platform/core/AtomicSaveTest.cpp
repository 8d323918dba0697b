// Saving as a desktop user meets it: through a link, over a file with its own mode and owner,
// over a read-only file, and a save killed half-way. Each case runs with the unnamed temporary
// file and with the named one that file systems without unnamed files get.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

using mvx::test::ReadFileBytes;
using mvx::test::TempDir;
using mvx::test::WriteFileBytes;

namespace {

std::set<std::string> Names(const std::string& Folder) {
  std::set<std::string> Result;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Result.insert(Entry.path().filename().string());
  return Result;
}

void Save(const std::string& Name, const std::string& Bytes) {
  TAtomicFileStream File(Name);
  File.WriteString(Bytes);
  File.Commit();
}

struct stat StatOf(const std::string& Name) {
  struct stat St {};
  EXPECT_EQ(::lstat(Name.c_str(), &St), 0) << Name;
  return St;
}

// Runs each test with unnamed temporary files (the parameter false) and with named ones.
class AtomicSave : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override { mvx::SetAtomicSaveUsesNamedFiles(GetParam()); }
  void TearDown() override { mvx::SetAtomicSaveUsesNamedFiles(false); }
  TempDir Dir;
};

TEST_P(AtomicSave, ThroughALinkWritesTheRealFile) {
  std::filesystem::create_directory(Dir.File("real"));
  const std::string Real = Dir.File("real/doc.txt");
  WriteFileBytes(Real, "old");
  ASSERT_EQ(::symlink("real/doc.txt", Dir.File("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("link.txt", Dir.File("link2.txt").c_str()), 0);  // a chain of two

  Save(Dir.File("link2.txt"), "new");
  EXPECT_TRUE(S_ISLNK(StatOf(Dir.File("link.txt")).st_mode));
  EXPECT_TRUE(S_ISLNK(StatOf(Dir.File("link2.txt")).st_mode));
  EXPECT_EQ(ReadFileBytes(Real), "new");
  EXPECT_EQ(Names(Dir.Path()), (std::set<std::string>{"real", "link.txt", "link2.txt"}));
  EXPECT_EQ(Names(Dir.File("real")), std::set<std::string>{"doc.txt"});

  // A link to a file not there yet: the save creates that file and the link stays.
  ASSERT_EQ(::symlink("real/later.txt", Dir.File("dangling.txt").c_str()), 0);
  Save(Dir.File("dangling.txt"), "made");
  EXPECT_TRUE(S_ISLNK(StatOf(Dir.File("dangling.txt")).st_mode));
  EXPECT_EQ(ReadFileBytes(Dir.File("real/later.txt")), "made");
}

// A name of the longest length a file may have still gets its temporary file beside it.
TEST_P(AtomicSave, SavesUnderTheLongestName) {
  const std::string Target = Dir.File(std::string(255, 'n'));
  WriteFileBytes(Target, "old");
  Save(Target, "new");
  EXPECT_EQ(ReadFileBytes(Target), "new");
  EXPECT_EQ(Names(Dir.Path()).size(), 1u);
}

TEST_P(AtomicSave, KeepsModeAndOwner) {
  const std::string Target = Dir.File("doc.mvd");
  WriteFileBytes(Target, "old");
  ASSERT_EQ(::chmod(Target.c_str(), 0640), 0);
  // The superuser can give the file to another user first; the save must keep that user.
  const bool Root = ::geteuid() == 0;
  if (Root) {
    ASSERT_EQ(::chown(Target.c_str(), 4321, 4322), 0);
  }
  const struct stat Before = StatOf(Target);

  Save(Target, "new");
  const struct stat After = StatOf(Target);
  EXPECT_EQ(ReadFileBytes(Target), "new");
  EXPECT_EQ(After.st_mode & 07777, 0640u);
  EXPECT_EQ(After.st_uid, Before.st_uid);
  EXPECT_EQ(After.st_gid, Before.st_gid);
  EXPECT_NE(After.st_ino, Before.st_ino);  // replaced, not written in place
  if (Root) {
    EXPECT_EQ(After.st_uid, 4321u);
  }
  EXPECT_EQ(Names(Dir.Path()), std::set<std::string>{"doc.mvd"});
}

TEST_P(AtomicSave, RefusesAFileTheUserCannotWrite) {
  const std::string Target = Dir.File("locked.txt");
  WriteFileBytes(Target, "keep me");
  ASSERT_EQ(::chmod(Target.c_str(), 0444), 0);
  mvx::ClearFailureReason();
  try {
    TAtomicFileStream File(Target);
    FAIL() << "a read-only file was opened for saving";
  } catch (const EFCreateError& E) {
    EXPECT_EQ(E.Message(),
              "Cannot create file \"" + Target + "\". " + mvx::SystemErrorText(EACCES));
  }
  EXPECT_EQ(mvx::FailureReason(), mvx::SystemErrorText(EACCES));
  EXPECT_EQ(ReadFileBytes(Target), "keep me");
  EXPECT_EQ(StatOf(Target).st_mode & 07777, 0444u);
  EXPECT_EQ(Names(Dir.Path()), std::set<std::string>{"locked.txt"});

  // A folder in the target's place is refused too, naming it.
  std::filesystem::create_directory(Dir.File("folder"));
  try {
    TAtomicFileStream File(Dir.File("folder"));
    FAIL() << "a folder was opened for saving";
  } catch (const EFCreateError& E) {
    EXPECT_NE(E.Message().find(Dir.File("folder")), std::string::npos) << E.Message();
  }
}

TEST_P(AtomicSave, AnAbandonedSaveLeavesOnlyTheOldFile) {
  const std::string Target = Dir.File("doc.txt");
  WriteFileBytes(Target, "old");
  {
    TAtomicFileStream File(Target);
    File.WriteString("new, unfinished");
    EXPECT_EQ(Names(Dir.Path()).size(), GetParam() ? 2u : 1u);  // only the named file shows
  }
  EXPECT_EQ(ReadFileBytes(Target), "old");
  EXPECT_EQ(Names(Dir.Path()), std::set<std::string>{"doc.txt"});
}

INSTANTIATE_TEST_SUITE_P(TemporaryFiles, AtomicSave, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Named" : "Unnamed"; });

// A save killed at any moment leaves the old file whole and nothing beside it. The child
// writes 200 MB in 1 MB steps and is killed once it has written some of them.
TEST(AtomicSaveKilled, LeavesOnlyTheOldFile) {
  TempDir Dir;
  const std::string Target = Dir.File("big.mvd");
  const std::string Old(3 << 20, 'o');
  WriteFileBytes(Target, Old);
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    ::close(Pipe[0]);
    TAtomicFileStream File(Target);
    const std::string Chunk(1 << 20, 'n');
    for (int I = 0; I < 200; ++I) {
      File.WriteString(Chunk);
      if (I == 8)
        (void)!::write(Pipe[1], "w", 1);
      ::usleep(20000);
    }
    File.Commit();
    ::_exit(0);
  }
  ::close(Pipe[1]);
  char Signal = 0;
  ASSERT_EQ(::read(Pipe[0], &Signal, 1), 1);
  ::close(Pipe[0]);
  ASSERT_EQ(::kill(Child, SIGKILL), 0);
  int Status = 0;
  ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFSIGNALED(Status));
  EXPECT_EQ(Names(Dir.Path()), std::set<std::string>{"big.mvd"});
  EXPECT_TRUE(ReadFileBytes(Target) == Old);  // not EXPECT_EQ: 3 MB in a failure message
}

// A write the system refuses names the file and the system's reason, and records the reason.
TEST(FileStreamErrors, NameTheFileAndTheReason) {
  if (::access("/dev/full", W_OK) != 0)
    GTEST_SKIP() << "/dev/full is not there";
  mvx::ClearFailureReason();
  TFileStream Full("/dev/full", fmOpenWrite);
  try {
    Full.WriteString("x");
    FAIL() << "a write to a full device succeeded";
  } catch (const EWriteError& E) {
    EXPECT_EQ(E.Message(), "Cannot write file \"/dev/full\". " + mvx::SystemErrorText(ENOSPC));
  }
  EXPECT_EQ(mvx::FailureReason(), mvx::SystemErrorText(ENOSPC));
}

}  // namespace
