// Pages written by other programs and by our own writers, imported as a user's Open or the
// document tool imports them, against a converter's reading of the same page: the same words in
// order, headings, list items with their levels and numbers, tables (rows, cells and spans) and
// link targets. The pages: the converter's own standalone HTML5 (and with its pictures inside as
// data: URLs), an office suite's HTML export of a text document, and our classic and CSS
// writers' pages and XHTML pages of the same content read from RTF.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "PageFacts.h"
#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/PictureItem.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/Startup.h"
#include "formats/html/HTMLWriter.h"
#include "formats/html/import/HTMLFragment.h"
#include "formats/rtf/RTFImport.h"
#include "platform/CodePage.h"
#include "platform/graphics/Graphic.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {
namespace {

// Headings of three levels, emphasis, links (one relative), nested bulleted and numbered lists
// (one starting at 3), a table with a head, a raw table with spans (pages made through RTF or an
// office document lose it), and a line break.
const char* const Markdown =
    "# Title heading\n\n"
    "Some *emphasis* and **strong** words with a [first link](http://example.org/one) and a\n"
    "[local page](other.html) here.\n\n"
    "## Second level\n\n"
    "- bullet one\n"
    "    - inner bullet\n"
    "        - deepest bullet\n"
    "- bullet two\n\n"
    "3. third item\n"
    "4. fourth item\n"
    "    1. nested number\n"
    "    2. nested again\n"
    "5. fifth item\n\n"
    "### Third level\n\n"
    "| head a | head b |\n"
    "|--------|--------|\n"
    "| cell a | cell b |\n"
    "| cell c | [cell link](http://example.org/two) |\n\n"
    "<table><tr><td colspan=\"2\">wide cell</td><td rowspan=\"2\">tall cell</td></tr>"
    "<tr><td>left cell</td><td>right cell</td></tr></table>\n\n"
    "Last paragraph with a line  \nbreak inside.\n";

// A paragraph with a picture in it.
const char* const PictureMarkdown = "# Picture page\n\nBefore ![](pic.png) after the picture.\n";

struct TPage {
  std::string Name;
  std::string Path;     // empty when the page could not be made
  std::string Problem;  // why not
  // Our writers write a heading as a paragraph in a bold, large style, not as a heading
  // element: the converter finds no heading there, and in the document it is a paragraph like
  // any other.
  bool HeadingElements = true;
};

// The words of a document's paragraphs (not of its cells), each with the size of its text and
// whether it is bold and italic: how our writers' pages must read back.
struct TRun {
  std::string Text;
  int32_t Size = 0;
  bool Bold = false, Italic = false;
  bool operator==(const TRun&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TRun& Run) {
  return Out << "\"" << Run.Text << "\" " << Run.Size << (Run.Bold ? " bold" : "")
             << (Run.Italic ? " italic" : "");
}

std::vector<TRun> RunsOf(const TCustomMVData& Document, const TMVStyle& Sheet) {
  std::vector<TRun> Runs;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    const TCustomMVItemInfo& Item = *Document.GetItem(I);
    if (Item.StyleNo < 0)
      continue;
    const TFontInfo& Font = *Sheet.TextStyles().Items(Item.StyleNo);
    for (const std::string& Word : WordsOf(WideToAnsi(65001, Document.GetItemTextW(I))))
      Runs.push_back(
          {Word, Font.Size(), Font.Style().Contains(fsBold), Font.Style().Contains(fsItalic)});
  }
  return Runs;
}

std::string Plain(const std::string& Page) {
  return RunTool({"pandoc", "-f", "html", "-t", "plain", "--wrap=none", Page}).Output;
}

std::string Json(const std::string& Page) {
  return RunTool({"pandoc", "-f", "html", "-t", "json", Page}).Output;
}

// The pages, made once for the suite in one folder.
class TPages {
public:
  TPages() {
    RegisterEngineAndFormats();
    WriteFileBytes(Dir.File("in.md"), Markdown);
    WriteFileBytes(Dir.File("pic.md"), PictureMarkdown);
    QImage Picture(6, 4, QImage::Format_RGB32);
    Picture.fill(Qt::darkMagenta);
    Picture.save(QString::fromStdString(Dir.File("pic.png")), "PNG");
    MakePandocPages();
    MakeOfficePage();
    MakeOurPages();
  }
  const TPage* Find(const std::string& Name) const {
    for (const TPage& Page : Pages)
      if (Page.Name == Name)
        return &Page;
    return nullptr;
  }

