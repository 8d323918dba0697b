// Documents whose tables the RTF reader built, through every road of the document tool: to the
// native format in text and in binary form and back, through the compressed container and back,
// and to PDF. The RTF files come from LibreOffice (an HTML page and a flat OpenDocument text,
// both with merged cells), from pandoc (a markdown table) and from the shared corpus. Also: an
// empty document through the compressed container.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/EngineRegistration.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableStorage.h"
#include "platform/CodePage.h"
#include "platform/FailureReason.h"
#include "platform/pictures/GraphicFactory.h"
#include "tests/support/TestSupport.h"

using namespace mvx::test;

namespace {

ToolResult MvxDoc(const std::vector<std::string>& Args, const std::string& Input = {}) {
  std::vector<std::string> Full{MVX_DOC_PATH};
  Full.insert(Full.end(), Args.begin(), Args.end());
  return RunTool(Full, Input);
}

struct TTableSource {
  std::string Name;
  std::string Rtf;
  bool Merged = false;  // a cell spans columns and one spans rows
  // The file's table is wider than a page: only its first column is on the page.
  bool WiderThanThePage = false;
};

// What soffice makes of the file In (named after it, .rtf) in Dir, or "" when it made nothing.
// It keeps its profile in HOME, which must be writable.
std::string LibreOfficeRtf(const TempDir& Dir, const std::string& In, const std::vector<std::string>& Filter) {
  std::vector<std::string> Args{"env", "HOME=" + Dir.Path(), "soffice", "--headless"};
  Args.insert(Args.end(), Filter.begin(), Filter.end());
  for (const char* A : {"--convert-to", "rtf", "--outdir"})
    Args.push_back(A);
  Args.push_back(Dir.Path());
  Args.push_back(In);
  RunTool(Args, {}, 300);
  const std::string Out = std::filesystem::path(In).replace_extension(".rtf").string();
  return std::filesystem::exists(Out) ? Out : std::string();
}

// Tables with merged cells: one spanning two columns, one spanning two rows.
const char* const MergedHtml =
    "<html><body><p>Before the table</p><table border=\"1\">"
    "<tr><td colspan=\"2\">Alpha wide</td><td rowspan=\"2\">Gamma tall</td></tr>"
    "<tr><td>Beta</td><td><b>Delta</b></td></tr>"
    "<tr><td>Epsilon</td><td>Zeta</td><td>Eta</td></tr></table><p>After the table</p></body></html>";

const char* const MergedFlatText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.3\""
    " office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
    "<text:p>Heading line</text:p><table:table table:name=\"T1\">"
    "<table:table-column table:number-columns-repeated=\"3\"/>"
    "<table:table-row><table:table-cell table:number-columns-spanned=\"2\"><text:p>Spanning</text:p>"
    "</table:table-cell><table:covered-table-cell/><table:table-cell table:number-rows-spanned=\"2\">"
    "<text:p>Tall</text:p></table:table-cell></table:table-row>"
    "<table:table-row><table:table-cell><text:p>Left</text:p></table:table-cell><table:table-cell>"
    "<text:p>Middle</text:p></table:table-cell><table:covered-table-cell/></table:table-row>"
    "<table:table-row><table:table-cell><text:p>Bottom</text:p></table:table-cell><table:table-cell>"
    "<text:p>Row</text:p></table:table-cell><table:table-cell><text:p>Corner</text:p></table:table-cell>"
    "</table:table-row></table:table><text:p>Closing line</text:p></office:text></office:body>"
    "</office:document>";

const char* const MarkdownTable =
    "# Fruit\n\n| Name | Count | Note |\n|------|------:|:----:|\n| apple | 12 | red and round |\n"
    "| pear | 7 | green |\n\nText after the table.\n";

// The RTF files of the tests, made in Dir by the programs that are installed, and the corpus's
// RTF files that hold a table.
std::vector<TTableSource> TableSources(const TempDir& Dir) {
  std::vector<TTableSource> Sources;
  if (!FindTool("soffice").empty()) {
    WriteFileBytes(Dir.File("merged-html.html"), MergedHtml);
    const std::string FromHtml = LibreOfficeRtf(Dir, Dir.File("merged-html.html"), {"--infilter=HTML (StarWriter)"});
    if (!FromHtml.empty())
      Sources.push_back({"LibreOffice from HTML", FromHtml, true});
    WriteFileBytes(Dir.File("merged-odt.fodt"), MergedFlatText);
    const std::string FromOdt = LibreOfficeRtf(Dir, Dir.File("merged-odt.fodt"), {});
    if (!FromOdt.empty())
      Sources.push_back({"LibreOffice from OpenDocument", FromOdt, true});
  }
  if (!FindTool("pandoc").empty()) {
    WriteFileBytes(Dir.File("table.md"), MarkdownTable);
    const ToolResult R = RunTool({"pandoc", "-s", "-t", "rtf", Dir.File("table.md"), "-o", Dir.File("pandoc.rtf")});
    EXPECT_EQ(R.ExitCode, 0) << R.Errors;
    if (R.ExitCode == 0)
      Sources.push_back({"pandoc from markdown", Dir.File("pandoc.rtf")});
  }
  if (const std::string Corpus = CorpusDir(); !Corpus.empty())
    for (const auto& Entry : std::filesystem::directory_iterator(Corpus + "/rtf-pandoc")) {
      if (Entry.path().extension() != ".rtf" || ReadFileBytes(Entry.path()).find("\\trowd") == std::string::npos)
        continue;
      TTableSource Source{Entry.path().filename().string(), Entry.path().string()};
      // One cell boundary 7.5 inches out for rows of four cells: the cells after the first
      // stand beyond it, right of the page.
      Source.WiderThanThePage = Source.Name == "table_simple.rtf";
      Sources.push_back(Source);
    }
  return Sources;
}

struct TLoaded {
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
};

// The tables of Data and of its cells, outer ones first.
void CollectTables(TCustomMVData& Data, std::vector<TMVTableItemInfo*>& Tables) {
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    auto* Table = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(I));
    if (Table == nullptr)
      continue;
    Tables.push_back(Table);
    for (int32_t R = 0; R < Table->GetRowCount(); ++R)
      for (int32_t C = 0; C < Table->GetColCount(); ++C)
        if (TMVTableCellData* Cell = Table->TableRows->GetRow(R)->GetCell(C))
          CollectTables(*Cell, Tables);
  }
}

