#include "platform/Stream.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/FailureReason.h"
#include "tests/support/TestSupport.h"

TEST(MemoryStream, ReadsWhatWasWrittenAndSeeksUnclamped) {
  TMemoryStream S;
  S.WriteString("hello");
  EXPECT_EQ(S.Size(), 5);
  EXPECT_EQ(S.Seek(10, soBeginning), 10);  // past the end is allowed
  S.WriteString("!");
  EXPECT_EQ(S.Size(), 11);
  S.SetPosition(0);
  char Buf[11];
  S.ReadBuffer(Buf, 11);
  EXPECT_EQ(std::string(Buf, 5), "hello");
  EXPECT_EQ(Buf[10], '!');
  EXPECT_EQ(S.Seek(-3, soEnd), 8);
  EXPECT_EQ(S.Seek(-20, soCurrent), -12);
  EXPECT_EQ(S.Read(Buf, 1), 0);  // a negative position reads nothing
}

TEST(MemoryStream, ReadBufferRaisesOnShortRead) {
  TMemoryStream S;
  S.WriteString("ab");
  S.SetPosition(0);
  char Buf[3];
  try {
    S.ReadBuffer(Buf, 3);
    FAIL() << "no exception";
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message(), "Stream read error");
  }
}

TEST(MemoryStream, SettingSizeBelowPositionSeeksToEnd) {
  TMemoryStream S;
  S.WriteString("0123456789");
  S.SetSize(4);
  EXPECT_EQ(S.Position(), 4);
  EXPECT_EQ(S.Bytes(), "0123");
}

TEST(FileStream, OpenErrorsCarryThePlatformMessage) {
  mvx::test::TempDir Dir;
  try {
    TFileStream F(Dir.File("missing"), fmOpenRead);
    FAIL() << "no exception";
  } catch (const EFOpenError& E) {
    EXPECT_EQ(E.Message().rfind("Cannot open file \"" + Dir.File("missing") + "\". ", 0), 0u);
  }
}

namespace {

// What opening Name in Mode gives, found in a child process so that an open that waits cannot
// hold the test: the message of the refusal and the recorded reason on a second line, or
// "opened" and the first bytes read; "still waiting" when no answer came within 10 seconds
// (the child is then killed).
std::string OpenInChild(const std::string& Name, uint16_t Mode) {
  int Pipe[2];
  if (::pipe(Pipe) != 0)
    return "no pipe";
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    std::string Answer;
    try {
      mvx::ClearFailureReason();
      TFileStream File(Name, Mode);
      char Bytes[16] = {};
      const int64_t Got = (Mode & 3) == fmOpenWrite ? 0 : File.Read(Bytes, sizeof Bytes);
      Answer = "opened " + std::string(Bytes, size_t(Got));
    } catch (const Exception& E) {
      Answer = E.Message() + "\n" + mvx::FailureReason();
    }
    (void)!::write(Pipe[1], Answer.data(), Answer.size());
    ::_exit(0);
  }
  ::close(Pipe[1]);
  std::string Answer;
  pollfd Wait{Pipe[0], POLLIN, 0};
  if (Child < 0 || ::poll(&Wait, 1, 10000) != 1) {
    Answer = "still waiting";
    if (Child > 0)
      ::kill(Child, SIGKILL);
  } else {
    char Buffer[512];
    ssize_t N;
    while ((N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0)
      Answer.append(Buffer, size_t(N));
  }
  ::close(Pipe[0]);
  if (Child > 0)
    ::waitpid(Child, nullptr, 0);
  return Answer;
}

// A Unix socket's name in the folder, bound while the returned handle is open.
int BindSocket(const std::string& Name) {
  const int Handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  std::strncpy(Address.sun_path, Name.c_str(), sizeof Address.sun_path - 1);
  EXPECT_EQ(::bind(Handle, reinterpret_cast<const sockaddr*>(&Address), sizeof Address), 0) << Name;
  return Handle;
}

}  // namespace