  TempDir Dir;
  std::vector<TPage> Pages;
  std::vector<TRun> SourceRuns;  // of the document our writers wrote

private:
  TPage Made(const std::string& Name, const std::string& Path, const ToolResult& Run) {
    if (std::filesystem::exists(Path))
      return {Name, Path, ""};
    return {Name, "", "not made: " + Run.Output + Run.Errors};
  }

  void MakePandocPages() {
    if (FindTool("pandoc").empty())
      return;
    const std::string Html = Dir.File("pandoc.html");
    Pages.push_back(Made("converter HTML5", Html,
                         RunTool({"pandoc", "-s", "-t", "html5", "--metadata", "title=Peers", "-o",
                                  Html, Dir.File("in.md")})));
    // Its pictures inside the page: "--self-contained" in this version, "--embed-resources
    // --standalone" in later ones.
    const std::string Data = Dir.File("pandoc-data.html");
    const std::string Version = RunTool({"pandoc", "--version"}).Output;
    const bool Old = std::regex_search(Version, std::regex("^pandoc 2\\.(1[0-8]|[0-9])\\b"));
    std::vector<std::string> Args{"pandoc",          "-s",         "-t",
                                  "html5",           "--metadata", "title=Picture",
                                  "--resource-path", Dir.Path()};
    if (Old)
      Args.push_back("--self-contained");
    else
      Args.insert(Args.end(), {"--embed-resources", "--standalone"});
    Args.insert(Args.end(), {"-o", Data, Dir.File("pic.md")});
    Pages.push_back(Made("converter HTML5 with data: pictures", Data, RunTool(Args)));
  }

  void MakeOfficePage() {
    if (FindTool("pandoc").empty() || FindTool("soffice").empty())
      return;
    RunTool({"pandoc", "-o", Dir.File("office.odt"), Dir.File("in.md")});
    // soffice keeps its profile in HOME, which must be writable.
    const ToolResult Run =
        RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--convert-to", "html",
                 "--outdir", Dir.Path(), Dir.File("office.odt")},
                {}, 300);
    Pages.push_back(Made("office suite", Dir.File("office.html"), Run));
  }

  // Our writers' pages of the content as the converter writes it in RTF, read by our RTF reader.
  void MakeOurPages() {
    if (FindTool("pandoc").empty())
      return;
    const std::string Rtf = Dir.File("in.rtf");
    RunTool({"pandoc", "-s", "-t", "rtf", "-o", Rtf, Dir.File("in.md")});
    TMVStyle Sheet;
    TMVStandaloneData Document(&Sheet);
    Document.SetOptions(TMVOptions{mvoTagsArePChars});
    if (LoadRTFFromFile(Document, Rtf) != 0)
      return;
    SourceRuns = RunsOf(Document, Sheet);
    const struct {
      const char* Name;
      const char* File;
      bool Classic;
      TMVSaveOptions Options;
    } Writers[] = {
        {"our classic writer", "classic.html", true, {mvsoUTF8}},
        {"our classic writer, XHTML", "classic-x.html", true, {mvsoUTF8, mvsoXHTML}},
        {"our CSS writer", "css.html", false, {mvsoUTF8}},
        {"our CSS writer, XHTML", "css-x.html", false, {mvsoUTF8, mvsoXHTML}},
    };
    for (const auto& Writer : Writers) {
      const std::string Path = Dir.File(Writer.File);
      if (SaveHTMLToFile(Document, Path, "Peers", Writer.Options, Writer.Classic))
        Pages.push_back({Writer.Name, Path, "", false});
      else
        Pages.push_back({Writer.Name, "", "the writer failed", false});
    }
  }
};

const TPages& SharedPages() {
  static const auto Pages = std::make_unique<TPages>();
  return *Pages;
}

struct TImported {
  std::unique_ptr<TMVStyle> Sheet = std::make_unique<TMVStyle>();
  std::unique_ptr<TMVStandaloneData> Document = std::make_unique<TMVStandaloneData>(Sheet.get());
  std::string Folder;
  bool Read = false;
};

// The page as the tool's road reads it: links with their targets, pictures from its folder.
TImported Import(const std::string& Path) {
  TImported Result;
  Result.Document->SetOptions(TMVOptions{mvoTagsArePChars});
  Result.Folder = std::filesystem::path(Path).parent_path().string() + "/";
  Result.Read = ReadHTMLPage(ReadFileBytes(Path), *Result.Document, Result.Folder);
  return Result;
}

template <class T> std::string Listed(const std::vector<T>& Items) {
  std::ostringstream Out;
  for (const T& Item : Items)
    Out << Item << "; ";
  return Out.str();
}