// The words of the text items of every cell (of the first column only, with FirstColumn) of
// the outer tables.
std::vector<std::string> CellWords(const std::vector<TMVTableItemInfo*>& Tables, bool FirstColumn) {
  std::vector<std::string> Words;
  for (TMVTableItemInfo* Table : Tables)
    for (int32_t R = 0; R < Table->GetRowCount(); ++R)
      for (int32_t C = 0; C < (FirstColumn ? 1 : Table->GetColCount()); ++C) {
        const TMVTableCellData* Cell = Table->TableRows->GetRow(R)->GetCell(C);
        for (int32_t I = 0; Cell != nullptr && I < Cell->GetItemCount(); ++I) {
          if (Cell->GetItem(I)->StyleNo < 0)
            continue;
          std::istringstream In(mvx::WideToUtf8(Cell->GetItemTextW(I)));
          for (std::string Word; In >> Word;)
            Words.push_back(Word);
        }
      }
  return Words;
}

// The text without white space, so that words pdftotext joins or splits are still found.
std::string Squeezed(const std::string& Text) {
  std::string Out;
  for (const char C : Text)
    if (!std::isspace(static_cast<unsigned char>(C)))
      Out += C;
  return Out;
}

// The fifth header field (the save format) of every table record of a native file.
std::vector<std::string> TableSaveFormats(const std::string& Bytes) {
  std::vector<std::string> Formats;
  for (size_t At = Bytes.find("\r\n-60 "); At != std::string::npos; At = Bytes.find("\r\n-60 ", At + 2)) {
    std::istringstream Header(Bytes.substr(At + 2, Bytes.find("\r\n", At + 2) - At - 2));
    std::string Field;
    for (int I = 0; I < 5 && Header >> Field; ++I) {
    }
    Formats.push_back(Field);
  }
  return Formats;
}

class RoadsTables : public ::testing::Test {
protected:
  RoadsTables() {
    mvx::RegisterEngineItemClasses();
    mvx::RegisterTableItemType();
    mvx::SetMVFGraphicFactory([](const std::string& ClassName) { return CreateGraphic(ClassName); });
  }
};

