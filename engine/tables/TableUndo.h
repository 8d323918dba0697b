// The undo records of tables: every change of a table's grid, of a cell's properties and of the
// table's own properties inside an editor document. A record names its table by the table's
// item index and its cells by row and column (cell objects are replaced by several operations).
// Performing a record restores what it describes and first adds the opposite record to the list
// active at that moment, so undo and redo alternate without limit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/edit/UndoList.h"
#include "engine/edit/UndoRecords.h"
#include "engine/model/MVList.h"

class TCustomMVData;
class TGraphic;
class TMVTableCellData;
class TMVTableItemInfo;
class TMVTableRow;
class TMVTableRows;

// The list that receives records of Data now (null when Data is no editable document or none
// is active). Borrowed.
TMVUndoList* ActiveTableUndoList(TCustomMVData* Data);

// A new record of TRecord for item ItemNo, added to the active list of Data; null when there
// is no active list (the change is then made without a record).
template <class TRecord>
TRecord* CreateTableUndoRecord(TCustomMVData* Data, int32_t ItemNo, bool AffectWidth, bool AffectSize) {
  TMVUndoList* List = ActiveTableUndoList(Data);
  if (List == nullptr || ItemNo < 0)
    return nullptr;
  auto Record = std::make_unique<TRecord>();
  Record->Kind = mvurkItemModified;
  Record->ItemNo = ItemNo;
  Record->AffectsWidth = AffectWidth;
  Record->AffectsSize = AffectSize;
  TRecord* Kept = Record.get();
  List->AddInfo(std::move(Record));
  return Kept;
}

// The same for a record naming the slot (Row, Col).
template <class TRecord>
TRecord* CreateCellUndoRecord(TCustomMVData* Data, int32_t ItemNo, int32_t Row, int32_t Col, bool AffectWidth,
                              bool AffectSize) {
  TRecord* Record = CreateTableUndoRecord<TRecord>(Data, ItemNo, AffectWidth, AffectSize);
  if (Record != nullptr) {
    Record->Row = Row;
    Record->Col = Col;
  }
  return Record;
}

// The table a record performs on: item ItemNo of Document. EInvalidCast when it is no table.
TMVTableItemInfo& UndoTable(TCustomMVData& Document, int32_t ItemNo);

// A grid record with positional fields only: performing adds a copy of it (its forward flag
// negated where it has one) as the opposite record, then performs the step.
template <class TRecord>
TRecord* CreateMirrorRecord(TCustomMVData& Document, const TRecord& Source) {
  TRecord* Mirror = CreateTableUndoRecord<TRecord>(&Document, Source.ItemNo, Source.AffectsWidth, Source.AffectsSize);
  if (Mirror == nullptr)
    return nullptr;
  TMVUndoList* List = Mirror->List;
  *Mirror = Source;
  Mirror->List = List;
  return Mirror;
}

// --- Grid records ------------------------------------------------------------------------------

// A grid step at the slot (Row, Col), made (Forward) or taken back.
class TMVUndoSlotStep : public TMVUndoModifyItemProps {
public:
  bool Forward = false;
  int32_t Row = 0;
  int32_t Col = 0;
};

// Forward: Count rows of new cells were removed at Row and come back; else they are deleted.
class TMVUndoInsertTableRows : public TMVUndoModifyItemProps {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t Row = 0;
  int32_t Count = 0;
  bool Forward = false;
};

// Forward: a new cell is inserted at (Row, Col); else slot (Row, Col) is deleted with its cell.
class TMVUndoInsertTableCell : public TMVUndoSlotStep {
public:
  void Undo(TCustomMVData& Document) override;
};

// Forward: the cell at (Row, Col) spreads over ColSpan columns, freeing the cells it covers;
// else it shrinks to one column and the slots get new cells.
class TMVUndoSpreadOverEmptyCells : public TMVUndoSlotStep {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t ColSpan = 1;
};

// The column span (ForCols) or row span of the cell at (Row, Col) was OldSpan.
class TMVUndoSpan : public TMVUndoModifyItemProps {
public:
  void Undo(TCustomMVData& Document) override;
  bool ForCols = false;
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t OldSpan = 1;
};

// Forward: the cells of the rectangle are freed (their slots emptied); else new cells fill it.
class TMVUndoFreeEmptyCell : public TMVUndoSlotStep {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t ColSpan = 1;
  int32_t RowSpan = 1;
};

