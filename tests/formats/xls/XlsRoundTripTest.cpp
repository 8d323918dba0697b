// Books we save read back as they were: strings that fill several records of the shared string
// table (and one longer than a record), every kind of value, and a large sheet.
#include <gtest/gtest.h>

#include "formats/xls/FormulaEngine.h"
#include "formats/xls/XlsFile.h"
#include "tests/formats/xls/XlsPeerFixtures.h"

namespace {
// 3000 strings in column A, one of 20000 characters with non-Latin text in B1, and each other
// kind of value in column C.
void FillBook(TSpreadBook& Book) {
  TSpreadSheet& Sheet = Book.Sheet(0);
  for (int32_t Row = 0; Row < 3000; ++Row)
    Sheet.EnsureCell(Row, 0).Value = TSpreadValue::OfString("string number " + std::to_string(Row) + " \xC3\xA9");
  std::string Long;
  for (int I = 0; Long.size() < 20000; ++I)
    Long += I % 3 == 0 ? "\xD0\x96" : "x";  // Cyrillic Zhe between Latin letters
  Sheet.EnsureCell(0, 1).Value = TSpreadValue::OfString(Long);
  Sheet.EnsureCell(0, 2).Value = TSpreadValue::OfNumber(-1.25e-7);
  Sheet.EnsureCell(1, 2).Value = TSpreadValue::OfBoolean(false);
  Sheet.EnsureCell(2, 2).Value = TSpreadValue::OfError(seNA);
  Sheet.EnsureCell(3, 2).Value = TSpreadValue::OfString("");
  TSpreadCell& Formula = Sheet.EnsureCell(4, 2);
  Formula.Formula = "=LEN(B1)&\"!\"";
  Formula.Value = TSpreadValue::OfString("?");
}

TEST(XlsRoundTrip, SharedStringsAcrossRecordsReadBack) {
  TSpreadBook Book;
  FillBook(Book);
  TFormulaEngine(Book).Recalculate();
  TSpreadBook Back;
  mvx::xls::LoadXlsBytes(mvx::xls::SaveXlsBytes(Book), "round.xls", Back);
  const TSpreadSheet& A = Book.Sheet(0);
  const TSpreadSheet& B = Back.Sheet(0);
  ASSERT_EQ(B.Cells().size(), A.Cells().size());
  for (const auto& [Key, Cell] : A.Cells()) {
    const TSpreadCell* Read = B.Cell(Key / 256, Key % 256);
    ASSERT_NE(Read, nullptr) << Key;
    EXPECT_EQ(Read->Value, Cell.Value) << Key;
    EXPECT_EQ(Read->Formula, Cell.Formula) << Key;
  }
}

TEST(XlsRoundTrip, LibreOfficeReadsTheSameStrings) {
  MVX_REQUIRE_TOOL("soffice");
  mvx::test::TempDir Dir;
  TSpreadBook Book;
  FillBook(Book);
  TFormulaEngine(Book).Recalculate();
  const std::string File = Dir.File("strings.xls");
  mvx::xls::SaveXlsFile(Book, File);
  const auto Csv = mvx::test::xls::SheetsAsCsv(Dir, File, {"Sheet1"});
  ASSERT_EQ(Csv.size(), 1u);
  ASSERT_EQ(Csv[0].size(), 3000u);
  for (int32_t Row = 0; Row < 3000; Row += 7)
    EXPECT_EQ(Csv[0][size_t(Row)].at(0), Book.Sheet(0).Cell(Row, 0)->Value.Text) << Row;
  EXPECT_EQ(Csv[0][0].at(1), Book.Sheet(0).Cell(0, 1)->Value.Text);
  EXPECT_EQ(Csv[0][0].at(2), "-0.000000125");
  EXPECT_EQ(Csv[0][1].at(2), "0");
  EXPECT_EQ(Csv[0][2].at(2), "#N/A");
  EXPECT_EQ(Csv[0][4].at(2), "15000!");
  EXPECT_EQ(Book.Sheet(0).Cell(4, 2)->Value.Text, "15000!");
}

TEST(XlsRoundTrip, AFullColumnOfNumbersReadsBack) {
  TSpreadBook Book;
  for (int32_t Row = 0; Row < mvx::xls::MaxRows; ++Row)
    Book.Sheet(0).EnsureCell(Row, 255).Value = TSpreadValue::OfNumber(Row * 0.5);
  TSpreadBook Back;
  mvx::xls::LoadXlsBytes(mvx::xls::SaveXlsBytes(Book), "big.xls", Back);
  ASSERT_EQ(Back.Sheet(0).Cells().size(), size_t(mvx::xls::MaxRows));
  EXPECT_EQ(Back.Sheet(0).Cell(65535, 255)->Value.Number, 32767.5);
}
}  // namespace

namespace {
// Past about 7 MB a file needs more table sectors than its header lists: the rest are listed
// in sectors of their own.
TEST(XlsRoundTrip, ABookPastSevenMegabytesListsItsTableSectorsBeyondTheHeader) {
  TSpreadBook Book;
  for (int32_t Row = 0; Row < mvx::xls::MaxRows; ++Row)
    for (int32_t Col = 0; Col < 8; ++Col)
      Book.Sheet(0).EnsureCell(Row, Col).Value = TSpreadValue::OfNumber(Row + Col / 10.0);
  const std::string Bytes = mvx::xls::SaveXlsBytes(Book);
  ASSERT_GT(Bytes.size(), 8'000'000u);
  const uint32_t ListSectors = uint32_t(uint8_t(Bytes[0x48])) | uint32_t(uint8_t(Bytes[0x49])) << 8;
  EXPECT_GT(ListSectors, 0u);
  TSpreadBook Back;
  mvx::xls::LoadXlsBytes(Bytes, "big.xls", Back);
  ASSERT_EQ(Back.Sheet(0).Cells().size(), Book.Sheet(0).Cells().size());
  EXPECT_EQ(Back.Sheet(0).Cell(65535, 7)->Value.Number, 65535.7);

  MVX_REQUIRE_TOOL("soffice");
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("big.xls"), Bytes);
  const auto Csv = mvx::test::xls::SheetsAsCsv(Dir, Dir.File("big.xls"), {"Sheet1"});
  ASSERT_EQ(Csv.size(), 1u);
  ASSERT_EQ(Csv[0].size(), size_t(mvx::xls::MaxRows));
  EXPECT_EQ(Csv[0].back().at(7), "65535.7");
}
}  // namespace
