// Books written by LibreOffice and by python3-xlwt, opened and recalculated here: every cell
// shows what LibreOffice's CSV export of the same file shows, and the book we save gives the
// same through LibreOffice again.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/xls/FormulaEngine.h"
#include "formats/xls/XlsFile.h"
#include "tests/formats/xls/XlsPeerFixtures.h"

namespace {
using mvx::test::TempDir;
namespace fx = mvx::test::xls;

std::vector<std::string> SheetNames(const TSpreadBook& Book) {
  std::vector<std::string> Names;
  for (int32_t I = 0; I < Book.SheetCount(); ++I)
    Names.push_back(Book.Sheet(I).Name());
  return Names;
}

// Every cell of every sheet shows the CSV's field; cells past the CSV show nothing.
void ExpectShownAsCsv(const TSpreadBook& Book, const std::vector<std::vector<std::vector<std::string>>>& Csv) {
  ASSERT_EQ(int32_t(Csv.size()), Book.SheetCount());
  for (int32_t S = 0; S < Book.SheetCount(); ++S) {
    const TSpreadSheet& Sheet = Book.Sheet(S);
    for (size_t R = 0; R < Csv[size_t(S)].size(); ++R)
      for (size_t C = 0; C < Csv[size_t(S)][R].size(); ++C) {
        SCOPED_TRACE(Sheet.Name() + "!" + ColumnName(int32_t(C)) + std::to_string(R + 1));
        const TSpreadCell* Cell = Sheet.Cell(int32_t(R), int32_t(C));
        EXPECT_EQ(CellDisplayText(Book, Sheet, int32_t(R), int32_t(C)), Csv[size_t(S)][R][C])
            << (Cell ? Cell->Formula : std::string());
      }
    for (const auto& [Key, Cell] : Sheet.Cells()) {
      const size_t R = size_t(Key / mvx::xls::MaxColumns), C = size_t(Key % mvx::xls::MaxColumns);
      if (R >= Csv[size_t(S)].size() || C >= Csv[size_t(S)][R].size()) {
        EXPECT_EQ(CellDisplayText(Book, Sheet, int32_t(R), int32_t(C)), "")
            << Sheet.Name() << " row " << R + 1 << " column " << C + 1;
      }
    }
  }
}

// Opens Xls, recalculates, compares with LibreOffice, saves, and compares our file too.
void CheckBook(const TempDir& Dir, const std::string& Xls, const std::string& Name) {
  TSpreadBook Book;
  mvx::xls::LoadXlsFile(Xls, Book);
  const auto Csv = fx::SheetsAsCsv(Dir, Xls, SheetNames(Book));
  ASSERT_FALSE(Csv.empty()) << "soffice made no CSV of " << Xls;
  TFormulaEngine(Book).Recalculate();
  {
    SCOPED_TRACE("opened " + Name);
    ExpectShownAsCsv(Book, Csv);
  }

  const std::string Ours = Dir.File("ours-" + Name + ".xls");
  mvx::xls::SaveXlsFile(Book, Ours);
  TSpreadBook Back;
  mvx::xls::LoadXlsFile(Ours, Back);
  ASSERT_EQ(SheetNames(Back), SheetNames(Book));
  for (int32_t S = 0; S < Book.SheetCount(); ++S)
    for (const auto& [Key, Cell] : Book.Sheet(S).Cells()) {
      const TSpreadCell* Read = Back.Sheet(S).Cell(Key / mvx::xls::MaxColumns, Key % mvx::xls::MaxColumns);
      ASSERT_NE(Read, nullptr) << Book.Sheet(S).Name() << " " << Key;
      EXPECT_EQ(Read->Formula, Cell.Formula);
      EXPECT_EQ(Read->Value, Cell.Value) << Cell.Formula;
    }
  const auto OursCsv = fx::SheetsAsCsv(Dir, Ours, SheetNames(Book));
  ASSERT_FALSE(OursCsv.empty()) << "soffice could not read our file";
  SCOPED_TRACE("saved " + Name);
  EXPECT_EQ(OursCsv, Csv);
}

TEST(XlsPeers, LibreOfficeBooksShowWhatLibreOfficeShows) {
  MVX_REQUIRE_TOOL("soffice");
  for (const fx::TFodsBook& Fods : fx::FodsBooks()) {
    SCOPED_TRACE(Fods.Name);
    TempDir Dir;
    const std::string Source = Dir.File(std::string(Fods.Name) + ".fods");
    mvx::test::WriteFileBytes(Source, Fods.Content);
    const std::string Xls = fx::Convert(Dir, Source, "xls", "xls");
    ASSERT_FALSE(Xls.empty()) << "soffice made no .xls";
    CheckBook(Dir, Xls, Fods.Name);
  }
}

TEST(XlsPeers, XlwtBooksShowWhatLibreOfficeShows) {
  MVX_REQUIRE_TOOL("soffice");
  const std::string Python = fx::PythonWithXlwt();
  if (Python.empty())
    GTEST_SKIP() << "python3-xlwt is not installed; check skipped";
  for (const fx::TXlwtBook& Script : fx::XlwtBooks()) {
    SCOPED_TRACE(Script.Name);
    TempDir Dir;
    const std::string Xls = Dir.File(std::string(Script.Name) + ".xls");
    const auto Run = mvx::test::RunTool({Python, "-c", Script.Script, Xls});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
    CheckBook(Dir, Xls, Script.Name);
  }
}

}  // namespace

