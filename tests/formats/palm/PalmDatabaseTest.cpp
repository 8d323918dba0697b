/*
 * Exercises the Palm database class against real files in temporary folders, checking stored
 * bytes, computed offsets and the wording of failures. A database is built in memory with
 * SetRecord or opened from bytes made by the test builders, then written and opened again through
 * a second object, so the result comes from disk and not from the first object's state. Record
 * data is fetched from the file when asked for, which is why changes to the file after opening
 * matter. Record numbers start at 1 in calls but at 0 in failure reasons. The failure reason is
 * shared state outside the database object, so it is cleared before an expected failure.
 */
#include "formats/palm/PalmDatabase.h"

#include <gtest/gtest.h>

#include "platform/DateTime.h"

#include <cerrno>
#include <cmath>
#include <tuple>

#include "platform/FailureReason.h"
#include "platform/Stream.h"
#include "tests/formats/palm/PalmTestBooks.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

// The error opening the database, and the reason recorded for it.
std::pair<std::string, std::string> DatabaseError(const std::string& Bytes) {
  TempDir Dir;
  WriteFileBytes(Dir.File("db.pdb"), Bytes);
  // The reason outlives the call that set it; without this, one from an earlier case would show up
  // beside "no error".
  mvx::ClearFailureReason();
  try {
    TPalmPDB Db(Dir.File("db.pdb"), true);
  } catch (const EInvalidPalmDatabase& E) {
    return {E.Message(), mvx::FailureReason()};
  }
  return {"no error", mvx::FailureReason()};
}

}  // namespace

TEST(PalmDates, ReadAsSecondsSince1970In64Bits) {
  EXPECT_EQ(mvx::palm::PalmSecondsToDateTime(0), 25569.0);  // 1970-01-01 00:00
  // One and a half days: 86400 + 43200 seconds add 1.5 to 25569.
  EXPECT_DOUBLE_EQ(mvx::palm::PalmSecondsToDateTime(86400 + 43200), 25570.5);
  // 2100-01-01 lies past 2^31 seconds and past the 32-bit wrap of seconds since 1899.
  const uint32_t In2100 = uint32_t(4102444800u);
  // 4102444800 / 86400 is 47482 days, and 25569 + 47482 = 73051.
  EXPECT_DOUBLE_EQ(mvx::palm::PalmSecondsToDateTime(In2100), 73051.0);
  EXPECT_EQ(mvx::palm::DateTimeToPalmSeconds(73051.0), In2100);
  EXPECT_EQ(mvx::palm::DateTimeToPalmSeconds(25570.5), 86400u + 43200u);
  // Outside the 32-bit range the nearest end is kept instead of wrapping.
  EXPECT_EQ(mvx::palm::DateTimeToPalmSeconds(20000.0), 0u);
  // Day 80000 is 54431 days after 1970, or 4702838400 seconds, above the unsigned 32-bit limit of
  // 4294967295.
  EXPECT_EQ(mvx::palm::DateTimeToPalmSeconds(80000.0), UINT32_MAX);
}

TEST(PalmDatabase, WrittenHeaderReadsBack) {
  TempDir Dir;
  const std::string Name = Dir.File("book.pdb");
  TPalmPDB Db(Name, false);
  Db.Name = std::string(40, 'N');
  Db.Backup = true;
  Db.CopyPrevention = true;
  // Number 0 appends, so these two calls create records 1 and 2.
  Db.SetRecord(0, "first");
  Db.SetRecord(0, "second!");
  Db.SetRecordAttributes(1, praDirty | praSecret, 0x6FA001);
  // A fixed time, so the stored dates can be compared exactly.
  const TDateTime Stamp = EncodeDate(2030, 6, 15) + 0.5;
  mvx::TFixedClock Fixed(Stamp);
  // Declared after the clock it uses, so it is destroyed first.
  mvx::TScopedClock UseFixed(Fixed);
  Db.WriteFile();
  EXPECT_EQ(Db.FileSize, 78 + 16 + 12);
  EXPECT_FALSE(Db.Records(1)->Data.has_value());  // buffers released, entries kept

  const std::string Bytes = ReadFileBytes(Name);
  ASSERT_EQ(Bytes.size(), 78u + 16 + 12);
  // An entry is a big-endian offset, an attribute byte and a three-byte id. Data starts at 78 + 2
  // * 8 = 94, or 0x5E, and the second record at 94 + 5 = 99, or 0x63. The explicit length 8 keeps
  // the literal from ending at its first NUL.
  EXPECT_EQ(Bytes.substr(78, 8), std::string("\x00\x00\x00\x5E\x50\x6F\xA0\x01", 8));
  EXPECT_EQ(Bytes.substr(86, 8), std::string("\x00\x00\x00\x63\x00\x00\x00\x00", 8));
  EXPECT_EQ(Bytes.substr(94), "firstsecond!");

  TPalmPDB Back(Name, true);
  // The 40-character name is cut to 31 on writing.
  EXPECT_EQ(Back.Name, std::string(31, 'N'));
  EXPECT_EQ(Back.DBType, "TEXt");
  EXPECT_EQ(Back.Creator, "REAd");
  EXPECT_TRUE(Back.Backup);
  EXPECT_TRUE(Back.CopyPrevention);
  EXPECT_FALSE(Back.ReadOnly);
  EXPECT_DOUBLE_EQ(Back.CreationDate, Stamp);
  EXPECT_EQ(Back.ModificationDate, Back.CreationDate);
  EXPECT_EQ(Back.LastBackupDate, 25569.0);
  EXPECT_EQ(Back.NumRecords, 2);
  EXPECT_EQ(Back.FileSize, 106);
  ASSERT_EQ(Back.RecordCount(), 2);
  // Sizes are not stored but follow from the offsets: 99 - 94 = 5 here, and 106 - 99 = 7 for the
  // last record.
  EXPECT_EQ(Back.Records(1)->Size, 5);
  EXPECT_EQ(Back.Records(2)->Size, 7);  // the last one runs to the end of the file
  EXPECT_EQ(Back.ReadRecord(2), "second!");
}

