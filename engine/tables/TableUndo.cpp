/*
 * Performs the undo records of tables on an editor document. A record finds its table by item
 * index, puts its opposite on the list active at that moment, changes the grid or a property, and
 * marks the table changed. Steps described by numbers alone share PerformMirrored, while records
 * that own rows, cells or an image build the opposite themselves so that the objects can move
 * between table and record. Since records name positions and not objects, they fit the grid only
 * when performed in the reverse order of the changes.
 */
#include "engine/tables/TableUndo.h"

#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableStorage.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/model/MarrowViewError.h"
#include "platform/Exception.h"
#include "platform/graphics/Graphic.h"

#include <utility>

TMVUndoList* ActiveTableUndoList(TCustomMVData* Data) {
  auto* Editable = dynamic_cast<TMVEditMVData*>(Data);
  return Editable != nullptr ? Editable->GetActiveUndoList() : nullptr;
}

// A null item fails the cast as well and ends in the same exception.
TMVTableItemInfo& UndoTable(TCustomMVData& Document, int32_t ItemNo) {
  auto* Table = dynamic_cast<TMVTableItemInfo*>(Document.GetItem(ItemNo));
  if (Table == nullptr)
    throw EInvalidCast("Invalid class typecast");
  return *Table;
}

namespace {

// The grid of the table a record performs on.
TMVTableRows& UndoRows(TCustomMVData& Document, int32_t ItemNo) { return *UndoTable(Document, ItemNo).TableRows; }

// Two failures are kept apart: an item that is no table gives EInvalidCast, a slot without a cell
// gives EMarrowViewError.
TMVTableCellData& UndoCell(TCustomMVItemInfo& Item, int32_t Row, int32_t Col) {
  auto* Table = dynamic_cast<TMVTableItemInfo*>(&Item);
  if (Table == nullptr)
    throw EInvalidCast("Invalid class typecast");
  TMVTableCellData* Cell = Table->GetCell(Row, Col);
  if (Cell == nullptr)
    throw EMarrowViewError("Undo error");
  return *Cell;
}

// Adds the mirror of a positional record with the forward flag negated.
template <class TRecord>
void AddForwardMirror(TCustomMVData& Document, const TRecord& Source) {
  // The copy brings Source's own Forward with it, so the flag can be negated only afterwards. With
  // no active list there is no mirror, and the caller's step still runs.
  if (TRecord* Mirror = CreateMirrorRecord(Document, Source))
    Mirror->Forward = !Source.Forward;
}

// Performs a record whose opposite is its mirror: the table is looked up before anything is
// recorded, then the mirror goes to the active list, Step changes the grid and the table is
// marked changed.
template <class TRecord, class TStep>
void PerformMirrored(TCustomMVData& Document, const TRecord& Record, TStep&& Step) {
  TMVTableRows& Rows = UndoRows(Document, Record.ItemNo);
  AddForwardMirror(Document, Record);
  Step(Rows);
  UndoTable(Document, Record.ItemNo).MarkChanged();
}

}  // namespace

// --- Grid records ----------------------------------------------------------------------------------

void TMVUndoInsertTableRows::Undo(TCustomMVData& Document) {
  // With Row 3, Count 2 and Forward false, rows 3 and 4 are deleted and the mirror has Forward
  // true; performing that one inserts two blank rows at 3 and leaves a mirror with Forward false
  // again.
  PerformMirrored(Document, *this, [this](TMVTableRows& Rows) {
    if (Forward)
      Rows.InsertBlankRows(Row, Count);
    else
      Rows.DeleteRowsFree(Row, Count);
  });
}

void TMVUndoInsertTableCell::Undo(TCustomMVData& Document) {
  PerformMirrored(Document, *this, [this](TMVTableRows& Rows) {
    if (Forward)
      Rows.GetRow(Row)->InsertCell(Col);
    else
      Rows.GetRow(Row)->Delete(Col);
  });
}

void TMVUndoSpreadOverEmptyCells::Undo(TCustomMVData& Document) {
  // With Col 2 and ColSpan 3 the cell covers columns 2 to 4; the way back leaves it in column 2
  // and puts new cells in 3 and 4.
  PerformMirrored(Document, *this, [this](TMVTableRows& Rows) {
    if (Forward)
      Rows.SpreadOverEmptyCells(Row, Col, ColSpan);
    else
      Rows.UnspreadCell(Row, Col, ColSpan);
  });
}