namespace {
const TSpreadStyle& StyleAt(const TSpreadBook& Book, int32_t Sheet, int32_t Row, int32_t Col) {
  return Book.Styles.at(size_t(Book.Sheet(Sheet).Cell(Row, Col)->Style));
}
const TSpreadFont& FontAt(const TSpreadBook& Book, int32_t Sheet, int32_t Row, int32_t Col) {
  return Book.Fonts.at(size_t(StyleAt(Book, Sheet, Row, Col).Font));
}

// The "Values" sheet of the main book as LibreOffice wrote it (see XlsPeerFixtures.cpp).
void ExpectMainBookLayout(const TSpreadBook& Book) {
  ASSERT_EQ(Book.SheetCount(), 3);
  EXPECT_EQ(Book.Sheet(2).Name(), "Third Sheet");
  const TSpreadSheet& Values = Book.Sheet(0);
  EXPECT_EQ(Values.PrintArea, (TSpreadRange{0, 0, 4, 2}));
  ASSERT_EQ(Values.Merges.size(), 1u);
  EXPECT_EQ(Values.Merges[0], (TSpreadRange{3, 0, 4, 1}));
  EXPECT_TRUE(Values.HiddenRows.count(2) && Values.HiddenRows.at(2));
  EXPECT_FALSE(Values.HiddenRows.count(1) && Values.HiddenRows.at(1));
  ASSERT_TRUE(Values.RowHeights.count(1));
  EXPECT_NEAR(Values.RowHeights.at(1), 680, 20);  // 1.2 cm
  ASSERT_TRUE(Values.ColumnWidths.count(0));
  EXPECT_GT(Values.ColumnWidths.at(0), 2 * (Values.ColumnWidths.count(1) ? Values.ColumnWidths.at(1) : 2560));

  const TSpreadFont& Bold = FontAt(Book, 0, 1, 2);
  EXPECT_TRUE(Bold.Bold);
  EXPECT_FALSE(Bold.Italic);
  EXPECT_EQ(Bold.Name, "DejaVu Sans");
  EXPECT_EQ(Bold.HeightTwips, 280);
  const TSpreadFont& Italic = FontAt(Book, 0, 2, 0);
  EXPECT_TRUE(Italic.Italic);
  EXPECT_TRUE(Italic.Underline);
  EXPECT_FALSE(Italic.Bold);

  const TSpreadStyle& Boxed = StyleAt(Book, 0, 3, 0);
  EXPECT_EQ(Boxed.HorzAlign, haCENTER);
  EXPECT_EQ(Boxed.Borders, (TSpreadBorders{lsThin, lsThin, lsThin, lsThin}));
  const TSpreadStyle& Under = StyleAt(Book, 0, 3, 2);
  EXPECT_EQ(Under.HorzAlign, haRIGHT);
  EXPECT_EQ(Under.Borders.Left, lsNoLine);
  EXPECT_EQ(Under.Borders.Top, lsNoLine);
  EXPECT_NE(Under.Borders.Bottom, lsNoLine);
  EXPECT_EQ(Book.NumberFormatCode(StyleAt(Book, 0, 1, 2).NumberFormat), "#,##0.00");
  EXPECT_FALSE(Book.Date1904);
}

TEST(XlsPeers, LibreOfficeLayoutAndFormatsSurviveOurSave) {
  MVX_REQUIRE_TOOL("soffice");
  TempDir Dir;
  for (const fx::TFodsBook& Fods : fx::FodsBooks())
    mvx::test::WriteFileBytes(Dir.File(std::string(Fods.Name) + ".fods"), Fods.Content);
  const std::string Main = fx::Convert(Dir, Dir.File("main.fods"), "xls", "xls");
  const std::string Dates = fx::Convert(Dir, Dir.File("dates1904.fods"), "xls", "xls");
  ASSERT_FALSE(Main.empty() || Dates.empty()) << "soffice made no .xls";

  TSpreadBook Book;
  mvx::xls::LoadXlsFile(Main, Book);
  {
    SCOPED_TRACE("as LibreOffice wrote it");
    ExpectMainBookLayout(Book);
  }
  TSpreadBook Back;
  mvx::xls::LoadXlsBytes(mvx::xls::SaveXlsBytes(Book), "ours.xls", Back);
  {
    SCOPED_TRACE("as we wrote it");
    ExpectMainBookLayout(Back);
  }

  TSpreadBook DateBook;
  mvx::xls::LoadXlsFile(Dates, DateBook);
  EXPECT_TRUE(DateBook.Date1904);
  TSpreadBook DateBack;
  mvx::xls::LoadXlsBytes(mvx::xls::SaveXlsBytes(DateBook), "ours.xls", DateBack);
  EXPECT_TRUE(DateBack.Date1904);
}
}  // namespace
