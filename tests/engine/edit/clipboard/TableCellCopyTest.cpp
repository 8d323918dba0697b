// Copying the selected cells of a table puts a table of just those cells on the clipboard, in
// the native format.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClipboardTestSupport.h"
#include "engine/model/ClipboardFormats.h"
#include "engine/model/NativeDocument.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableNativeFormat.h"
#include "engine/tables/TableStorage.h"
#include "platform/Stream.h"

namespace {

using mvx::cliptest::TEditDoc;

std::string CellText(TMVTableItemInfo& Table, int32_t Row, int32_t Col) {
  TCustomMVData& Cell = *Table.TableRows->GetRow(Row)->GetCell(Col);
  return Cell.GetItemCount() > 0 ? Cell.GetItemTextRaw(0) : std::string();
}

TEST(TableCellCopy, TwoByTwoCellsOfAThreeByThreeTable) {
  mvx::RegisterTableItemType();
  mvx::RegisterTableNativeFormat();
  TEditDoc D;
  D.Add("before");
  auto Made = std::make_unique<TMVTableItemInfo>(3, 3, &D.Doc);
  // Taken before the pointer is moved into the document; the table itself stays where it is, so
  // the reference remains valid.
  TMVTableItemInfo& Table = *Made;
  D.Doc.AddItem("", std::move(Made));
  for (int32_t R = 0; R < 3; ++R)
    for (int32_t C = 0; C < 3; ++C) {
      TCustomMVData& Cell = *Table.TableRows->GetRow(R)->GetCell(C);
      // Empties the cell so that the text added next is item 0, the one CellText reads. Each text
      // is its row and column: "12" is row 1, column 2.
      Cell.Clear();
      Cell.AddTextNoTag(std::to_string(R) + std::to_string(C), 0, 0);
    }
  D.Add("after");
  D.Doc.SetOptions(TMVOptions{mvoClientTextWidth, mvoAllowSelection, mvoAutoCopyMVF});
  D.Format();
  // The last two arguments extend the selection by one row and one column from cell (1, 1), so it
  // covers rows 1 to 2 and columns 1 to 2.
  Table.Select(1, 1, 1, 1);
  ASSERT_TRUE(D.Doc.SelectionExists(false, true));
  TMemoryClipboard Clipboard;
  // Puts the previous clipboard back even when an ASSERT leaves the test early, and does so before
  // Clipboard, declared above it, is destroyed.
  struct TInstalled {
    TClipboard* Previous;
    ~TInstalled() { mvx::InstallClipboard(Previous); }
  } Installed{mvx::InstallClipboard(&Clipboard)};
  ASSERT_TRUE(D.Doc.CopyToClipboard(clNone, nullptr));
  const std::string Block = Clipboard.GetBlock(ClipboardFormatNative());
  ASSERT_GT(Block.size(), 4u);
  TEditDoc Pasted;
  TMemoryStream Body;
  // The first 4 bytes are the block's length, which the document loader does not expect.
  Body.WriteBuffer(Block.data() + 4, int64_t(Block.size() - 4));
  Body.SetPosition(0);
  TColor Color = clNone;
  ASSERT_TRUE(mvx::LoadMVFFromStream(Pasted.Doc, Body, Color, nullptr, nullptr));
  // Just the table: "before" and "after" were not selected.
  ASSERT_EQ(Pasted.Doc.GetItemCount(), 1);
  auto* Copy = dynamic_cast<TMVTableItemInfo*>(Pasted.Doc.GetItem(0));
  ASSERT_NE(Copy, nullptr);
  ASSERT_EQ(Copy->GetRowCount(), 2);
  ASSERT_EQ(Copy->GetColCount(), 2);
  EXPECT_EQ(CellText(*Copy, 0, 0) + CellText(*Copy, 0, 1) + CellText(*Copy, 1, 0) + CellText(*Copy, 1, 1), "11122122");
}

}  // namespace
