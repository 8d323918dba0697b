// Notes read from RTF with what their text holds: sequences and list markers in tables inside
// notes count within the note, and content a cut-off file leaves unplaced takes its entries out
// of the document's numbering lists when it goes.
#include <gtest/gtest.h>

#include <set>

#include "engine/model/Labels.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/Notes.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/rtf/RTFImport.h"
#include "tests/formats/rtf/import/ImportShapes.h"

using mvx::test::TablesOf;
using mvx::test::TReadRTF;

namespace {

// Reads RTF in which notes, tables, sequence fields and list markers sit inside one another, then
// checks the numbering that comes out. One test cuts the input off at different depths and demands
// that each entry of the document's sequence and marker lists is an item still reachable from the
// document. The other reads a complete file and compares the counters inside a note with those
// around it.
const std::string Seq = "{\\field{\\*\\fldinst SEQ A}{\\fldrslt 9}}";
// One list with a single decimal level shown as "N."; the override table lets \ls1 name it.
const std::string ListTable =
    "{\\*\\listtable{\\list\\listid10{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}}}"
    "{\\*\\listoverridetable{\\listoverride\\listid10\\listoverridecount0\\ls1}}";

// Every item of Document and of the documents its items hold (not notes' documents, which keep
// lists of their own).
void CollectItems(TCustomMVData& Document, std::set<const TCustomMVItemInfo*>& Items) {
  // Goes down through cells of any nesting depth, since a table within a cell is again an item
  // with documents of its own.
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    // Only addresses are kept, so a list entry can be looked up in the set without reading the
    // item it points to.
    Items.insert(Document.GetItem(I));
    for (TCustomMVData* Sub : Document.SubDocumentsOf(I))
      CollectItems(*Sub, Items);
  }
}

TEST(RtfImportNotes, CutOffContentLeavesNoEntriesInTheLists) {
  // Each input stops with groups still open, so the read ends inside a note or right after one of
  // its tables. The read's result is not asserted; what counts here is the state of the lists.
  const std::pair<const char*, std::string> Cases[] = {
      {"a table cut off in a note in a cell",
       "{\\rtf1\\intbl" + Seq + "{\\footnote\\intbl\\itap2" + Seq + "\\nestrow"},
      {"a table in a note closed, another cut off",
       "{\\rtf1\\intbl" + Seq + " x{\\footnote\\intbl\\itap2" + Seq + " y\\nestcell\\nestrow\\pard z"},
      {"a table of the document cut off in its cell's note", "{\\rtf1\\intbl" + Seq + "x{\\footnote y"},
      {"markers of tables cut off around a note",
       "{\\rtf1" + ListTable + "\\intbl\\ls1 a{\\footnote\\intbl\\itap2\\ls1 b\\nestrow\\pard\\ls1 c"},
      {"markers in a cell left by a cut-off note", "{\\rtf1" + ListTable + "\\intbl\\ls1 a\\par\\ls1 b{\\footnote c"},
  };
  for (const auto& [Name, Rtf] : Cases) {
    SCOPED_TRACE(Name);
    TReadRTF Read(Rtf);
    std::set<const TCustomMVItemInfo*> Items;
    CollectItems(Read.Doc, Items);
    // No list at all passes, as there is then no entry that could point to a lost item.
    if (const TMVSeqList* List = Read.Doc.GetSeqList(false))
      for (int32_t I = 0; I < List->Count(); ++I)
        EXPECT_TRUE(Items.count(List->Items(I))) << "sequence entry " << I;
    if (const TMVMarkerList* List = Read.Doc.GetMarkers(false))
      for (int32_t I = 0; I < List->Count(); ++I)
        EXPECT_TRUE(Items.count(List->Items(I))) << "marker entry " << I;
    // Entries after the read number the lists again from the front.
    int32_t Index = Read.Doc.GetItemCount();
    std::string Text;
    int32_t NewListNo = -1;
    bool EditorFlag = false;
    std::unique_ptr<TCustomMVItemInfo> Item = std::make_unique<TMVSeqItemInfo>(&Read.Doc, "A", mvseqDecimal, 0, 1, false);
    ASSERT_TRUE(Read.Doc.InsertItemObject(Index, Text, NewListNo, EditorFlag, false, Item));
    // InsertItemObject takes Index by reference and may change it, so it is set anew; 0 puts the
    // marker before everything that was read.
    Index = 0;
    Item = TMVMarkerItemInfo::CreateEx(&Read.Doc, 0, 0, 1, false);
    ASSERT_TRUE(Read.Doc.InsertItemObject(Index, Text, NewListNo, EditorFlag, false, Item));
  }
}

// The document has one sequence field on each side of the note, and the note's cell has two.
// Counted apart they give 1, 2 outside and 1, 2 inside; one shared count would give 1, 4 and 2, 3.
// The stored field results all say 9, so the numbers can't come from there.
TEST(RtfImportNotes, SequencesInANotesTableCountWithinTheNote) {
  TReadRTF Read("{\\rtf1 " + Seq + "{\\footnote\\trowd\\cellx1000\\intbl\\itap1 x" + Seq + Seq + "\\cell\\row}" + Seq + "\\par}");
  ASSERT_EQ(Read.Result, 0);
  std::vector<int32_t> Outside, Inside;
  const TCustomMVNoteItemInfo* Note = nullptr;
  for (int32_t I = 0; I < Read.Doc.GetItemCount(); ++I) {
    if (auto* Found = dynamic_cast<const TCustomMVNoteItemInfo*>(Read.Doc.GetItem(I)))
      Note = Found;
    else if (auto* Item = dynamic_cast<const TMVSeqItemInfo*>(Read.Doc.GetItem(I)))
      Outside.push_back(Item->Counter);
  }
  ASSERT_NE(Note, nullptr);
  // The note's sequences are two steps down: in the note's own document, then in the cell of its
  // table.
  const auto Tables = TablesOf(*Note->Document);
  ASSERT_EQ(Tables.size(), 1u);
  const TMVTableCellData& Cell = *Tables[0]->GetCell(0, 0);
  for (int32_t I = 0; I < Cell.GetItemCount(); ++I)
    if (auto* Item = dynamic_cast<const TMVSeqItemInfo*>(Cell.GetItem(I)))
      Inside.push_back(Item->Counter);
  EXPECT_EQ(Outside, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Inside, (std::vector<int32_t>{1, 2}));
}

}  // namespace