TEST_F(RoadsTables, TablesTheRTFReaderBuiltTakeEveryRoad) {
  TempDir Dir;
  const std::vector<TTableSource> Sources = TableSources(Dir);
  if (Sources.empty())
    GTEST_SKIP() << "no RTF with a table: neither soffice nor pandoc nor the corpus is there";
  const bool CanJudgePdf = !FindTool("qpdf").empty() && !FindTool("pdftotext").empty();
  for (const TTableSource& S : Sources) {
    SCOPED_TRACE(S.Name);
    const ToolResult Dump = MvxDoc({"dump", S.Rtf});
    ASSERT_EQ(Dump.ExitCode, 0) << Dump.Errors;

    // RTF to the native format, which reads back to the same document and saves the same bytes.
    const std::string Text = Dir.File("text.mvd");
    ToolResult R = MvxDoc({"convert", S.Rtf, Text});
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    R = MvxDoc({"dump", Text});
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    EXPECT_EQ(R.Output, Dump.Output);
    R = MvxDoc({"convert", Text, Dir.File("again.mvd")});
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    EXPECT_EQ(ReadFileBytes(Dir.File("again.mvd")), ReadFileBytes(Text));

    // The tables as the file has them, merged cells included.
    TLoaded Loaded;
    TColor Color = clNone;
    ASSERT_TRUE(mvx::LoadMVFFromFile(Loaded.Data, Text, Color, nullptr, nullptr)) << mvx::FailureReason();
    std::vector<TMVTableItemInfo*> Tables;
    CollectTables(Loaded.Data, Tables);
    ASSERT_FALSE(Tables.empty());
    if (S.Merged) {
      bool Wide = false, Tall = false;
      const TMVTableItemInfo& Table = *Tables.front();
      for (int32_t Row = 0; Row < Table.GetRowCount(); ++Row)
        for (int32_t Col = 0; Col < Table.GetColCount(); ++Col)
          if (const TMVTableCellData* Cell = Table.TableRows->GetRow(Row)->GetCell(Col)) {
            Wide |= Cell->ColSpan == 2;
            Tall |= Cell->RowSpan == 2;
          }
      EXPECT_TRUE(Wide && Tall) << "the merged cells are lost";
    }

    // The binary form: the tool reads it to the same document and writes it as text again.
    TMVFOptions Options = Loaded.Data.GetMVFOptions();
    Options.Include(mvfoSaveBinary);
    Loaded.Data.SetMVFOptions(Options);
    const std::string Binary = Dir.File("binary.mvd");
    ASSERT_TRUE(mvx::SaveMVFToFile(Loaded.Data, Binary, false, Color, nullptr, nullptr)) << mvx::FailureReason();
    const std::vector<std::string> Formats = TableSaveFormats(ReadFileBytes(Binary));
    ASSERT_FALSE(Formats.empty());
    EXPECT_EQ(Formats, std::vector<std::string>(Formats.size(), "2")) << "table records in binary form";
    R = MvxDoc({"dump", Binary});
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    EXPECT_EQ(R.Output, Dump.Output);
    R = MvxDoc({"convert", Binary, Dir.File("from-binary.mvd")});
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    EXPECT_EQ(ReadFileBytes(Dir.File("from-binary.mvd")), ReadFileBytes(Text));

    // Through the compressed container and back, as zlib and as PPM with a password.
    for (const std::vector<std::string>& Container :
         {std::vector<std::string>{"--compression", "1"}, std::vector<std::string>{"--compression", "3", "--password"}}) {
      SCOPED_TRACE(Container[1]);
      const std::string Packed = Dir.File("packed.mvc");
      std::vector<std::string> Args{"convert", Text, Packed};
      Args.insert(Args.end(), Container.begin(), Container.end());
      R = MvxDoc(Args, "table secret\n");
      ASSERT_EQ(R.ExitCode, 0) << R.Errors;
      R = MvxDoc({"convert", Packed, Dir.File("unpacked.mvd"), "--password"}, "table secret\n");
      ASSERT_EQ(R.ExitCode, 0) << R.Errors;
      EXPECT_EQ(ReadFileBytes(Dir.File("unpacked.mvd")), ReadFileBytes(Text));
    }

    // To PDF: a file qpdf finds sound, with the words of the cells on the page.
    const std::string Pdf = Dir.File("table.pdf");
    R = MvxDoc({"convert", S.Rtf, Pdf});
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    if (!CanJudgePdf)
      continue;
    const ToolResult Check = RunTool({"qpdf", "--check", Pdf});
    EXPECT_EQ(Check.ExitCode, 0) << Check.Output << Check.Errors;
    EXPECT_EQ(Check.Output.find("WARNING"), std::string::npos) << Check.Output;
    const ToolResult Words = RunTool({"pdftotext", Pdf, "-"});
    ASSERT_EQ(Words.ExitCode, 0) << Words.Errors;
    const std::string PdfText = Squeezed(Words.Output);
    const std::vector<std::string> Cells = CellWords(Tables, S.WiderThanThePage);
    ASSERT_FALSE(Cells.empty());
    for (const std::string& Word : Cells)
      EXPECT_NE(PdfText.find(Word), std::string::npos) << "the cell word \"" << Word << "\" is not in the PDF";
  }
}

// An empty document is no bytes in the native format; its container is a header of no blocks,
// which opens again as the empty document, compressed or stored, protected or not.
TEST_F(RoadsTables, AnEmptyDocumentComesBackFromTheContainer) {
  TempDir Dir;
  WriteFileBytes(Dir.File("empty.mvd"), "");
  const ToolResult Dump = MvxDoc({"dump", Dir.File("empty.mvd")});
  ASSERT_EQ(Dump.ExitCode, 0) << Dump.Errors;
  for (const std::vector<std::string>& Container :
       {std::vector<std::string>{"--compression", "0"}, std::vector<std::string>{"--compression", "1"},
        std::vector<std::string>{"--compression", "9", "--password"}}) {
    SCOPED_TRACE(Container[1]);
    std::vector<std::string> Args{"convert", Dir.File("empty.mvd"), Dir.File("empty.mvc")};
    Args.insert(Args.end(), Container.begin(), Container.end());
    ToolResult R = MvxDoc(Args, "pw\n");
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    R = MvxDoc({"dump", Dir.File("empty.mvc"), "--password"}, "pw\n");
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    EXPECT_EQ(R.Output, Dump.Output);
    R = MvxDoc({"convert", Dir.File("empty.mvc"), Dir.File("back.mvd"), "--password"}, "pw\n");
    ASSERT_EQ(R.ExitCode, 0) << R.Errors;
    EXPECT_EQ(ReadFileBytes(Dir.File("back.mvd")), "");
  }
}

}  // namespace