TEST(PalmDatabase, SettingARecordBeyondTheListAppendsEmptyOnes) {
  TPalmPDB Db("unused.pdb", false);
  Db.SetRecord(3, "abc");
  ASSERT_EQ(Db.RecordCount(), 3);
  // Three entries end at 78 + 3 * 8 = 102, and the empty records take no room, so all three share
  // that offset.
  for (int32_t No = 1; No <= 3; ++No)
    EXPECT_EQ(Db.Records(No)->Offset, 102) << No;
  EXPECT_EQ(Db.Records(1)->Size, 0);
  EXPECT_EQ(Db.Records(3)->Size, 3);
  Db.SetRecord(1, "xy");
  // Two bytes put into record 1 push the later offsets from 102 to 104.
  EXPECT_EQ(Db.Records(2)->Offset, 104);
}

TEST(PalmDatabase, ReadingARecordOfAnEmptyDatabaseFails) {
  TempDir Dir;
  WriteFileBytes(Dir.File("empty.pdb"), BuildDatabase({}));
  TPalmPDB Db(Dir.File("empty.pdb"), true);
  EXPECT_EQ(Db.RecordCount(), 0);
  EXPECT_THROW(Db.ReadRecord(1), EListError);
  EXPECT_THROW(Db.ReadRecord(0), EListError);
}

TEST(PalmDatabase, RefusesToWriteMoreRecordsThanTheFormatHolds) {
  TempDir Dir;
  TPalmPDB Db(Dir.File("big.pdb"), false);
  // Pads the list with 65535 empty records before this one, exceeding the limit by exactly one.
  Db.SetRecord(65536, "x");
  try {
    Db.WriteFile();
    FAIL() << "written";
  } catch (const EInvalidPalmDatabase& E) {
    EXPECT_EQ(E.Message(), "A Palm database holds at most 65535 records");
  }
  // The count is checked before the file is created, so a refusal leaves nothing behind.
  EXPECT_FALSE(mvx::FileExists(Dir.File("big.pdb")));
}

TEST(PalmDatabase, RewritingKeepsRecordsThatWereNotLoaded) {
  TempDir Dir;
  TRawDatabase Raw;
  Raw.Records = {"one", "two", "three"};
  WriteFileBytes(Dir.File("db.pdb"), BuildDatabase(Raw));
  // This object stays in use across both writes and never loads record 3 itself.
  TPalmPDB Db(Dir.File("db.pdb"), true);
  // A longer record 1 moves the others, which must still come from where the file has them.
  Db.SetRecord(1, "one, longer");
  Db.SetRecord(2, "TWO");
  Db.WriteFile();
  TPalmPDB Back(Dir.File("db.pdb"), true);
  EXPECT_EQ(Back.ReadRecord(1), "one, longer");
  EXPECT_EQ(Back.ReadRecord(2), "TWO");
  EXPECT_EQ(Back.ReadRecord(3), "three");
  // Written again, the copy comes from the new file.
  Db.SetRecord(2, "2");
  // Record 3 was at byte 108 in the first file and is at 102 + 11 + 3 = 116 in the rewritten one;
  // copying from the old place would give wrong bytes.
  Db.WriteFile();
  TPalmPDB Again(Dir.File("db.pdb"), true);
  EXPECT_EQ(Again.ReadRecord(1), "one, longer");
  EXPECT_EQ(Again.ReadRecord(2), "2");
  EXPECT_EQ(Again.ReadRecord(3), "three");
}