// The empty cell at (Row, Col) had its one empty item in these styles.
class TMVUndoChangeEmptyCellStyles : public TMVUndoModifyItemProps {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t OldTextStyle = 0;
  int32_t OldParaStyle = 0;
};

// Forward: ColCount empty slots go in at Col in RowCount rows from Row; else they go out.
class TMVUndoInsertEmptyCell : public TMVUndoSlotStep {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t ColCount = 0;
  int32_t RowCount = 0;
};

// Forward: the cell at (Row, Col) is split at SplitRow (the lower part a new cell, the upper
// keeping the rest of the height when Shrink); else the part at (SplitRow, Col) joins it again
// and it gets OldBestHeight back.
class TMVUndoCellSpitHorz : public TMVUndoSlotStep {
public:
  void Undo(TCustomMVData& Document) override;
  bool Shrink = false;
  int32_t SplitRow = 0;
  int32_t OldBestHeight = 0;
};

// The same across columns.
class TMVUndoCellSpitVert : public TMVUndoSlotStep {
public:
  void Undo(TCustomMVData& Document) override;
  bool Shrink = false;
  int32_t SplitCol = 0;
  int32_t OldBestWidth = 0;
};

// Forward: Count rows at Row are taken out again; else the kept rows (owned, with their cells)
// go back there.
class TMVUndoDeleteRows : public TMVUndoModifyItemProps {
public:
  void Undo(TCustomMVData& Document) override;
  bool Forward = false;
  int32_t Row = 0;
  int32_t Count = 0;
  TMVList<TMVTableRow> KeptRows;
};

// A record that holds cells taken out of a table (owned; entries may be null for empty slots).
class TCustomMVUndoWithCells : public TMVUndoModifyItemProps {
public:
  bool Forward = false;
  TMVList<TMVTableCellData> KeptCells;
};

// Forward: Count columns at Col are taken out again; else the kept slots go back. The kept list
// holds, row by row, exactly Count entries per row: the cell or null (an empty slot) of each
// deleted column, from the last deleted column to the first.
class TMVUndoDeleteCols : public TCustomMVUndoWithCells {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t Col = 0;
  int32_t Count = 0;
};

// Forward: the listed cells are cleared again; else the kept cells (one per listed position,
// in list order) replace the cleared ones.
class TMVUndoCellsClear : public TCustomMVUndoWithCells {
public:
  void Undo(TCustomMVData& Document) override;
  TMVIntegerList RowList;
  TMVIntegerList ColList;
};

// A cell absorbed by a merge: its slot, how many items it gave to the merged cell, and the
// cell itself while the record holds it.
class TMVUndoMergeItem {
public:
  TMVUndoMergeItem(int32_t ARow, int32_t ACol, int32_t AItemCount);
  ~TMVUndoMergeItem();
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t ItemCount = 0;
  std::unique_ptr<TMVTableCellData> KeptCell;
};

// Forward: the rectangle of NewColSpan x NewRowSpan at (Row, Col) is merged again; else the
// merge is taken back: the absorbed cells return with their items and the main cell gets its
// old spans and BestWidth.
class TMVUndoMerge : public TMVUndoSlotStep {
public:
  void Undo(TCustomMVData& Document) override;
  // The entry of slot (ARow, ACol); null when the merge absorbed no cell there.
  TMVUndoMergeItem* FindItem(int32_t ARow, int32_t ACol) const;
  int32_t OldColSpan = 1;
  int32_t OldRowSpan = 1;
  int32_t NewColSpan = 1;
  int32_t NewRowSpan = 1;
  int32_t OldBestWidth = 0;
  // Whether the merge gave the merged cell the combined width; a redo does the same.
  bool SetBestWidth = true;
  TMVList<TMVUndoMergeItem> Absorbed;
};

// Forward: the cell at (Row, Col) is unmerged again; else the cells the unmerge made are freed
// and the cell gets its old spans and sizes.
class TMVUndoUnmerge : public TMVUndoSlotStep {
public:
  void Undo(TCustomMVData& Document) override;
  bool ResetCols = false;
  bool ResetRows = false;
  int32_t OldColSpan = 1;
  int32_t OldRowSpan = 1;
  int32_t OldBestHeight = 0;
  int32_t OldBestWidth = 0;
};

// --- Property records ----------------------------------------------------------------------------

