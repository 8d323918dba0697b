// Saving as a desktop user meets it: through a link, over a file with its own mode and owner,
// over a read-only file, and a save killed half-way. Each case runs with the unnamed temporary
// file and with the named one that file systems without unnamed files get.
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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

// A save killed after its temporary file got its name leaves that name beside the file. The
// next save of the same file removes it, and nothing else: only names of the exact pattern its
// saver makes for that file, only regular files, never one that a save in progress holds.
TEST_P(AtomicSave, RemovesWhatKilledSavesOfTheSameFileLeft) {
  const std::string Target = Dir.File("doc.txt");
  WriteFileBytes(Target, "old");
  // A real one: a save that ends before renaming, its temporary file named and complete.
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    mvx::SetAtomicSaveUsesNamedFiles(true);
    auto* Killed = new TAtomicFileStream(Target);  // never destroyed: the process just ends
    Killed->WriteString("the killed save's text");
    ::_exit(0);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
  ASSERT_EQ(Names(Dir.Path()).size(), 2u);

  enum TKind { kFile, kFolder, kLink };
  struct Case {
    std::string Name;
    TKind Kind;
    bool Removed;
  };
  const std::string LongName(255, 'n');
  const Case Cases[] = {
      {".doc.txt.a1b2c3d4.tmp", kFile, true},
      {".doc.txt.zzzzzzzz.tmp", kFile, true},
      {"." + LongName.substr(0, 200) + ".0000aaaa.tmp", kFile, false},  // another file's, below
      // Not of the pattern for doc.txt.
      {".doc.txt.a1b2c3d.tmp", kFile, false},
      {".doc.txt.a1b2c3d45.tmp", kFile, false},
      {".doc.txt.A1B2C3D4.tmp", kFile, false},
      {".doc.txt.a1b2-3d4.tmp", kFile, false},
      {".doc.txt.a1b2c3d4.tmp~", kFile, false},
      {".doc.txt.a1b2c3d4.bak", kFile, false},
      {"doc.txt.a1b2c3d4.tmp", kFile, false},
      {".doc.txt.a1b2c3d4", kFile, false},
      {".doc.a1b2c3d4.tmp", kFile, false},
      {".other.txt.a1b2c3d4.tmp", kFile, false},
      {"..doc.txt.a1b2c3d4.tmp", kFile, false},
      // Of the pattern but nothing a save makes.
      {".doc.txt.folder00.tmp", kFolder, false},
      {".doc.txt.link0000.tmp", kLink, false},
  };
  for (const Case& C : Cases) {
    const std::string Path = Dir.File(C.Name);
    if (C.Kind == kFile)
      WriteFileBytes(Path, "left");
    else if (C.Kind == kFolder)
      std::filesystem::create_directory(Path);
    else
      ASSERT_EQ(::symlink("doc.txt", Path.c_str()), 0);
  }

  Save(Target, "new");
  EXPECT_EQ(ReadFileBytes(Target), "new");
  std::set<std::string> Expected{"doc.txt"};
  for (const Case& C : Cases)
    if (!C.Removed)
      Expected.insert(C.Name);
  EXPECT_EQ(Names(Dir.Path()), Expected);
  EXPECT_EQ(ReadFileBytes(Dir.File("doc.txt")), "new");  // the link still leads to it

  // A name cut to fit: what saves of the longest name leave is found under the cut name.
  const std::string Long = Dir.File(LongName);
  WriteFileBytes(Long, "old");
  Save(Long, "new");
  Expected.erase("." + LongName.substr(0, 200) + ".0000aaaa.tmp");
  Expected.insert(LongName);
  EXPECT_EQ(Names(Dir.Path()), Expected);
}

TEST_P(AtomicSave, LeavesTheTemporaryFileOfASaveInProgress) {
  const std::string Target = Dir.File("doc.txt");
  WriteFileBytes(Target, "old");
  // The save in progress has a named temporary file (the only kind another save could see).
  mvx::SetAtomicSaveUsesNamedFiles(true);
  TAtomicFileStream Slow(Target);
  mvx::SetAtomicSaveUsesNamedFiles(GetParam());
  Slow.WriteString("slow");
  const std::set<std::string> During = Names(Dir.Path());
  ASSERT_EQ(During.size(), 2u);

  Save(Target, "quick");
  EXPECT_EQ(ReadFileBytes(Target), "quick");
  EXPECT_EQ(Names(Dir.Path()), During);
  Slow.WriteString(" and done");
  Slow.Commit();
  EXPECT_EQ(ReadFileBytes(Target), "slow and done");
  EXPECT_EQ(Names(Dir.Path()), std::set<std::string>{"doc.txt"});
}