// Not done with a mirror, which would copy OldSpan, the value being set. If the span is 3 now and
// OldSpan is 1, the opposite must hold 3.
void TMVUndoSpan::Undo(TCustomMVData& Document) {
  // SetSpanWithUndo records the span the cell has now as the opposite record.
  UndoRows(Document, ItemNo).SetSpanWithUndo(Row, Col, OldSpan, ForCols);
  UndoTable(Document, ItemNo).MarkChanged();
}

void TMVUndoFreeEmptyCell::Undo(TCustomMVData& Document) {
  // The freed cells are not kept, so this record suits only cells whose content need not come
  // back.
  PerformMirrored(Document, *this, [this](TMVTableRows& Rows) {
    if (Forward)
      Rows.FreeCells(Row, Col, ColSpan, RowSpan);
    else
      Rows.CreateCells(Row, Col, ColSpan, RowSpan);
  });
}

void TMVUndoChangeEmptyCellStyles::Undo(TCustomMVData& Document) {
  // A mirror made here would carry the styles being set, not the ones being replaced.
  UndoRows(Document, ItemNo).ChangeEmptyCellStyles(Row, Col, OldTextStyle, OldParaStyle);
  UndoTable(Document, ItemNo).MarkChanged();
}

void TMVUndoInsertEmptyCell::Undo(TCustomMVData& Document) {
  // With Row 1, Col 2, ColCount 1 and RowCount 3, one slot at column 2 goes in or out in rows 1 to
  // 3.
  PerformMirrored(Document, *this, [this](TMVTableRows& Rows) {
    if (Forward)
      Rows.InsertEmptySlots(Row, Col, ColCount, RowCount);
    else
      Rows.DeleteSlots(Row, Col, ColCount, RowCount);
  });
}

void TMVUndoCellSpitHorz::Undo(TCustomMVData& Document) {
  // Splitting reads Shrink and joining reads OldBestHeight; the mirror carries both, so either
  // direction finds what it needs.
  PerformMirrored(Document, *this, [this](TMVTableRows& Rows) {
    if (Forward)
      Rows.SplitRowsAt(Row, Col, SplitRow, Shrink);
    else
      Rows.JoinRowsAt(Row, Col, OldBestHeight, SplitRow);
  });
}

void TMVUndoCellSpitVert::Undo(TCustomMVData& Document) {
  PerformMirrored(Document, *this, [this](TMVTableRows& Rows) {
    if (Forward)
      Rows.SplitColsAt(Row, Col, SplitCol, Shrink);
    else
      Rows.JoinColsAt(Row, Col, OldBestWidth, SplitCol);
  });
}

void TMVUndoDeleteRows::Undo(TCustomMVData& Document) {
  TMVTableRows& Rows = UndoRows(Document, ItemNo);
  auto* Opposite = CreateTableUndoRecord<TMVUndoDeleteRows>(&Document, ItemNo, AffectsWidth, AffectsSize);
  if (Opposite != nullptr) {
    // KeptRows is not copied: the opposite starts without rows and gets them only if this step
    // removes some.
    Opposite->Forward = !Forward;
    Opposite->Row = Row;
    Opposite->Count = Count;
  }
  // RestoreRows gets no Count, as the list alone tells how many rows go back. Without an active
  // list RemoveRows is handed null.
  if (Forward)
    Rows.RemoveRows(Row, Count, Opposite);  // the opposite record takes the rows
  else
    Rows.RestoreRows(Row, KeptRows);
  UndoTable(Document, ItemNo).MarkChanged();
}

void TMVUndoDeleteCols::Undo(TCustomMVData& Document) {
  TMVTableRows& Rows = UndoRows(Document, ItemNo);
  auto* Opposite = CreateTableUndoRecord<TMVUndoDeleteCols>(&Document, ItemNo, AffectsWidth, AffectsSize);
  if (Opposite != nullptr) {
    Opposite->Forward = !Forward;
    Opposite->Col = Col;
    Opposite->Count = Count;
  }
  // The kept list is flat, so Count is needed to divide it into rows. With Col 2 and Count 2,
  // entries 0 and 1 are columns 3 and 2 of the first row, entries 2 and 3 the same columns of the
  // next.
  if (Forward)
    Rows.RemoveCols(Col, Count, Opposite);
  else
    Rows.RestoreCols(Col, Count, KeptCells);
  UndoTable(Document, ItemNo).MarkChanged();
}

