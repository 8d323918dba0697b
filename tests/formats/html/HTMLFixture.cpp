/*
 * Builds one sample document in memory, runs an HTML writer on it and hands the resulting page to
 * an outside command. The constructor sets up the styles and hooks that BuildFixture and Write
 * rely on. A test may change the styles, the parameters or the link target between building and
 * writing.
 */
#include "HTMLFixture.h"

#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/Notes.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableStorage.h"
#include "platform/Stream.h"
#include "platform/pictures/Bitmap.h"

namespace mvx::test {

const char* const FixtureTexts[] = {
    "Plain paragraph", "Bold words", "First item",  "Second item", "Cell one",       "Wide cell",
    "Inner cell",      "Link text",  "Hinted text", "The note",    "After the table"};
// The header declares the array without a bound, so its length can only be taken here, where the
// initializer is visible.
const size_t FixtureTextCount = std::size(FixtureTexts);

namespace {

void SetCellText(TMVTableCellData& Cell, const std::string& Text) {
  Cell.Clear();
  Cell.AddTextNoTag(Text, 0, 0);
}

}  // namespace

THTMLDocument::THTMLDocument() {
  RegisterTableItemType();
  BoldStyle = AddTextStyle(Sheet);
  Sheet.TextStyles().Items(BoldStyle)->SetStyle({fsBold});
  LinkStyle = AddTextStyle(Sheet);
  Sheet.TextStyles().Items(LinkStyle)->SetJump(true);
  // LinkTarget is read when the writer calls the hook, so a value set after BuildFixture still
  // reaches the page. The captured this, like the pointer to Hooks below, ties the object to its
  // address: a copy would still use the original's members.
  Hooks.WriteHyperlink = [this](int32_t, TCustomMVData&, int32_t, std::string& Target,
                                std::string&) { Target = LinkTarget; };
  Params.Path = Folder.Path() + "/";
  Params.Title = "Fixture";
  Params.Hooks = &Hooks;
}

TMVTableItemInfo& THTMLDocument::AddTable(TCustomMVData& Document, int32_t RowCount,
                                          int32_t ColCount) {
  // The document takes ownership of the table, so the reference is taken before the move and lasts
  // only as long as the item stays there.
  auto Table = std::make_unique<TMVTableItemInfo>(RowCount, ColCount, &Document);
  TMVTableItemInfo& Result = *Table;
  Document.AddItem("", std::move(Table));
  return Result;
}

void THTMLDocument::BuildFixture() {
  Doc.AddTextNoTag("Plain paragraph", 0, 0);
  Doc.AddTextNoTag("Bold words", BoldStyle, -1);
  // A bulleted list of two items.
  TMVListInfo& List = *Sheet.ListStyles().Add();
  List.Levels().Add()->SetListType(mvlstBullet);
  // The marker opens the paragraph, and the text after it passes -1 as its paragraph to stay on
  // the same line.
  Doc.SetListMarker(-1, 0, 0, 1, 0, false);
  Doc.AddTextNoTag("First item", 0, -1);
  Doc.SetListMarker(-1, 0, 0, 1, 0, false);
  Doc.AddTextNoTag("Second item", 0, -1);
  // 2 x 2 with the second row merged across, and a table inside the first cell.
  TMVTableItemInfo& Table = AddTable(Doc, 2, 2);
  SetCellText(*Table.GetCell(0, 1), "Cell one");
  TMVTableCellData& Outer = *Table.GetCell(0, 0);
  Outer.Clear();
  SetCellText(*AddTable(Outer, 1, 1).GetCell(0, 0), "Inner cell");
  // Cell (1, 0) spans both columns and the slot it covers is emptied, so GetCell(1, 1) has no cell
  // to fill.
  Table.TableRows->GetRow(1)->GetCell(0)->ColSpan = 2;
  Table.TableRows->GetRow(1)->SetCell(1, nullptr);
  SetCellText(*Table.GetCell(1, 0), "Wide cell");
  Doc.AddTextNoTag("After the table", 0, 0);
  // A picture, a hyperlink, a hint, a checkpoint and a footnote.
  auto Picture = std::make_unique<TBitmap>();
  Picture->SetSize(4, 4);
  AddPictureItem(Doc, std::move(Picture), -1);
  Doc.AddTextNoTag("Link text", LinkStyle, -1);
  Doc.AddTextNoTag("Hinted text", 0, 0);
  // Taken while the hinted text is still the last item; the hint and the checkpoint below go by
  // this index.
  HintItemNo = Doc.GetItemCount() - 1;
  Doc.SetItemExtraStrProperty(HintItemNo, mvespHint, "A hint");
  Doc.AddCheckpointToItem(HintItemNo, int32_t(0), "", false);
  auto Note = std::make_unique<TMVFootnoteItemInfo>(&Doc);
  // The note is filled before AddItem, because the move leaves Note null.
  Note->Document->AddTextNoTag("The note", 0, 0);
  Note->ParaNo = -1;
  Doc.AddItem("", std::move(Note));
  Doc.AddSeqInList(Doc.GetItemCount() - 1);
}

std::string THTMLDocument::Write(const THTMLVariant& Variant, bool* Saved) {
  TMemoryStream Stream;
  // Works on a copy, so one variant's options don't carry over to the next call; options set in
  // Params itself are replaced.
  TMVHTMLSaveParams Run = Params;
  Run.Options = Variant.Options;
  const bool Result =
      Variant.Classic ? SaveHTMLToStream(Doc, Stream, Run) : SaveCSSHTMLToStream(Doc, Stream, Run);
  if (Saved)
    *Saved = Result;
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

ToolResult RunOnPage(const TempDir& Folder, const std::string& Html,
                     const std::vector<std::string>& Command, const std::string& Extension) {
  // The name is fixed, so a later call with the same folder and extension overwrites the page. The
  // path goes last on the command line.
  const std::string File = Folder.File("page" + Extension);
  WriteFileBytes(File, Html);
  std::vector<std::string> Args = Command;
  Args.push_back(File);
  return RunTool(Args, {}, 60);
}

}  // namespace mvx::test