// Runs Work in a child process that may not write where permission bits forbid it: one that
// runs as the superuser first becomes user and group 65534 ("nobody"). Gives what Work
// answered, or the message of the exception it raised and the recorded reason on a second
// line.
std::string WithoutPrivileges(const std::function<std::string()>& Work) {
  int Pipe[2];
  if (::pipe(Pipe) != 0)
    return "no pipe";
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    std::string Answer;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      Answer = "could not become nobody";
    // A process that changed its user loses /proc/self, which saving uses.
    (void)::prctl(PR_SET_DUMPABLE, 1);
    if (Answer.empty()) {
      try {
        mvx::ClearFailureReason();
        Answer = Work();
      } catch (const Exception& E) {
        Answer = E.Message() + "\n" + mvx::FailureReason();
      }
    }
    (void)!::write(Pipe[1], Answer.data(), Answer.size());
    ::_exit(0);
  }
  ::close(Pipe[1]);
  std::string Answer;
  char Buffer[1024];
  ssize_t N;
  while ((N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0)
    Answer.append(Buffer, size_t(N));
  ::close(Pipe[0]);
  if (Child > 0)
    ::waitpid(Child, nullptr, 0);
  return Answer;
}

// A folder that cannot be written is named as the reason, the real file's folder when the save
// goes through a link, from the root when the name was relative; and when it stops being
// writable during the save, the commit names it too.
TEST_P(AtomicSave, NamesTheFolderThatCannotBeWritten) {
  const bool Root = ::geteuid() == 0;
  ASSERT_EQ(::chmod(Dir.Path().c_str(), 0755), 0);
  const std::string Locked = Dir.File("locked");
  std::filesystem::create_directory(Locked);
  WriteFileBytes(Locked + "/old.txt", "old");
  ASSERT_EQ(::chmod((Locked + "/old.txt").c_str(), 0666), 0);  // the file itself may be written
  ASSERT_EQ(::symlink("locked/old.txt", Dir.File("link.txt").c_str()), 0);
  ASSERT_EQ(::chmod(Locked.c_str(), 0555), 0);
  const std::string Closing = Dir.File("closing");
  std::filesystem::create_directory(Closing);
  if (Root) {
    ASSERT_EQ(::chown(Closing.c_str(), 65534, 65534), 0);  // the unprivileged child closes it
  }

  const std::string Reason =
      "The folder \"" + Locked + "\" cannot be written: " + mvx::SystemErrorText(EACCES);
  const auto Refused = [&](const std::string& Target) {
    return "Cannot create file \"" + Target + "\". " + Reason + "\n" + Reason;
  };
  const auto SaveIn = [](const std::string& Target) {
    return [Target] {
      Save(Target, "new");
      return std::string("saved");
    };
  };
  const bool Named = GetParam();
  const auto Run = [&](const std::function<std::string()>& Work) {
    return WithoutPrivileges([&] {
      mvx::SetAtomicSaveUsesNamedFiles(Named);
      return Work();
    });
  };
  EXPECT_EQ(Run(SaveIn(Locked + "/new.txt")), Refused(Locked + "/new.txt"));
  EXPECT_EQ(Run(SaveIn(Locked + "/old.txt")), Refused(Locked + "/old.txt"));
  EXPECT_EQ(Run(SaveIn(Dir.File("link.txt"))), Refused(Dir.File("link.txt")));
  EXPECT_EQ(Run([&] {
              if (::chdir(Locked.c_str()) != 0)
                return std::string("no chdir");
              return SaveIn("new.txt")();
            }),
            Refused("new.txt"));
  EXPECT_EQ(ReadFileBytes(Locked + "/old.txt"), "old");

  const std::string ClosingReason =
      "The folder \"" + Closing + "\" cannot be written: " + mvx::SystemErrorText(EACCES);
  EXPECT_EQ(Run([&] {
              TAtomicFileStream File(Closing + "/doc.txt");
              File.WriteString("new");
              ::chmod(Closing.c_str(), 0555);
              File.Commit();
              return std::string("saved");
            }),
            "Cannot write file \"" + Closing + "/doc.txt\". " + ClosingReason + "\n" +
                ClosingReason);
  // A named temporary file cannot be removed from a folder that cannot be written any more.
  EXPECT_EQ(Names(Closing).size(), Named ? 1u : 0u);
  ::chmod(Locked.c_str(), 0755);
  ::chmod(Closing.c_str(), 0755);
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
// The system refuses to grow a file past the size limit of the process, for the superuser too.
TEST(FileStreamErrors, NameTheFileAndTheReason) {
  TempDir Dir;
  const std::string Name = Dir.File("capped.txt");
  TFileStream File(Name, fmCreate);
  rlimit Old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
  rlimit Capped = Old;
  Capped.rlim_cur = 4;
  const auto OldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Capped), 0);
  mvx::ClearFailureReason();
  std::string Message = "no error";
  try {
    File.WriteString("more than four bytes");
  } catch (const EWriteError& E) {
    Message = E.Message();
  }
  ::setrlimit(RLIMIT_FSIZE, &Old);
  ::signal(SIGXFSZ, OldHandler);
  EXPECT_EQ(Message, "Cannot write file \"" + Name + "\". " + mvx::SystemErrorText(EFBIG));
  EXPECT_EQ(mvx::FailureReason(), mvx::SystemErrorText(EFBIG));
}

}  // namespace
