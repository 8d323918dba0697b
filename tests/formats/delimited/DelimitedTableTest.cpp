// The table builder: its edge cases, files written by Python's csv module and by LibreOffice
// compared with csv.reader's rows, a large file, and bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DelimitedTestSupport.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/tables/TableNativeFormat.h"
#include "formats/delimited/DelimitedTable.h"
#include "platform/CodePage.h"
#include "tests/support/TestSupport.h"

namespace {

using mvx::test::TRows;

// The table of Bytes with Delimiter as the wizard leaves it: its line count from the preview.
TRows Build(const std::string& Bytes, const std::string& Delimiter, bool SkipHeaderRow = false) {
  // Document is local, so the table and its target are used only until the rows are copied out as
  // TRows at the end.
  mvx::test::TTableDocument Document;
  TCSVStringInfo Splitter;
  // The delimiter is set before the preview because the same Splitter serves both passes. With
  // another delimiter in one of them, the line count would be taken under other splitting rules
  // than the table.
  Splitter.SetDelimiter(Delimiter);
  mvx::TDelimitedPreview Preview;
  mvx::ReadDelimitedPreview(Bytes, Splitter, Preview);
  // Preview and builder get the same Bytes here, so the line count fits the text and the size
  // check passes. Tests that need the two to disagree call BuildDelimitedTable themselves.
  auto Table = mvx::BuildDelimitedTable(Bytes, Splitter, SkipHeaderRow, Preview.LineCount,
                                        Preview.ByteSize, Document.Target());
  return mvx::test::TableRows(*Table);
}

// Numbers start at 0 and every line is closed, so Lines(2) is "r0,x\nr1,x\n" and the last row of
// Lines(30) starts with r29.
std::string Lines(int Count, const std::string& Prefix = "r") {
  std::string Text;
  for (int I = 0; I < Count; ++I)
    Text += Prefix + std::to_string(I) + ",x\n";
  return Text;
}

TEST(BuildDelimitedTable, EdgeCases) {
  // Expected holds the cells as TableRows gives them: a paragraph break inside a cell is "\n"
  // whichever line end the file had, and short rows are filled with empty strings up to the widest
  // row. In the ragged case the second row has 5 fields, so the row "1,2" gains three empty cells.
  const struct {
    const char* What;
    std::string Bytes;
    bool SkipHeaderRow;
    TRows Expected;
  } Cases[] = {
      {"an empty fifth line ends the table",
       "a\nb\nc\nd\n\ne\nf\n",
       false,
       {{"a"}, {"b"}, {"c"}, {"d"}}},
      {"ragged rows are padded",
       "1,2\n1,2,3,4,5\n1,2,3\n",
       false,
       {{"1", "2", "", "", ""}, {"1", "2", "3", "4", "5"}, {"1", "2", "3", "", ""}}},
      {"the header row skipped", "h1,h2\na,b\nc,d\n", true, {{"a", "b"}, {"c", "d"}}},
      {"quoted line ends become paragraphs",
       "\"one\r\ntwo\",\"x\ny\rz\"\n",
       false,
       {{"one\ntwo", "x\ny\nz"}}},
      {"a doubled quote is one", "\"a \"\"b\"\"\",c\r\n", false, {{"a \"b\"", "c"}}},
      {"a tab in a field is a tab item", "\"a\tb\",\"\tc\t\"\n", false, {{"a\tb", "\tc\t"}}},
      {"a quoted line end at the field's end", "\"a\n\",b\n", false, {{"a\n", "b"}}},
      {"CR alone ends lines", "a,b\rc,d\r", false, {{"a", "b"}, {"c", "d"}}},
      {"no final line end", "a,b\nc,d", false, {{"a", "b"}, {"c", "d"}}},
  };
  for (const auto& Case : Cases) {
    // All cases share the assertion below, so the trace is what tells which one failed.
    SCOPED_TRACE(Case.What);
    EXPECT_EQ(Build(Case.Bytes, ",", Case.SkipHeaderRow), Case.Expected);
  }
}

TEST(BuildDelimitedTable, TakesTheLineCountOfThePreview) {
  const std::string Bytes = Lines(30);
  TCSVStringInfo Splitter;
  mvx::TDelimitedPreview Preview;
  mvx::ReadDelimitedPreview(Bytes, Splitter, Preview);
  EXPECT_EQ(Preview.LineCount, 30);
  // The preview keeps at most 25 rows of these 30 lines but goes on counting, so the last kept row
  // is index 24, r24, while LineCount is 30.
  EXPECT_EQ(Preview.Rows.size(), 25u);
  EXPECT_EQ(Preview.Rows[24], (std::vector<std::string>{"r24", "x"}));
  EXPECT_EQ(Build(Bytes, ",").size(), 30u);
  EXPECT_EQ(Build(Bytes, ",", true).size(), 29u);
  // Lines added after the preview are not taken beyond the one the line count allows.
  mvx::test::TTableDocument Document;
  // The text grows from 30 to 40 lines while the count and size stay those of the preview. A
  // longer text is accepted, unlike a shorter one, and rows r0 to r30 are taken: 30 counted lines
  // and one more.
  auto Table = mvx::BuildDelimitedTable(Lines(40), Splitter, false, Preview.LineCount,
                                        Preview.ByteSize, Document.Target());
  EXPECT_EQ(Table->GetRowCount(), 31);
  // An empty file still counts its first line.
  mvx::ReadDelimitedPreview("", Splitter, Preview);
  // Preview still held the count of 30 from above, so this also shows that a second read replaces
  // the old result.
  EXPECT_EQ(Preview.LineCount, 1);
  // Quoted line ends do not count.
  mvx::ReadDelimitedPreview("\"a\nb\",c\nd\n", Splitter, Preview);
  // The text has three "\n": the quoted one belongs to its field, the other two each end a line,
  // and the last opens no third line.
  EXPECT_EQ(Preview.LineCount, 2);
}

TEST(BuildDelimitedTable, CellsKeepEveryCharacter) {
  // The styles expected below depend on the system code page, so it is fixed before the table is
  // built and stays so until the test ends.
  mvx::TScopedSystemCodePage Page(1252);
  const std::string Bytes = "caf\xC3\xA9,\xD0\x9C\xD0\xB8\xD1\x80,\xE2\x82\xAC\n";  // café, Мир, €
  mvx::test::TTableDocument Document;
  const int32_t UnicodeNo = Document.UnicodeStyleNo;
  int Asked = 0;
  mvx::TDelimitedTableTarget Target = Document.Target();
  // The lambda replaces the document's own way of supplying the style and counts the calls. It
  // holds references to Asked and UnicodeNo, which are declared before Target and so outlive it.
  Target.UnicodeTextStyleNo = [&] {
    ++Asked;
    return UnicodeNo;
  };
  TCSVStringInfo Splitter;
  // The text is a single line, hence the count of 1. With -1 as the previewed size, the text is
  // not refused for being shorter than its preview.
  auto Table = mvx::BuildDelimitedTable(Bytes, Splitter, false, 1, -1, Target);
  EXPECT_EQ(mvx::test::TableRows(*Table),
            (TRows{{"caf\xC3\xA9", "\xD0\x9C\xD0\xB8\xD1\x80", "\xE2\x82\xAC"}}));
  // Only the field that code page 1252 cannot hold takes the Unicode style.
  EXPECT_EQ(Table->GetCell(0, 0)->GetItemStyleNo(0), 0);
  // Code page 1252 has é at E9 and the euro sign at 80, but no Cyrillic letters, so only the
  // middle field needs the other style.
  EXPECT_EQ(Table->GetCell(0, 1)->GetItemStyleNo(0), UnicodeNo);
  EXPECT_EQ(Table->GetCell(0, 2)->GetItemStyleNo(0), 0);
  // The style number is asked for when a field needs it, not once per cell, which would give 3
  // here.
  EXPECT_EQ(Asked, 1);
}

// A file of every kind of field, in native bytes as the builder made them when it added every
// cell's items one by one: quicker ways of making the cells must make the same table.
TEST(BuildDelimitedTable, KeepsItsNativeBytes) {
  mvx::RegisterTableItemType();
  // The code page decides which cells take the Unicode style, and the style numbers are part of
  // the saved bytes. Without a fixed page the result could differ between machines.
  mvx::TScopedSystemCodePage Page(1252);
  const std::string Long(300, 'w');
  // These are five records although the text has more line ends: those inside quotes in the
  // second, third and fifth records stay in their fields. The first two records are the widest
  // with 5 fields, and "short" is padded to match.
  const std::string Bytes =
      "plain,\"with, comma\",\"say \"\"hi\"\"\",,end\r\n"
      ",,\"\",\"two\r\nlines\",\"tab\there\"\r\n"
      "caf\xC3\xA9,\xD0\x9C\xD0\xB8\xD1\x80,\xE2\x82\xAC,\"\xF0\x9F\x98\x80\n\xC3\xA9\"\r\n"
      "short\r\n" +
      Long + ",\"" + Long + "\r\n" + Long + "\",x\r\n";
  mvx::test::TTableDocument Document;
  TCSVStringInfo Splitter;
  mvx::TDelimitedPreview Preview;
  mvx::ReadDelimitedPreview(Bytes, Splitter, Preview);
  auto Table = mvx::BuildDelimitedTable(Bytes, Splitter, false, Preview.LineCount,
                                        Preview.ByteSize, Document.Target());
  // The row count has to be read before the table is moved into the document below, since Table is
  // empty after that.
  ASSERT_EQ(Table->GetRowCount(), 5);
  Document.Data.AddItem("", std::move(Table));
  TMVMemoryStream Stream;
  ASSERT_TRUE(mvx::SaveMVFToStream(Document.Data, Stream, false, clNone, nullptr, nullptr));
  const std::string Expected =
      mvx::test::ReadFileBytes(mvx::test::DataPath("delimited/every-field.mvf"));
  // An empty reference would make the comparison below say nothing about the table, so the test
  // stops here.
  ASSERT_FALSE(Expected.empty());
  // The comparison is wrapped in EXPECT_TRUE so that a failure prints the two sizes and not the
  // binary contents.
  EXPECT_TRUE(Stream.Bytes() == Expected) << Stream.Bytes().size() << " bytes, "
                                          << Expected.size() << " expected";
}

// Files written by Python's csv module, in several dialects and encodings.
TEST(BuildDelimitedTable, EqualsCsvReaderOnPythonFiles) {
  MVX_REQUIRE_TOOL("python3");
  static const char* const Writer = R"(
import csv, sys
path, delimiter, terminator, quoting, encoding = sys.argv[1:6]
rows = [
    ['name', 'note', 'value', 'more'],
    ['plain', 'with, comma', '12', 'x'],
    ['quotes', 'say "hi"', '"', ''],
    ['lines', 'one\ntwo', 'a\r\nb', 'end'],
    ['semi;colon', 'tab\there', 'pipe|bar', 'caf\u00e9 \u041c\u0438\u0440 \u20ac'],
    ['short'],
    ['wide', '1', '2', '3', '4', '5'],
    ['', '', 'empties', ''],
    [' spaced ', 'x'],
    [],
    ['after', 'the empty record'],
]
with open(path, 'w', newline='', encoding=encoding) as f:
    w = csv.writer(f, delimiter=delimiter, lineterminator=terminator, quoting=int(quoting))
    w.writerows(rows)
)";
  // Each delimiter used here also occurs inside a field of the rows, so every case has a field
  // that needs its quotes. All values are strings, so non-numeric quoting quotes them all.
  const struct {
    const char* Delimiter;
    const char* Terminator;
    const char* Quoting;  // 0 minimal, 1 all, 2 non-numeric
    const char* Encoding;
  } Cases[] = {
      {",", "\r\n", "0", "utf-8"},   {",", "\n", "1", "utf-8"},     {";", "\r\n", "0", "utf-8-sig"},
      {"\t", "\n", "2", "utf-8"},    {"|", "\r", "1", "utf-8"},     {",", "\r\n", "0", "utf-16"},
      {";", "\n", "1", "utf-16-be"}, {",", "\n", "0", "utf-16-le"},
  };
  mvx::test::TempDir Dir;
  for (const auto& Case : Cases) {
    const std::string File = Dir.File("out.csv");
    SCOPED_TRACE(std::string(Case.Delimiter) + " " + Case.Quoting + " " + Case.Encoding);
    ASSERT_TRUE(mvx::test::RunPython(
        Writer, {File, Case.Delimiter, Case.Terminator, Case.Quoting, Case.Encoding}));
    std::string Bytes = mvx::test::ReadFileBytes(File);
    // Python writes "utf-16-be" and "-le" without a mark; the import finds UTF-16 by its mark.
    std::string ReadAs = "utf-8-sig";
    // The "utf-8-sig" codec reads UTF-8 with or without a mark, and "utf-16" takes the byte order
    // from the mark and drops it. The added mark must match the encoding: FE FF for big-endian, FF
    // FE for little-endian.
    if (std::string(Case.Encoding) == "utf-16-be")
      Bytes = "\xFE\xFF" + Bytes, ReadAs = "utf-16";
    else if (std::string(Case.Encoding) == "utf-16-le")
      Bytes = "\xFF\xFE" + Bytes, ReadAs = "utf-16";
    else if (std::string(Case.Encoding) == "utf-16")
      ReadAs = "utf-16";
    // The file is written back so that csv.reader sees the same marked bytes as the builder.
    mvx::test::WriteFileBytes(File, Bytes);
    const TRows Expected = mvx::test::CsvReaderRows(File, Case.Delimiter, ReadAs);
    // Nine rows come before the empty record. The check also catches a reader that stops early or
    // runs on past it.
    ASSERT_EQ(Expected.size(), 9u);
    EXPECT_EQ(Build(Bytes, Case.Delimiter), Expected);
  }
}