std::string Listed(const std::vector<TTableFact>& Tables) {
  std::ostringstream Out;
  for (const TTableFact& Table : Tables) {
    Out << "[";
    for (const auto& Row : Table)
      Out << Listed(Row) << "| ";
    Out << "] ";
  }
  return Out.str();
}

// Differences of the importer that are meant: a page and what it is known to differ in, with
// the reason.
struct TKnownDifference {
  const char* Page;
  const char* Fact;
  const char* Reason;
};
const TKnownDifference KnownDifferences[] = {
    // The suite writes a sub-list as a list directly inside its parent list ("<ul><ul><li>"),
    // not inside an item; the importer takes the nesting as the level, as the suite meant, and
    // the converter puts such items on the level of the parent.
    {"office suite", "lists", "list levels follow the nesting of the list elements"},
};

bool Known(const std::string& Page, const std::string& Fact) {
  for (const TKnownDifference& Difference : KnownDifferences)
    if (Page == Difference.Page && Fact == Difference.Fact)
      return true;
  return false;
}

TEST(HTMLPeers, PagesImportAsTheConverterReadsThem) {
  MVX_REQUIRE_TOOL("pandoc");
  const TPages& Pages = SharedPages();
  ASSERT_FALSE(Pages.Pages.empty());
  for (const TPage& Page : Pages.Pages) {
    SCOPED_TRACE(Page.Name);
    if (Page.Path.empty()) {
      ADD_FAILURE() << Page.Problem;
      continue;
    }
    const TImported Ours = Import(Page.Path);
    ASSERT_TRUE(Ours.Read);
    const TPageFacts Mine = FactsOfDocument(*Ours.Document, *Ours.Sheet);
    const TPageFacts Theirs = FactsOfJSON(Json(Page.Path), Plain(Page.Path), Ours.Folder);
    ASSERT_FALSE(Theirs.Words.empty());
    if (!Known(Page.Name, "words"))
      EXPECT_EQ(WordDifference(Mine.Words, Theirs.Words), "");
    if (Page.HeadingElements && !Known(Page.Name, "headings"))
      EXPECT_EQ(Mine.Headings, Theirs.Headings)
          << "ours: " << Listed(Mine.Headings) << "\ntheirs: " << Listed(Theirs.Headings);
    if (!Known(Page.Name, "lists"))
      EXPECT_EQ(Mine.ListItems, Theirs.ListItems)
          << "ours: " << Listed(Mine.ListItems) << "\ntheirs: " << Listed(Theirs.ListItems);
    if (!Known(Page.Name, "tables"))
      EXPECT_EQ(Mine.Tables, Theirs.Tables)
          << "ours: " << Listed(Mine.Tables) << "\ntheirs: " << Listed(Theirs.Tables);
    if (!Known(Page.Name, "links"))
      EXPECT_EQ(Mine.Links, Theirs.Links)
          << "ours: " << Listed(Mine.Links) << "\ntheirs: " << Listed(Theirs.Links);
  }
}

// Our writers' pages read back with the text styles of the document they were written from:
// the CSS pages with every size, the classic pages (whose font sizes are one of seven HTML
// sizes) with bold and italic.
TEST(HTMLPeers, OurPagesKeepTheirTextStyles) {
  MVX_REQUIRE_TOOL("pandoc");
  const TPages& Pages = SharedPages();
  ASSERT_FALSE(Pages.SourceRuns.empty());
  for (const TPage& Page : Pages.Pages) {
    if (Page.HeadingElements)
      continue;
    SCOPED_TRACE(Page.Name);
    ASSERT_FALSE(Page.Path.empty()) << Page.Problem;
    const TImported Ours = Import(Page.Path);
    std::vector<TRun> Expected = Pages.SourceRuns, Read = RunsOf(*Ours.Document, *Ours.Sheet);
    if (Page.Name.find("classic") != std::string::npos)
      for (std::vector<TRun>* Runs : {&Expected, &Read})
        for (TRun& Run : *Runs)
          Run.Size = 0;
    EXPECT_EQ(Read, Expected);
  }
}