// Only a regular file is opened, in every mode: a named pipe with nobody at its other end, a
// device or a socket is refused at once, saying what it is, instead of holding the reader.
TEST(FileStream, RefusesWhatIsNotARegularFileWithoutWaiting) {
  mvx::test::TempDir Dir;
  const std::string Pipe = Dir.File("pipe.rtf");
  ASSERT_EQ(::mkfifo(Pipe.c_str(), 0644), 0);
  ASSERT_EQ(::symlink("pipe.rtf", Dir.File("link.rtf").c_str()), 0);
  const std::string Socket = Dir.File("socket.mvd");
  const int SocketHandle = BindSocket(Socket);
  mvx::test::WriteFileBytes(Dir.File("plain.txt"), "plain text");

  const std::string PipeText = "Is a named pipe, not a regular file";
  struct Case {
    std::string Name;
    uint16_t Mode;
    std::string Answer;  // "" for the refusal to open, with Reason
    std::string Reason;
  };
  const Case Cases[] = {
      {Pipe, fmOpenRead | fmShareDenyWrite, "", PipeText},
      {Pipe, fmOpenRead | fmShareDenyNone, "", PipeText},
      {Pipe, fmOpenWrite, "", PipeText},  // the system says "no such device" here
      {Pipe, fmOpenReadWrite, "", PipeText},
      {Dir.File("link.rtf"), fmOpenRead, "", PipeText},  // a link to it is no better
      {"/dev/zero", fmOpenRead, "", "Is a character device, not a regular file"},
      {Socket, fmOpenRead, "", "Is a socket, not a regular file"},
      // A regular file opens, and reads after the check as before.
      {Dir.File("plain.txt"), fmOpenRead | fmShareDenyWrite, "opened plain text", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name + " mode " + std::to_string(C.Mode));
    const std::string Expected =
        C.Answer.empty() ? "Cannot open file \"" + C.Name + "\". " + C.Reason + "\n" + C.Reason
                         : C.Answer;
    EXPECT_EQ(OpenInChild(C.Name, C.Mode), Expected);
  }
  // Created in its place, the named pipe stays one, and nothing waits.
  EXPECT_EQ(OpenInChild(Pipe, fmCreate),
            "Cannot create file \"" + Pipe + "\". " + PipeText + "\n" + PipeText);
  struct stat St;
  ASSERT_EQ(::lstat(Pipe.c_str(), &St), 0);
  EXPECT_TRUE(S_ISFIFO(St.st_mode));
  ::close(SocketHandle);
}

// A file a document only refers to is read when it is there and regular, and not being there
// leaves the reason of the load's own failure, if any, as it was.
TEST(FileStream, TryReadFileReadsOnlyWhatIsThereAndSaysNothingElse) {
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("picture.png"), "12345678");
  mvx::test::WriteFileBytes(Dir.File("empty.png"), "");
  // (A named pipe is refused as by every open: above, where a wait cannot hold the test.)
  struct Case {
    std::string Name;
    int64_t MaxSize;
    bool Read;
    std::string Bytes;
  };
  const Case Cases[] = {
      {Dir.File("picture.png"), 8, true, "12345678"},
      {Dir.File("empty.png"), 8, true, ""},     // there, with nothing in it
      {Dir.File("picture.png"), 7, false, ""},  // larger than asked for
      {Dir.File("missing.png"), 8, false, ""},  // not there
      {Dir.Path(), 8, false, ""},               // a folder
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name + " at most " + std::to_string(C.MaxSize));
    for (const std::string Earlier : {"", "the load's own reason"}) {
      mvx::ClearFailureReason();
      mvx::RecordFailureReason(Earlier);
      std::string Bytes = "stale";
      EXPECT_EQ(mvx::TryReadFile(C.Name, C.MaxSize, Bytes), C.Read);
      EXPECT_EQ(Bytes, C.Bytes);
      EXPECT_EQ(mvx::FailureReason(), Earlier);
    }
  }
}

TEST(AtomicFileStream, ReplacesOnlyOnCommit) {
  mvx::test::TempDir Dir;
  const std::string Target = Dir.File("doc.mvd");
  mvx::test::WriteFileBytes(Target, "old");
  chmod(Target.c_str(), 0640);
  {
    TAtomicFileStream F(Target);
    F.WriteString("new, unfinished");
    // Destroyed without Commit: a failed save.
  }
  EXPECT_EQ(mvx::test::ReadFileBytes(Target), "old");
  {
    TAtomicFileStream F(Target);
    F.WriteString("new");
    F.Commit();
  }
  EXPECT_EQ(mvx::test::ReadFileBytes(Target), "new");
  struct stat St;
  ASSERT_EQ(stat(Target.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0640u);
  // Nothing but the target is left in the folder.
  int Count = 0;
  for (auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
    (void)Entry, ++Count;
  EXPECT_EQ(Count, 1);
}

TEST(MemoryStream, WriteRefusesAnEndBeyondTheRange) {
  TMemoryStream S;
  S.Seek(INT64_MAX - 2, soBeginning);
  char Buf[4] = {};
  EXPECT_EQ(S.Write(Buf, 4), 0);
  EXPECT_EQ(S.Size(), 0);
}

TEST(MemoryStream, GapsLeftByGrowingReadAsZeros) {
  TMemoryStream S;
  S.WriteString("ab");
  S.SetSize(1);
  S.SetSize(5000);  // grows over the byte that was cut off
  S.Seek(9000, soBeginning);
  S.WriteString("z");
  const std::string Bytes = S.Bytes();
  ASSERT_EQ(Bytes.size(), 9001u);
  EXPECT_EQ(Bytes[0], 'a');
  EXPECT_EQ(Bytes.find_first_not_of('\0', 1), 9000u);
}
