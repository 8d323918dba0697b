// What the writers decide beyond the fixture: part selection, tables' attributes and CSS,
// nesting bounds and the page file that replaces the old one only when complete.
#include <gtest/gtest.h>

#include "HTMLFixture.h"
#include "formats/html/HTMLPageWriter.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableStorage.h"
#include "platform/Stream.h"

namespace mvx::test {
namespace {

// Both page styles must split the same way: the head carries the title, the middle only the
// content, and the end the closing tags without a second body tag.
TEST(HTMLPage, PartsSelectedByTheOptions) {
  THTMLDocument D;
  D.Doc.AddTextNoTag("Body text", 0, 0);
  for (bool Classic : {true, false}) {
    SCOPED_TRACE(Classic ? "classic" : "CSS");
    // Starts as false, so the check below passes only if Write really reported success.
    bool Saved = false;
    // Asking for only the first and only the middle part at once leaves nothing to write. The
    // result is an empty string, yet the save counts as successful.
    EXPECT_EQ(D.Write({"", Classic, {mvsoFirstOnly, mvsoMiddleOnly}}, &Saved), "");
    EXPECT_TRUE(Saved);
    const std::string Head = D.Write({"", Classic, {mvsoFirstOnly}});
    EXPECT_NE(Head.find("<title>Fixture</title>"), std::string::npos);
    EXPECT_EQ(Head.find("Body text"), std::string::npos);
    const std::string Body = D.Write({"", Classic, {mvsoMiddleOnly}});
    EXPECT_NE(Body.find("Body text"), std::string::npos);
    EXPECT_EQ(Body.find("<body"), std::string::npos);
    EXPECT_EQ(Body.find("</html>"), std::string::npos);
    const std::string End = D.Write({"", Classic, {mvsoLastOnly}});
    EXPECT_NE(End.find("</body></html>"), std::string::npos);
    EXPECT_EQ(End.find("<body"), std::string::npos);
  }
}

// One table of each property case; the expected parts must be in the table's HTML.
struct TTableCase {
  // Shown by SCOPED_TRACE, so a failure inside the shared loop names its case.
  const char* Name;
  bool Classic;
  TMVSaveOptions Options;
  // Runs on a fresh table of one row and two cells, after it is added to the document and before
  // the page is written.
  std::function<void(TMVTableItemInfo&)> Set;
  std::vector<std::string> Expected;
  // Searched for in the whole page, head and styles included, so a part listed here must not turn
  // up outside the table either.
  std::vector<std::string> Absent;
};

TEST(HTMLPage, TableAttributes) {
  // Numbers below zero have meanings of their own here: a spacing of -1 means collapsed borders,
  // and a best width of -25 means 25 percent.
  const TTableCase Cases[] = {
      {"defaults, classic",
       true,
       {},
       [](TMVTableItemInfo&) {},
       {" border=0", " cellpadding=1", " cellspacing=2"},
       {"border-collapse"}},
      {"defaults, XHTML",
       false,
       {mvsoXHTML},
       [](TMVTableItemInfo&) {},
       {" border=\"0\"", " cellpadding=\"1\""},
       {}},
      {"defaults, CSS: the spacing in the style",
       false,
       {},
       [](TMVTableItemInfo&) {},
       {"border-spacing: 2px;"},
       {"cellspacing"}},
      {"spacing of its own each way, CSS",
       false,
       {},
       [](TMVTableItemInfo& T) {
         // The two values differ so that a swap would show: CSS border-spacing takes the
         // horizontal distance first, giving 3px 5px.
         T.SetCellHSpacing(3);
         T.SetCellVSpacing(5);
       },
       {"border-spacing: 3px 5px;"},
       {"cellspacing", "border-collapse"}},
      {"collapsed spacing, CSS",
       false,
       {},
       [](TMVTableItemInfo& T) {
         T.SetCellHSpacing(-1);
         T.SetCellVSpacing(-1);
       },
       {"border-collapse: collapse;"},
       {"cellspacing", "border-spacing"}},
      {"collapsed spacing, classic: cells touch",
       true,
       {},
       [](TMVTableItemInfo& T) {
         // The attribute cannot express collapsing, so -1 becomes 0; the absent part
         // "cellspacing=-" catches a raw -1 reaching the page.
         T.SetCellHSpacing(-1);
         T.SetCellVSpacing(-1);
       },
       {" cellspacing=0"},
       {"cellspacing=-", "border-collapse"}},
      {"collapsed spacing, classic with CSS",
       true,
       {mvsoForceNonTextCSS},
       [](TMVTableItemInfo& T) {
         // With mvsoForceNonTextCSS even the classic page puts collapsing in the style, and then
         // the cellspacing attribute must go.
         T.SetCellHSpacing(-1);
         T.SetCellVSpacing(-1);
       },
       {"border-collapse: collapse;"},
       {"cellspacing"}},
      {"border colours quoted, classic",
       true,
       {},
       [](TMVTableItemInfo& T) {
         T.SetBorderWidth(1);
         T.SetBorderStyle(mvtbColor);
         // Colours hold red in the lowest byte, so 0x0000FF comes out as #ff0000. The value is
         // quoted even without XHTML.
         T.SetBorderColor(0x0000FF);
       },
       {" bordercolor=\"#ff0000\""},
       {}},
      {"merged cells",
       true,
       {},
       [](TMVTableItemInfo& T) {
         // The first cell spans both columns and the slot it covers is emptied. RowSpan stays
         // untouched, so no rowspan attribute may follow the colspan.
         T.TableRows->GetRow(0)->GetCell(0)->ColSpan = 2;
         T.TableRows->GetRow(0)->SetCell(1, nullptr);
       },
       {"<td colspan=2"},
       {"<td colspan=2 rowspan"}},
      {"percent width, classic",
       true,
       {},
       [](TMVTableItemInfo& T) { T.GetCell(0, 0)->SetBestWidth(-25); },
       {" width=\"25%\""},
       {"width: 25%;"}},
      {"percent width, XHTML",
       false,
       {mvsoXHTML},
       [](TMVTableItemInfo& T) { T.GetCell(0, 0)->SetBestWidth(-25); },
       {"width: 25%;"},
       {"width=\"25%\""}},
      {"table colour",
       true,
       {},
       [](TMVTableItemInfo& T) { T.SetColor(0x0000FF); },
       {"bgcolor=\"#ff0000\""},
       {}},
  };
  for (const TTableCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new document for each case keeps one case's table settings out of the next.
    THTMLDocument D;
    TMVTableItemInfo& Table = THTMLDocument::AddTable(D.Doc, 1, 2);
    Case.Set(Table);
    const std::string Page = D.Write({"", Case.Classic, Case.Options});
    for (const std::string& Part : Case.Expected)
      EXPECT_NE(Page.find(Part), std::string::npos) << Part << "\n" << Page;
    for (const std::string& Part : Case.Absent)
      EXPECT_EQ(Page.find(Part), std::string::npos) << Part << "\n" << Page;
    // Empty cells keep their height; a covered slot writes no cell.
    const size_t Cells = Table.GetCell(0, 1) ? 2 : 1;
    // Counts opening td tags, despite its name. For the merged case GetCell(0, 1) is null, so one
    // tag is expected; the other cases expect two.
    size_t Breaks = 0;
    for (size_t At = Page.find("<td"); At != std::string::npos; At = Page.find("<td", At + 1))
      ++Breaks;
    EXPECT_EQ(Breaks, Cells);
  }
}

// Tables in cells MaxHTMLNesting + 2 deep: more than the writers follow.
void NestTooDeep(THTMLDocument& D) {
  // A table cell is itself a document, so this pointer can step from the outer document into each
  // new cell.
  TCustomMVData* Document = &D.Doc;
  for (int32_t Level = 0; Level < MaxHTMLNesting + 2; ++Level) {
    TMVTableCellData& Cell = *THTMLDocument::AddTable(*Document, 1, 1).GetCell(0, 0);
    // Emptied first, so that the next table, or the text at the end, is all the cell holds.
    Cell.Clear();
    Document = &Cell;
  }
  // After the loop Document points at the innermost cell, so this text lies deeper than the
  // writers go.
  Document->AddTextNoTag("deep", 0, 0);
}

TEST(HTMLPage, NestingIsBounded) {
  for (bool Classic : {true, false}) {
    THTMLDocument D;
    NestTooDeep(D);
    // Starts as true, so the test fails if Write never reports the refusal.
    bool Saved = true;
    D.Write({"", Classic, {}}, &Saved);
    EXPECT_FALSE(Saved);
  }
}

TEST(HTMLPage, FileIsReplacedOnlyByACompletePage) {
  THTMLDocument D;
  D.BuildFixture();
  const std::string FileName = D.Folder.File("page.html");
  // Recognisable old content, so that a replaced file and an untouched one can be told apart.
  WriteFileBytes(FileName, "old page");
  EXPECT_TRUE(SaveHTMLToFile(D.Doc, FileName, "Saved", {}, false));
  const std::string Page = ReadFileBytes(FileName);
  EXPECT_NE(Page.find("<title>Saved</title>"), std::string::npos);
  EXPECT_NE(Page.find("</html>"), std::string::npos);
  EXPECT_NE(Page.find("<img"), std::string::npos);  // the picture saved beside the page
  // A page that fails half-way leaves the old file as it was.
  THTMLDocument Deep;
  NestTooDeep(Deep);
  // The successful save above overwrote the file, so the old content is put back before the
  // failing save.
  WriteFileBytes(FileName, "old page");
  EXPECT_FALSE(SaveHTMLToFile(Deep.Doc, FileName, "Deep", {}, true));
  EXPECT_EQ(ReadFileBytes(FileName), "old page");
  // A folder that does not exist.
  EXPECT_FALSE(SaveHTMLToFile(D.Doc, D.Folder.File("missing/page.html"), "x", {}, true));
}

}  // namespace
}  // namespace mvx::test

namespace mvx::test {
namespace {

// Gives the first src value only, or an empty string if the page has none. The 5 skips the
// characters of src=" and the length runs up to the closing quote.
std::string ImageSource(const std::string& Page) {
  const size_t Src = Page.find("src=\"");
  return Src == std::string::npos ? "" : Page.substr(Src + 5, Page.find('"', Src + 5) - Src - 5);
}

TEST(HTMLPage, SavedPicturesReplaceFilesOnlyWhenAsked) {
  THTMLDocument D;
  D.BuildFixture();
  const std::string First = ImageSource(D.Write({"", false, {}}));
  // Stops here if no picture was written: with an empty name the last comparison could pass
  // without proving anything.
  ASSERT_FALSE(First.empty());
  // The same numbering again finds the file there and takes the next name...
  EXPECT_NE(ImageSource(D.Write({"", false, {}})), First);
  // ...unless existing pictures are to be replaced.
  EXPECT_EQ(ImageSource(D.Write({"", false, {mvsoOverrideImages}})), First);
}

}  // namespace
}  // namespace mvx::test