TEST(PalmDatabase, AFileCutShortAfterOpeningSaysWhichRecordIsLost) {
  TempDir Dir;
  TRawDatabase Raw;
  Raw.Records = {"one", "two", "three"};
  const std::string Bytes = BuildDatabase(Raw);
  WriteFileBytes(Dir.File("db.pdb"), Bytes);
  TPalmPDB Db(Dir.File("db.pdb"), true);
  // Record 3 occupies bytes 108 to 112; the cut leaves 111 bytes in the file, three of the five
  // needed.
  WriteFileBytes(Dir.File("db.pdb"), Bytes.substr(0, Bytes.size() - 2));
  mvx::ClearFailureReason();
  EXPECT_THROW(Db.ReadRecord(3), EReadError);
  EXPECT_EQ(mvx::FailureReason(),
            "record 2 (5 bytes) cannot be read: the file ends before it does at byte 108");
  // The failed read does not spoil the object: records that still lie whole in the file can be
  // read.
  EXPECT_EQ(Db.ReadRecord(1), "one");
}

TEST(PalmDatabase, DamagedFilesRaiseTheirErrors) {
  TRawDatabase TwoRecords;
  TwoRecords.Records = {"aaaa", "bbbb"};
  const std::string Good = BuildDatabase(TwoRecords);

  TRawDatabase OutOfOrder = TwoRecords;
  // Two entries end at byte 94 and the data at 102, so valid offsets are 94 and 98; each variant
  // breaks one rule.
  OutOfOrder.Offsets = {98, 94};
  TRawDatabase PastTheEnd = TwoRecords;
  PastTheEnd.Offsets = {94, 200};
  TRawDatabase IntoTheHeader = TwoRecords;
  IntoTheHeader.Offsets = {10, 98};
  TRawDatabase CountTooLarge = TwoRecords;
  CountTooLarge.Count = 500;

  const std::string Unreadable = "Error reading file";
  const std::string NotPalm = "This is not a Palm database or the header is corrupt";
  const std::string Corrupt = "Invalid Palm database: the record headers are corrupt";
  // Each case holds the file's bytes, the message and the detailed reason. The byte named is that
  // of the faulty field: 76 for the record count, 78 and 86 for the two entries. The intact file
  // comes last, to show that the damage causes the errors.
  const std::tuple<std::string, std::string, std::string> Cases[] = {
      {"", Unreadable, "the file holds 0 bytes, fewer than the 78 of a Palm database header"},
      {Good.substr(0, 77), Unreadable,
       "the file holds 77 bytes, fewer than the 78 of a Palm database header"},
      {BuildDatabase(CountTooLarge), NotPalm,
       "the header lists 500 records, whose entries end at byte 4078, past the end of the file "
       "(102 bytes) at byte 76"},
      {Good.substr(0, 90), NotPalm,
       "the header lists 2 records, whose entries end at byte 94, past the end of the file (90 "
       "bytes) at byte 76"},
      {BuildDatabase(OutOfOrder), Corrupt,
       "record 1 offset 94 lies before that of record 0 (98) at byte 86"},
      {BuildDatabase(PastTheEnd), Corrupt,
       "record 1 offset 200 lies beyond the end of the file (102 bytes) at byte 86"},
      {BuildDatabase(IntoTheHeader), Corrupt,
       "record 0 offset 10 lies inside the header and record list (bytes 0 to 93) at byte 78"},
      {Good, "no error", ""},
  };
  for (size_t I = 0; I < std::size(Cases); ++I) {
    SCOPED_TRACE(I);
    const auto& [Bytes, Message, Reason] = Cases[I];
    EXPECT_EQ(DatabaseError(Bytes), std::make_pair(Message, Reason));
  }
  mvx::ClearFailureReason();
  try {
    TPalmPDB Missing("/nonexistent/folder/db.pdb", true);
    FAIL();
  } catch (const EInvalidPalmDatabase& E) {
    EXPECT_EQ(E.Message(), "Error reading file");
  }
  // A file that cannot be opened shares its message with one that is too short; the system's error
  // text in the reason tells them apart.
  EXPECT_EQ(mvx::FailureReason(), mvx::SystemErrorText(ENOENT));
  // A negative value in either argument is refused by the constructor, with no file involved.
  EXPECT_THROW(TPDBRecordHeader(-1, 0), EInvalidPalmDatabase);
  EXPECT_THROW(TPDBRecordHeader(0, -1), EInvalidPalmDatabase);
}
