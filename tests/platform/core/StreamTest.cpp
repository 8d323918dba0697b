#include "platform/Stream.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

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