// A flat OpenDocument spreadsheet whose cells hold delimiters, quotes, line ends and letters
// beyond Latin-1, converted by LibreOffice to comma-, semicolon- and tab-separated text.
TEST(BuildDelimitedTable, EqualsCsvReaderOnLibreOfficeFiles) {
  MVX_REQUIRE_TOOL("soffice");
  MVX_REQUIRE_TOOL("python3");
  // The text goes into the XML as it stands, so markup characters must already be entities, as
  // &quot; is in the sheet below. A "\n" closes one paragraph and opens the next: "one\ntwo"
  // becomes two text:p elements in one cell.
  const auto Cell = [](const std::string& Text) {
    std::string Paragraphs = "<text:p>";
    for (char C : Text)
      Paragraphs += C == '\n' ? std::string("</text:p><text:p>") : std::string(1, C);
    return "<table:table-cell office:value-type=\"string\">" + Paragraphs +
           "</text:p></table:table-cell>";
  };
  const std::vector<std::vector<std::string>> Sheet = {
      {"name", "note", "value"},
      {"comma", "a, b", "1"},
      {"quote", "say &quot;hi&quot;", "2"},
      {"lines", "one\ntwo", "3"},
      {"letters", "caf\xC3\xA9 \xD0\x9C\xD0\xB8\xD1\x80", "4"},
      {"short"},
      {"semi", "x;y", "z"},
  };
  std::string Rows;
  for (const auto& Row : Sheet) {
    Rows += "<table:table-row>";
    for (const std::string& Text : Row)
      Rows += Cell(Text);
    Rows += "</table:table-row>";
  }
  const std::string Flat =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\""
      " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
      "<office:body><office:spreadsheet><table:table table:name=\"S\">" +
      Rows + "</table:table></office:spreadsheet></office:body></office:document>";
  mvx::test::TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("in.fods"), Flat);
  // LibreOffice's filter options: delimiter, quote and character set (76 UTF-8, 65535 UTF-16).
  const struct {
    // The first number in Options is the character code of Delimiter (44 comma, 59 semicolon, 9
    // tab), so the two have to be changed together.
    const char* Delimiter;
    const char* Options;
    const char* Encoding;
  } Cases[] = {
      {",", "44,34,76", "utf-8-sig"},
      {";", "59,34,76", "utf-8-sig"},
      {"\t", "9,34,65535", "utf-16"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Options);
    // Every case writes to the same in.csv. If the old one stayed, a failed conversion would pass
    // the existence check below with the previous case's file.
    std::filesystem::remove(Dir.File("in.csv"));
    // HOME points to the temporary folder so that soffice keeps its profile there and does not
    // touch the user's own.
    const auto Run =
        mvx::test::RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to",
                            std::string("csv:Text - txt - csv (StarCalc):") + Case.Options,
                            "--outdir", Dir.Path(), Dir.File("in.fods")},
                           {}, 300);
    // The skip leaves the whole test, so the remaining cases are not run either.
    if (!std::filesystem::exists(Dir.File("in.csv")))
      GTEST_SKIP() << "soffice made no CSV: " << Run.Output << Run.Errors;
    const std::string Bytes = mvx::test::ReadFileBytes(Dir.File("in.csv"));
    const TRows Expected =
        mvx::test::CsvReaderRows(Dir.File("in.csv"), Case.Delimiter, Case.Encoding);
    ASSERT_EQ(Expected.size(), Sheet.size());
    // This makes sure the two paragraphs came out as one field with a line end in it; otherwise
    // the comparison could pass without trying that case.
    EXPECT_EQ(Expected[3][1], "one\ntwo");
    EXPECT_EQ(Build(Bytes, Case.Delimiter), Expected);
    // The delimiter the wizard guesses for it is the one written.
    mvx::TDelimitedPreview Preview;
    mvx::ReadDelimitedLines(Bytes, Preview);
    // The second line holds the text "a, b" in every case, so with semicolons or tabs the guess
    // must not be led astray by its comma.
    EXPECT_EQ(mvx::GuessDelimiter(Preview.FirstLine, Preview.SecondLine), Case.Delimiter);
  }
}