void TMVUndoCellsClear::Undo(TCustomMVData& Document) {
  TMVTableRows& Rows = UndoRows(Document, ItemNo);
  auto* Opposite = CreateTableUndoRecord<TMVUndoCellsClear>(&Document, ItemNo, AffectsWidth, AffectsSize);
  if (Opposite != nullptr) {
    Opposite->Forward = !Forward;
    // Copied, not moved: the call below still reads this record's own lists.
    Opposite->RowList.Assign(RowList);
    Opposite->ColList.Assign(ColList);
  }
  // The lists are read in pairs: rows 1, 4 with columns 0, 2 name the cells (1, 0) and (4, 2), not
  // a rectangle.
  if (Forward)
    Rows.ClearCells(Opposite, RowList, ColList);
  else
    Rows.RestoreClearedCells(KeptCells, RowList, ColList);
  UndoTable(Document, ItemNo).MarkChanged();
}

TMVUndoMergeItem::TMVUndoMergeItem(int32_t ARow, int32_t ACol, int32_t AItemCount)
    : Row(ARow), Col(ACol), ItemCount(AItemCount) {}
// Defined here because the header only declares TMVTableCellData, and freeing KeptCell needs the
// full type.
TMVUndoMergeItem::~TMVUndoMergeItem() = default;

TMVUndoMergeItem* TMVUndoMerge::FindItem(int32_t ARow, int32_t ACol) const {
  for (int32_t I = 0; I < Absorbed.Count(); ++I)
    if (Absorbed.Items(I)->Row == ARow && Absorbed.Items(I)->Col == ACol)
      return Absorbed.Items(I);
  return nullptr;
}

void TMVUndoMerge::Undo(TCustomMVData& Document) {
  TMVTableRows& Rows = UndoRows(Document, ItemNo);
  auto* Opposite = CreateTableUndoRecord<TMVUndoMerge>(&Document, ItemNo, AffectsWidth, AffectsSize);
  if (Opposite != nullptr) {
    Opposite->Forward = !Forward;
    Opposite->Row = Row;
    Opposite->Col = Col;
    // Old and new values are both copied from this record, since each direction uses its own set
    // and the merged cell no longer shows the old one.
    Opposite->OldColSpan = OldColSpan;
    Opposite->OldRowSpan = OldRowSpan;
    Opposite->NewColSpan = NewColSpan;
    Opposite->NewRowSpan = NewRowSpan;
    Opposite->OldBestWidth = OldBestWidth;
    Opposite->SetBestWidth = SetBestWidth;
  }
  // The absorbed cells must be listed before DoMerge, while each still has its own items to count.
  // A Forward record does not read its own Absorbed; the list is built anew in the opposite.
  if (Forward) {
    if (Opposite != nullptr)
      Rows.AddAbsorbedItems(*Opposite);
    Rows.DoMerge(Row, Col, NewColSpan, NewRowSpan, SetBestWidth, Opposite);
  } else {
    Rows.UndoMerge(Row, Col, OldBestWidth, Absorbed, OldColSpan, OldRowSpan);
  }
  UndoTable(Document, ItemNo).MarkChanged();
}

void TMVUndoUnmerge::Undo(TCustomMVData& Document) {
  PerformMirrored(Document, *this, [this](TMVTableRows& Rows) {
    // Mind the argument order: RestoreMerge takes height before width and rows before columns,
    // while UndoMerge takes the column span first.
    if (Forward)
      Rows.DoUnmerge(Row, Col, ResetRows, ResetCols);
    else
      Rows.RestoreMerge(Row, Col, OldBestHeight, OldBestWidth, OldRowSpan, OldColSpan);
  });
}

// --- Property records -----------------------------------------------------------------------------------

void TMVUndoModifyTableIntProperty::Undo(TCustomMVData& Document) {
  TMVTableItemInfo& Table = UndoTable(Document, ItemNo);
  // Must stay a named local: its effect has to last through the inherited Undo below.
  TMVTableItemInfo::TPropertyChange Change(Table);
  TMVUndoModifyItemIntProperty::Undo(Document);
}