// The converter's page with the picture inside it: the picture comes from the data: URL at its
// own size, not as the placeholder.
TEST(HTMLPeers, ADataPictureIsThePicture) {
  MVX_REQUIRE_TOOL("pandoc");
  const TPage* Page = SharedPages().Find("converter HTML5 with data: pictures");
  ASSERT_NE(Page, nullptr);
  ASSERT_FALSE(Page->Path.empty()) << Page->Problem;
  ASSERT_NE(ReadFileBytes(Page->Path).find("src=\"data:image/png;base64,"), std::string::npos);
  // Moved away from the picture file, so that only the data: URL can give it.
  const std::string Alone = SharedPages().Dir.File("alone/page.html");
  std::filesystem::create_directories(SharedPages().Dir.File("alone"));
  std::filesystem::copy_file(Page->Path, Alone, std::filesystem::copy_options::overwrite_existing);
  const TImported Ours = Import(Alone);
  ASSERT_TRUE(Ours.Read);
  int32_t Pictures = 0;
  for (int32_t I = 0; I < Ours.Document->GetItemCount(); ++I)
    if (auto* Item = dynamic_cast<TMVGraphicItemInfo*>(Ours.Document->GetItem(I))) {
      ++Pictures;
      ASSERT_NE(Item->GetGraphic(), nullptr);
      EXPECT_EQ(Item->GetGraphic()->Width(), 6);
      EXPECT_EQ(Item->GetGraphic()->Height(), 4);
    }
  EXPECT_EQ(Pictures, 1);
}

// The tool's road: dump shows the page's text items as the import above has them, in any case
// of the extension, and a conversion to the native format keeps them.
TEST(HTMLPeers, TheToolReadsPages) {
  MVX_REQUIRE_TOOL("pandoc");
  const TPage* Page = SharedPages().Find("converter HTML5");
  ASSERT_NE(Page, nullptr);
  ASSERT_FALSE(Page->Path.empty()) << Page->Problem;
  const TImported Ours = Import(Page->Path);
  std::string Expected;
  for (int32_t I = 0; I < Ours.Document->GetItemCount(); ++I)
    if (Ours.Document->GetItem(I)->StyleNo >= 0)
      Expected += WideToAnsi(65001, Ours.Document->GetItemTextW(I)) + " ";
  ASSERT_FALSE(WordsOf(Expected).empty());
  auto DumpedWords = [](const std::string& Output) {
    std::string Text;
    static const std::regex Line("kind=TMVTextItemInfo .* text=\"(.*)\"");
    std::smatch Match;
    std::istringstream Lines(Output);
    for (std::string L; std::getline(Lines, L);)
      if (std::regex_search(L, Match, Line))
        Text += Match[1].str() + " ";
    return WordsOf(Text);
  };
  const std::string Upper = SharedPages().Dir.File("PAGE.HTM");
  std::filesystem::copy_file(Page->Path, Upper, std::filesystem::copy_options::overwrite_existing);
  for (const std::string& Path : {Page->Path, Upper}) {
    SCOPED_TRACE(Path);
    const ToolResult Dump = RunTool({MVX_DOC_PATH, "dump", Path});
    ASSERT_EQ(Dump.ExitCode, 0) << Dump.Errors;
    EXPECT_EQ(WordDifference(DumpedWords(Dump.Output), WordsOf(Expected)), "");
  }
  const std::string Native = SharedPages().Dir.File("page.mvd");
  const ToolResult Convert = RunTool({MVX_DOC_PATH, "convert", Page->Path, Native});
  ASSERT_EQ(Convert.ExitCode, 0) << Convert.Errors;
  const ToolResult FromHtml = RunTool({MVX_DOC_PATH, "dump", Page->Path});
  const ToolResult FromNative = RunTool({MVX_DOC_PATH, "dump", Native});
  EXPECT_EQ(FromNative.Output, FromHtml.Output);
  // Thirty tables inside each other read at once: the page is not handed on through the native
  // format, whose size doubles with each level.
  std::string Nested;
  for (int Level = 0; Level < 30; ++Level)
    Nested += "<table><tr><td>";
  Nested += "deepest";
  for (int Level = 0; Level < 30; ++Level)
    Nested += "</td></tr></table>";
  const std::string NestedPage = SharedPages().Dir.File("nested.html");
  WriteFileBytes(NestedPage, Nested);
  const ToolResult Deep = RunTool({MVX_DOC_PATH, "dump", NestedPage}, {}, 60);
  ASSERT_EQ(Deep.ExitCode, 0) << Deep.Errors;
  EXPECT_NE(Deep.Output.find("kind=TMVTableItemInfo"), std::string::npos) << Deep.Output;
  // A file that is not there says so.
  const ToolResult Missing =
      RunTool({MVX_DOC_PATH, "dump", SharedPages().Dir.File("missing.html")});
  EXPECT_EQ(Missing.ExitCode, 1);
  EXPECT_NE(Missing.Errors.find("missing.html"), std::string::npos) << Missing.Errors;
}

}  // namespace
}  // namespace mvx::test