TEST(BuildDelimitedTable, HundredThousandRows) {
  MVX_REQUIRE_TOOL("python3");
  // Each row has a doubled quote in its last field and every fifth one a quoted comma, so the
  // quoting rules are used all through the file. Four columns give 400000 cells, well under the
  // limit of 1000000.
  static const char* const Writer = R"(
import csv, sys
with open(sys.argv[1], 'w', newline='', encoding='utf-8') as f:
    w = csv.writer(f)
    for i in range(100000):
        w.writerow([str(i), 'field %d' % i, 'a,b' if i % 5 == 0 else 'c', 'q"%d' % (i % 7)])
)";
  mvx::test::TempDir Dir;
  const std::string File = Dir.File("big.csv");
  ASSERT_TRUE(mvx::test::RunPython(Writer, {File}));
  const TRows Expected = mvx::test::CsvReaderRows(File, ",");
  ASSERT_EQ(Expected.size(), 100000u);
  const TRows Got = Build(mvx::test::ReadFileBytes(File), ",");
  ASSERT_EQ(Got.size(), Expected.size());
  // The sizes are compared first, and EXPECT_TRUE keeps the rows themselves out of a failure
  // message.
  EXPECT_TRUE(Got == Expected);
}

TEST(BuildDelimitedTable, RefusesBadInput) {
  mvx::test::TempDir Dir;
  std::filesystem::create_directory(Dir.File("folder"));
  // With the limit of 1000000 this is 500001 commas, so a row has 500002 fields. One such row
  // fits, but two make 1000004 cells.
  const std::string Wide(size_t(mvx::MaxTableSlots / 2 + 1), ',');
  // Texts with NUL bytes are given an explicit length, because a plain literal would end at the
  // first NUL. The UTF-16 literal is split after \xFE since the following "a" would be read as
  // another hex digit. Its 5 bytes are the mark, one whole character and one odd byte. In "no
  // rows" the empty first line ends the table before it has any row.
  const struct {
    const char* What;
    std::string Bytes;
    // Only the shrunken file gives a real size, 9 against its 4 bytes; -1 keeps the size check
    // from hiding the error the other cases are after.
    int64_t PreviewedSize;
    std::string Reason;
  } Cases[] = {
      {"NUL bytes", std::string("a,b\n\0c,d\n", 9), -1,
       "the file holds a NUL character (it is no delimited text file)"},
      {"UTF-16 without a mark", std::string("a\0,\0b\0", 6), -1,
       "the file holds a NUL character (it is no delimited text file)"},
      {"half a UTF-16 character",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       -1, "the UTF-16 text ends in half a character"},
      {"an unterminated quoted field", "a,b\nc,\"d\ne,f\n", -1,
       "the quoted field in line 2 has no closing quote"},
      {"too many cells", "x" + Wide + "\n" + "y" + Wide + "\n" + "z\n", -1,
       "the table would have more than 1000000 cells"},
      {"a file that shrank after the preview", "a,b\n", 9,
       "the file has become shorter since it was previewed"},
      {"no rows", "\nab\n", -1, "the file holds no rows to import"},
      {"empty", "", -1, "the file holds no rows to import"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    mvx::test::TTableDocument Document;
    TCSVStringInfo Splitter;
    try {
      mvx::BuildDelimitedTable(Case.Bytes, Splitter, false, 3, Case.PreviewedSize,
                               Document.Target());
      // Reached only if the builder accepts the input. It records the failure and lets the loop go
      // on to the next case.
      ADD_FAILURE() << "no error";
    } catch (const EDelimitedError& Error) {
      EXPECT_EQ(Error.Message(), Case.Reason);
    }
  }
  // Files that cannot be read say why in the system's words.
  const struct {
    std::string File, Reason;
  } Files[] = {
      {Dir.File("missing.csv"), "No such file or directory"},
      {Dir.File("folder"), "Is a directory"},
  };
  for (const auto& Case : Files) {
    SCOPED_TRACE(Case.File);
    try {
      mvx::ReadDelimitedFile(Case.File);
      ADD_FAILURE() << "no error";
    } catch (const EDelimitedError& Error) {
      // Only a part of the message is looked for, as the system's words may stand among others;
      // the full message is printed on failure.
      EXPECT_NE(Error.Message().find(Case.Reason), std::string::npos) << Error.Message();
    }
  }
}

}  // namespace