template <class TItemRecord, class TCellRecord>
void TMVUndoModifyCellProperty<TItemRecord, TCellRecord>::Undo(TCustomMVData& Document) {
  // The lookup comes first, so an item that is no table throws before the inherited Undo has done
  // anything.
  UndoTable(Document, this->ItemNo).MarkChanged();
  TItemRecord::Undo(Document);
}

template <class TItemRecord, class TCellRecord>
TPersistent* TMVUndoModifyCellProperty<TItemRecord, TCellRecord>::SubObjectOf(TCustomMVItemInfo& Item) const {
  // Looked up by position at each call, because the cell object may have been replaced since the
  // record was made.
  return &UndoCell(Item, Row, Col);
}

template <class TItemRecord, class TCellRecord>
std::unique_ptr<TItemRecord> TMVUndoModifyCellProperty<TItemRecord, TCellRecord>::MakeReverseRecord() const {
  // Only the position is filled in here; the item index and the old value are left to the caller.
  return ForCell(Row, Col);
}

template <class TItemRecord, class TCellRecord>
std::unique_ptr<TCellRecord> TMVUndoModifyCellProperty<TItemRecord, TCellRecord>::ForCell(int32_t ARow,
                                                                                         int32_t ACol) {
  auto Record = std::make_unique<TCellRecord>();
  Record->Row = ARow;
  Record->Col = ACol;
  return Record;
}

// The template's bodies are in this file, so a further kind of cell record needs its line here and
// the matching extern line in the header.
template class TMVUndoModifyCellProperty<TMVUndoModifyItemIntProperty, TMVUndoModifyCellIntProperty>;
template class TMVUndoModifyCellProperty<TMVUndoModifyItemStrProperty, TMVUndoModifyCellStrProperty>;
template class TMVUndoModifyCellProperty<TMVUndoModifyItemIntProperties, TMVUndoModifyCellIntProperties>;

void TMVUndoModifyVisibleBorders::Undo(TCustomMVData& Document) {
  TMVTableItemInfo& Table = UndoTable(Document, ItemNo);
  TMVBooleanRect& Borders =
      Row < 0 || Col < 0 ? Table.VisibleBorders() : UndoCell(Table, Row, Col).VisibleBorders();
  // The mirror arrives with the sides about to be set, so all four are overwritten with the
  // present ones before SetValues changes them.
  if (auto* Opposite = CreateMirrorRecord(Document, *this)) {
    Opposite->Left = Borders.Left();
    Opposite->Top = Borders.Top();
    Opposite->Right = Borders.Right();
    Opposite->Bottom = Borders.Bottom();
  }
  Borders.SetValues(Left, Top, Right, Bottom);
  Table.MarkChanged();
}

TMVUndoModifyBackgroundImage::TMVUndoModifyBackgroundImage() = default;
TMVUndoModifyBackgroundImage::~TMVUndoModifyBackgroundImage() = default;

void TMVUndoModifyBackgroundImage::Undo(TCustomMVData& Document) {
  TMVTableItemInfo& Table = UndoTable(Document, ItemNo);
  auto* Opposite = CreateTableUndoRecord<TMVUndoModifyBackgroundImage>(&Document, ItemNo, false, false);
  std::unique_ptr<TGraphic> Current;
  if (Row < 0 || Col < 0) {
    TMVTableItemInfo::TPropertyChange Change(Table);  // the setters store, not record
    // The present image is taken out before the stored one moves in. Image is null afterwards, so
    // a record can be performed only once.
    Current = Table.TakeBackgroundImage();
    Table.RestoreBackgroundImage(std::move(Image));
  } else {
    TMVTableCellData& Cell = UndoCell(Table, Row, Col);
    Current = TMVTableItemInfo::TakeCellBackgroundImage(Cell);
    Cell.AdoptBackgroundImage(std::move(Image));
  }
  // Without an opposite, Current still owns the replaced image and frees it on return.
  if (Opposite != nullptr) {
    Opposite->Row = Row;
    Opposite->Col = Col;
    Opposite->Image = std::move(Current);
  }
  Table.MarkChanged();
}