// A published ordinal property of the table itself: set back with the table's in-document bit
// cleared, so that its setter stores the value instead of recording again.
class TMVUndoModifyTableIntProperty : public TMVUndoModifyItemIntProperty {
public:
  void Undo(TCustomMVData& Document) override;
  std::unique_ptr<TMVUndoModifyItemIntProperty> MakeReverseRecord() const override {
    return std::make_unique<TMVUndoModifyTableIntProperty>();
  }
};

// A property record of kind TItemRecord that names the cell at (Row, Col): performing marks the
// table changed, and the reverse record (a TCellRecord) names the same cell. Defined for the
// three kinds below in the .cpp.
template <class TItemRecord, class TCellRecord>
class TMVUndoModifyCellProperty : public TItemRecord {
public:
  void Undo(TCustomMVData& Document) override;
  TPersistent* SubObjectOf(TCustomMVItemInfo& Item) const override;
  std::unique_ptr<TItemRecord> MakeReverseRecord() const override;
  // A new record naming the cell at (ARow, ACol).
  static std::unique_ptr<TCellRecord> ForCell(int32_t ARow, int32_t ACol);
  int32_t Row = 0;
  int32_t Col = 0;
};

// A published ordinal property of the cell at (Row, Col).
class TMVUndoModifyCellIntProperty
    : public TMVUndoModifyCellProperty<TMVUndoModifyItemIntProperty, TMVUndoModifyCellIntProperty> {};

// A published string property of the cell at (Row, Col).
class TMVUndoModifyCellStrProperty
    : public TMVUndoModifyCellProperty<TMVUndoModifyItemStrProperty, TMVUndoModifyCellStrProperty> {};

// Several ordinal properties of the cell at (Row, Col).
class TMVUndoModifyCellIntProperties
    : public TMVUndoModifyCellProperty<TMVUndoModifyItemIntProperties, TMVUndoModifyCellIntProperties> {};

extern template class TMVUndoModifyCellProperty<TMVUndoModifyItemIntProperty, TMVUndoModifyCellIntProperty>;
extern template class TMVUndoModifyCellProperty<TMVUndoModifyItemStrProperty, TMVUndoModifyCellStrProperty>;
extern template class TMVUndoModifyCellProperty<TMVUndoModifyItemIntProperties, TMVUndoModifyCellIntProperties>;

// The visible borders of the cell at (Row, Col), or of the table when either is below 0.
class TMVUndoModifyVisibleBorders : public TMVUndoModifyItemProps {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t Row = -1;
  int32_t Col = -1;
  bool Left = true;
  bool Right = true;
  bool Top = true;
  bool Bottom = true;
};

// The background image of the cell at (Row, Col), or of the table when either is below 0:
// Image is the old one (owned; null when there was none).
class TMVUndoModifyBackgroundImage : public TMVUndoModifyItemProps {
public:
  TMVUndoModifyBackgroundImage();
  ~TMVUndoModifyBackgroundImage() override;
  void Undo(TCustomMVData& Document) override;
  int32_t Row = -1;
  int32_t Col = -1;
  std::unique_ptr<TGraphic> Image;
};

// --- One command applied to many cells -------------------------------------------------------

// The groups an editor command recorded in several cells of a table at once (through the
// table's temporal editor): the nested list (UndoList, the base's) holds them cell after cell;
// entry I of the three lists names the cell (RowList[I], ColList[I]) and how many of the next
// groups are its (CountList[I]). Performing gives each cell its groups back in a temporal
// editor, which takes them back there; the groups that take them back again form the opposite
// record.
class TMVUndoMultiCellsModify : public TMVCompositeUndo {
public:
  TMVUndoMultiCellsModify();
  ~TMVUndoMultiCellsModify() override;
  void Undo(TCustomMVData& Document) override;
  bool RequiresFormat() const override { return true; }
  // Whether the table paragraph's least width (kept for the question after) is at least the
  // document width; and after performing, whether it changed and now exceeds it.
  bool RequiresFullReformatBefore(TCustomMVData& Document) override;
  bool RequiresFullReformatAfter(TCustomMVData& Document) override;
  // Appends a cell's entry; its Count groups are the last Count groups of Source.
  void AddCell(int32_t Row, int32_t Col, TMVUndoList& Source);

  TMVIntegerList RowList;
  TMVIntegerList ColList;
  TMVIntegerList CountList;
  int32_t SavedMinWidth = 0;

private:
  int32_t TableParaMinWidth(TCustomMVData& Document) const;
};
