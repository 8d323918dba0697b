// Damaged, encrypted and too old .xls files: each is refused with "Invalid data in file NAME"
// and its reason, and the book that was open stays as it was.
#include <gtest/gtest.h>

#include <functional>

#include "formats/xls/CompoundFile.h"
#include "formats/xls/XlsFile.h"

namespace {
// The record's length is not stored. Join takes it from Data, so a test that resizes Data still
// gets a consistent header.
struct TRecord {
  uint16_t Type;
  std::string Data;
};

// The low byte comes first, so 0x0809 becomes the bytes 09 08.
std::string U16(uint16_t V) { return std::string{char(V & 0xFF), char(V >> 8)}; }
// Both bytes must already exist: replacing at the very end of the string would lengthen it and
// shift what follows.
void Set16(std::string& Bytes, size_t At, uint16_t V) { Bytes.replace(At, 2, U16(V)); }
void Set32(std::string& Bytes, size_t At, uint32_t V) { Bytes.replace(At, 2, U16(uint16_t(V))), Bytes.replace(At + 2, 2, U16(uint16_t(V >> 16))); }
// The uint8_t casts matter where char is signed: a byte such as 0xF0 would otherwise widen to
// 0xFFFFFFF0 and spoil the higher bytes.
uint32_t Get32(const std::string& Bytes, size_t At) {
  return uint32_t(uint8_t(Bytes[At])) | uint32_t(uint8_t(Bytes[At + 1])) << 8 | uint32_t(uint8_t(Bytes[At + 2])) << 16 |
         uint32_t(uint8_t(Bytes[At + 3])) << 24;
}

std::vector<TRecord> Split(const std::string& Stream) {
  std::vector<TRecord> Records;
  // The loop needs a full four-byte header to go on. A last record whose data is cut short is kept
  // with what is left, because substr clamps its length.
  for (size_t Pos = 0; Pos + 4 <= Stream.size();) {
    const uint16_t Type = uint16_t(uint8_t(Stream[Pos]) | uint8_t(Stream[Pos + 1]) << 8);
    const uint16_t Size = uint16_t(uint8_t(Stream[Pos + 2]) | uint8_t(Stream[Pos + 3]) << 8);
    // Zero type with zero size is taken as padding after the last record.
    if (Type == 0 && Size == 0)
      break;
    Records.push_back({Type, Stream.substr(Pos + 4, Size)});
    Pos += 4 + Size;
  }
  return Records;
}

// Joins records again; BOUNDSHEET offsets are set to where each sheet's BOF lands.
std::string Join(std::vector<TRecord> Records) {
  std::vector<size_t> SheetBofs, Bounds;
  size_t Pos = 0;
  for (size_t I = 0; I < Records.size(); ++I) {
    // The first record is the BOF of the workbook part itself, so only later ones begin a sheet.
    if (Records[I].Type == 0x0809 && I > 0)
      SheetBofs.push_back(Pos);
    if (Records[I].Type == 0x0085)
      Bounds.push_back(I);
    Pos += 4 + Records[I].Data.size();
  }
  // The nth BOUNDSHEET gets the position of the nth sheet's BOF. Overwriting four bytes in place
  // changes no record's length, so the positions just measured stay right.
  for (size_t I = 0; I < Bounds.size() && I < SheetBofs.size(); ++I)
    Set32(Records[Bounds[I]].Data, 0, uint32_t(SheetBofs[I]));
  std::string Stream;
  for (const TRecord& R : Records)
    Stream += U16(R.Type) + U16(uint16_t(R.Data.size())) + R.Data;
  return Stream;
}

// A good book: a number, a text, a formula and a merge on one sheet, and enough numbers below
// them that the stream needs no padding (so that a cut stream is really cut).
std::string GoodStream() {
  TSpreadBook Book;
  TSpreadSheet& Sheet = Book.Sheet(0);
  for (int32_t Row = 10; Row < 310; ++Row)
    Sheet.EnsureCell(Row, 3).Value = TSpreadValue::OfNumber(Row);
  Sheet.EnsureCell(0, 0).Value = TSpreadValue::OfNumber(2);
  Sheet.EnsureCell(0, 1).Value = TSpreadValue::OfString("text");
  TSpreadCell& Formula = Sheet.EnsureCell(1, 0);
  Formula.Formula = "=A1*2";
  // No engine runs here, so the formula's result, 2*2 = 4, is stored by hand.
  Formula.Value = TSpreadValue::OfNumber(4);
  Sheet.Merges.push_back({2, 0, 3, 1});
  // Saving and then unpacking gives the bare record stream, which the cases can damage before it
  // is wrapped again.
  return mvx::xls::TCompoundFileReader(mvx::xls::SaveXlsBytes(Book)).ReadStream("Workbook");
}

// The file holds just this one stream, which StreamEntry relies on to find its directory entry.
std::string Wrap(const std::string& Stream) { return mvx::xls::WriteCompoundFile({{"Workbook", Stream}}); }

// Returns the first match, or null. The cases dereference it directly, so the good book must
// contain every record type they ask for. The pointer holds only until the vector is changed.
TRecord* Find(std::vector<TRecord>& Records, uint16_t Type) {
  for (TRecord& R : Records)
    if (R.Type == Type)
      return &R;
  return nullptr;
}

// Damage is done to whole records, and Join then recomputes lengths and sheet offsets. The reader
// therefore meets the intended fault and not a side effect of moved bytes.
std::string WithRecords(const std::function<void(std::vector<TRecord>&)>& Change) {
  std::vector<TRecord> Records = Split(GoodStream());
  Change(Records);
  return Wrap(Join(Records));
}

// The file's sector N (512-byte sectors after the 512-byte header).
size_t SectorAt(uint32_t N) { return (size_t(N) + 1) * 512; }

// Where the directory entry of the file's one stream begins.
size_t StreamEntry(const std::string& File) { return SectorAt(Get32(File, 0x30)) + 128; }

// Make builds the file only when its case runs. Reason needs to be only a part of the reported
// reason.
struct TBadFile {
  const char* What;
  std::function<std::string()> Make;
  const char* Reason;
};

const TBadFile BadFiles[] = {
    {"not a compound file", [] { return std::string("PK this is a zip, not a book"); },
     "it is not a compound file"},
    {"empty file", [] { return std::string(); }, "it is not a compound file"},
    {"no workbook stream", [] { return mvx::xls::WriteCompoundFile({{"Other", GoodStream()}}); },
     "the file holds no workbook stream"},
    {"BIFF5 stream name", [] { return mvx::xls::WriteCompoundFile({{"Book", GoodStream()}}); },
     mvx::xls::SBeforeBiff8},
    {"BIFF5 BOF", [] { return WithRecords([](auto& R) { Set16(R[0].Data, 0, 0x0500); }); }, mvx::xls::SBeforeBiff8},
    {"BIFF4 BOF", [] { return WithRecords([](auto& R) { R[0].Type = 0x0409; }); }, mvx::xls::SBeforeBiff8},
    {"encrypted", [] {
       // The record goes right behind the BOF. The explicit length 2 is needed because the literal
       // contains a zero byte, at which a plain C string would end.
       return WithRecords([](auto& R) { R.insert(R.begin() + 1, TRecord{0x002F, std::string("\x01\x00", 2) + std::string(52, '\x11')}); });
     }, mvx::xls::SEncrypted},
    {"chain cycle", [] {
       // The stream's last sector leads back to its first.
       std::string File = Wrap(GoodStream());
       // The directory entry holds the stream's first sector at 0x74 and its size in bytes at
       // 0x78.
       const uint32_t First = Get32(File, StreamEntry(File) + 0x74);
       const uint32_t Count = Get32(File, StreamEntry(File) + 0x78) / 512;
       // Sector 0 holds the allocation table, four bytes for each sector, so the entry of sector N
       // lies at 512 + 4 * N. First + Count - 1 is the last sector because the stream's sectors
       // lie in one run.
       Set32(File, SectorAt(0) + 4 * (First + Count - 1), First);
       // A stream that the cycle makes longer than it is: its size now asks for one more sector.
       Set32(File, StreamEntry(File) + 0x78, (Count + 1) * 512);
       return File;
     }, "a stream's chain runs in a circle"},
    {"FAT out of range", [] {
       std::string File = Wrap(GoodStream());
       const uint32_t First = Get32(File, StreamEntry(File) + 0x74);
       // The stream's first sector now names a successor far beyond the table's entries, so the
       // chain breaks at its second step.
       Set32(File, SectorAt(0) + 4 * First, 0x00FFFFF0);
       return File;
     }, "a stream's chain leads outside the allocation table"},
    {"table sector outside the file", [] {
       std::string File = Wrap(GoodStream());
       // The header's list of allocation table sectors begins at 0x4C, so the table itself can no
       // longer be found.
       Set32(File, 0x4C, 0x7FFFFFF0);
       return File;
     }, "a table sector lies outside the file"},
    {"directory cycle", [] {
       std::string File = Wrap(GoodStream());
       const uint32_t Directory = Get32(File, 0x30);
       // The directory's sector names itself as its successor, the shortest possible cycle.
       Set32(File, SectorAt(0) + 4 * Directory, Directory);
       return File;
     }, "the directory's chain runs in a circle"},
    {"truncated record", [] {
       std::string Stream = GoodStream();
       const auto Records = Split(Stream);
       // The records are added up instead of using the stream's size, so that any padding behind
       // them would not absorb the cut.
       size_t Length = 0;
       for (const TRecord& R : Records)
         Length += 4 + R.Data.size();
       // Four bytes remove the EOF record, which is only a header, and three more come off the
       // data of the record before it, whose header still states the full length.
       return Wrap(Stream.substr(0, Length - 4 - 3));  // into the record before EOF
     }, "runs past the end of the workbook stream"},
    {"file cut short", [] {
       const std::string File = Wrap(GoodStream());
       // Two sectors of 512 bytes go, while the header and tables still describe the whole file.
       return File.substr(0, File.size() - 1024);
     }, "lies outside the file"},
    {"no sheet EOF", [] {
       // The only sheet comes last in the stream, so the last record is that sheet's EOF.
       return WithRecords([](auto& R) { R.pop_back(); });
     }, "has no EOF record"},
    {"lying string count", [] {
       // The count at offset 4 now claims 100000 strings, though the book has a single text cell.
       return WithRecords([](auto& R) { Set32(Find(R, 0x00FC)->Data, 4, 100000); });
     }, "the shared string table counts more strings than it holds"},
    {"string index out of range", [] {
       // The index follows six bytes of row, column and cell format. With one text in the book, 7
       // names nothing.
       return WithRecords([](auto& R) { Set32(Find(R, 0x00FD)->Data, 6, 7); });
     }, "a cell names a shared string that is not in the file"},
    {"lying merge count", [] {
       // The record holds one merged range but now announces 40.
       return WithRecords([](auto& R) { Set16(Find(R, 0x00E5)->Data, 0, 40); });
     }, "the list of merged cells is longer than its record"},
    {"formula tokens past the record", [] {
       // Offset 20 holds the length of the tokens, which start at 22; 200 bytes reach beyond this
       // short formula's record.
       return WithRecords([](auto& R) { Set16(Find(R, 0x0006)->Data, 20, 200); });
     }, "a formula's tokens run past the end of the record"},
    {"formula token past the formula", [] {
       // A number token (0x1F, eight bytes) that the formula's length cuts after two.
       return WithRecords([](auto& R) {
         std::string& Data = Find(R, 0x0006)->Data;
         // The first 20 bytes are kept, then come a token length of 3 and just three bytes. Join
         // writes a matching record size, so the record is sound and only the token is cut.
         Data = Data.substr(0, 20) + U16(3) + std::string("\x1F\x00\x00", 3);
       });
     }, "a formula's tokens run past its end"},
    {"formula stack underflow", [] {
       return WithRecords([](auto& R) {
         std::string& Data = Find(R, 0x0006)->Data;
         // The formula is a lone addition operator, which finds nothing on the stack to add.
         Data = Data.substr(0, 20) + U16(1) + std::string("\x03", 1);
       });
     }, "a formula's operator has no operand"},
    {"cell format out of range", [] {
       // The cell format index follows the row and column, two bytes each.
       return WithRecords([](auto& R) { Set16(Find(R, 0x0203)->Data, 4, 999); });
     }, "a cell names a cell format that is not in the file"},
    {"sheet offset wrong", [] {
       // This case does not use WithRecords, because Join would set the sheet offset right again;
       // the damage must come after joining.
       std::vector<TRecord> Records = Split(GoodStream());
       std::string Stream = Join(Records);
       // Point the sheet at the middle of a record.
       const size_t Bound = Stream.find(std::string("\x85\x00", 2));
       // Four bytes of record header precede the offset field. Adding 2 makes it point into the
       // header of the sheet's BOF.
       Set32(Stream, Bound + 4, Get32(Stream, Bound + 4) + 2);
       return Wrap(Stream);
     }, "does not begin where the book says"},
};

TEST(XlsBadFiles, AreRefusedWithTheirReasonAndKeepTheBook) {
  for (const TBadFile& Bad : BadFiles) {
    SCOPED_TRACE(Bad.What);
    TSpreadBook Book;
    // The name and the text mark the open book, so that a partly loaded file would show in the
    // checks after the catch.
    Book.Sheet(0).SetName("Before");
    Book.Sheet(0).EnsureCell(0, 0).Value = TSpreadValue::OfString("kept");
    try {
      mvx::xls::LoadXlsBytes(Bad.Make(), "bad.xls", Book);
      // This failure is not fatal, so the remaining files are still tried.
      ADD_FAILURE() << "no error";
    } catch (const ESpreadSheetError& Error) {
      // The message carries only the file name given to the loader; the cause is reported
      // separately in Reason.
      EXPECT_EQ(Error.Message(), "Invalid data in file bad.xls");
      EXPECT_NE(Error.Reason().find(Bad.Reason), std::string::npos) << Error.Reason();
    }
    // The check is fatal because the lines below read sheet 0.
    ASSERT_EQ(Book.SheetCount(), 1);
    EXPECT_EQ(Book.Sheet(0).Name(), "Before");
    EXPECT_EQ(Book.Sheet(0).Cell(0, 0)->Value.Text, "kept");
  }
}

// The counterpart to the table: the undamaged stream passes through Split, Join and Wrap and still
// loads, so the refusals above come from the damage and not from these helpers.
TEST(XlsBadFiles, TheGoodBookOfTheTableReads) {
  TSpreadBook Book;
  mvx::xls::LoadXlsBytes(Wrap(Join(Split(GoodStream()))), "good.xls", Book);
  EXPECT_EQ(Book.Sheet(0).Cell(1, 0)->Formula, "=A1*2");
  EXPECT_EQ(Book.Sheet(0).Merges.size(), 1u);
}

}  // namespace
