/*
 * Supports tests that change table grids: it builds small tables with known content, changes them,
 * and reports their state as text. A test creates a TGridDocument, calls Build, and only then uses
 * Table, Cell, Text or Change, because these need an existing table. DumpGrid gives a full picture
 * to compare before and after a change, while GridFaults checks that spans and slots agree. The
 * table lives either in the document, as item 1 behind a text, or in Loose with no document.
 */
#include "GridTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "engine/edit/UndoList.h"
#include "engine/model/TextItem.h"
#include "engine/tables/TableCell.h"

namespace mvx::gridtest {

// Built on the first call and shared by all callers, so the returned reference stays valid.
const std::vector<TGridLayout>& MergedLayouts() {
  // A merge lists row, column, column span, row span: {0, 1, 1, 3} starts in row 0, column 1 and
  // covers one column and three rows.
  static const std::vector<TGridLayout> Layouts = {
      {"plain", 4, 4, {}},
      {"row span", 4, 4, {{0, 1, 1, 3}}},
      {"column span", 4, 4, {{1, 0, 3, 1}}},
      {"block", 4, 4, {{1, 1, 2, 2}}},
      {"corners", 4, 4, {{0, 0, 2, 2}, {2, 2, 2, 2}}},
      {"mixed", 4, 4, {{0, 0, 1, 2}, {0, 1, 3, 1}, {2, 2, 2, 2}, {3, 0, 2, 1}}},
      {"whole column", 4, 3, {{0, 1, 1, 4}}},
      {"whole row", 3, 4, {{1, 0, 4, 1}}},
      {"row span beside a wide cell", 4, 4, {{0, 0, 1, 2}, {1, 1, 2, 1}}},
  };
  return Layouts;
}

namespace {

// Two cells dump alike if spans, sizes, colours, borders, hint, image name and items agree; a
// difference in any other property doesn't show.
std::string DumpCell(const TMVTableCellData& Cell) {
  std::ostringstream Out;
  const TMVBooleanRect& Borders = Cell.VisibleBorders();
  Out << "[" << Cell.RowSpan << "x" << Cell.ColSpan << " w" << Cell.BestWidth() << " h" << Cell.BestHeight()
      << " c" << Cell.Color() << " b" << Cell.BorderColor() << " l" << Cell.BorderLightColor() << " v"
      << int(Cell.VAlign()) << " s" << int(Cell.BackgroundStyle()) << " e" << Borders.Left() << Borders.Top()
      << Borders.Right() << Borders.Bottom() << " '" << Cell.Hint() << "' '" << Cell.BackgroundImageFileName()
      << "'";
  for (int32_t I = 0; I < Cell.GetItemCount(); ++I)
    Out << " " << Cell.GetItem(I)->StyleNo << "/" << Cell.GetItemParaNo(I) << ":" << Cell.GetItemTextA(I);
  Out << "]";
  return Out.str();
}

}  // namespace

std::string DumpGrid(const TMVTableItemInfo& Table) {
  std::ostringstream Out;
  const TMVTableRows& Rows = *Table.TableRows;
  for (int32_t R = 0; R < Rows.Count(); ++R) {
    Out << R << ":";
    const TMVTableRow& Row = *Rows.GetRow(R);
    for (int32_t C = 0; C < Row.SlotCount(); ++C) {
      const TMVTableCellData* Cell = Row.GetCell(C);
      // A dash marks a slot without a cell, so covered slots stay visible and columns keep their
      // place.
      Out << " " << (Cell != nullptr ? DumpCell(*Cell) : std::string("-"));
    }
    Out << "\n";
  }
  return Out.str();
}

// Returns an empty string for a sound grid. Each cell enters the slots of its span into Covered: a
// slot entered twice is an overlap, and a total below rows times columns means a hole.
std::string GridFaults(const TMVTableItemInfo& Table) {
  const TMVTableRows& Rows = *Table.TableRows;
  const int32_t Cols = Rows.GetColCount();
  std::set<std::pair<int32_t, int32_t>> Covered;
  std::ostringstream Out;
  for (int32_t R = 0; R < Rows.Count(); ++R) {
    const TMVTableRow& Row = *Rows.GetRow(R);
    if (Row.SlotCount() != Cols)
      Out << "row " << R << " has " << Row.SlotCount() << " slots; ";
    if (Row.Rows != &Rows)
      Out << "row " << R << " belongs elsewhere; ";
    for (int32_t C = 0; C < Row.SlotCount(); ++C) {
      const TMVTableCellData* Cell = Row.GetCell(C);
      // An empty slot is no fault in itself; if no cell covers it, the count at the end tells.
      if (Cell == nullptr)
        continue;
      if (Cell->OwnerRow() != &Row || Cell->IsDetached())
        Out << "cell " << R << "," << C << " is not bound to its row; ";
      // Checked before the span is walked, since the loops below would index rows and slots beyond
      // the grid. In 4 rows, a cell in row 2 with a row span of 3 ends at 5 and is reported.
      if (Cell->RowSpan < 1 || Cell->ColSpan < 1 || R + Cell->RowSpan > Rows.Count() || C + Cell->ColSpan > Cols) {
        Out << "cell " << R << "," << C << " reaches out; ";
        continue;
      }
      for (int32_t CR = R; CR < R + Cell->RowSpan; ++CR)
        for (int32_t CC = C; CC < C + Cell->ColSpan; ++CC) {
          if ((CR != R || CC != C) && Rows.GetRow(CR)->GetCell(CC) != nullptr)
            Out << "slot " << CR << "," << CC << " under cell " << R << "," << C << " is full; ";
          if (!Covered.insert({CR, CC}).second)
            Out << "slot " << CR << "," << CC << " is covered twice; ";
        }
    }
  }
  // Widened before multiplying so that the comparison itself can't overflow.
  if (int64_t(Covered.size()) != int64_t(Rows.Count()) * Cols)
    Out << Covered.size() << " of " << Rows.Count() * Cols << " slots covered; ";
  return Out.str();
}

void SetCellText(TMVTableCellData& Cell, const std::string& Text) {
  // A new cell already holds an item, which would otherwise stay in front of the text.
  Cell.Clear();
  Cell.AddTextNoTag(Text, 0, 0);
}

TGridDocument::TGridDocument(TGridPlace Where) : Place(Where) {
  mvx::RegisterTableItemType();
  Doc.ClientWidth = 400;
  Doc.ClientHeight = 1000;
  // Takes item 0, which is why Build and Table expect the table at index 1.
  Doc.AddTextNoTag("before", 0, 0);
  // The hook captures this object, so the destructor has to remove it before the counter goes
  // away.
  mvx::SetBeepHook([this] { ++Beeps; });
}

TGridDocument::~TGridDocument() { mvx::SetBeepHook(nullptr); }

TMVTableItemInfo& TGridDocument::Build(int32_t Rows, int32_t Cols) {
  return Build(TGridLayout{"", Rows, Cols, {}});
}

TMVTableItemInfo& TGridDocument::Build(const TGridLayout& Layout) {
  // Removes what an earlier Build left behind but keeps the leading text.
  if (Doc.GetItemCount() > 1)
    Doc.DeleteItems(1, Doc.GetItemCount() - 1);
  auto Owned = std::make_unique<TMVTableItemInfo>(Layout.Rows, Layout.Cols, Place == gpInEditor ? &Doc : nullptr);
  Owned->ParaNo = 0;
  TMVTableItemInfo& Made = *Owned;
  if (Place == gpInEditor)
    Doc.AddItem("", std::move(Owned));
  else
    Loose = std::move(Owned);
  for (int32_t R = 0; R < Layout.Rows; ++R)
    for (int32_t C = 0; C < Layout.Cols; ++C) {
      TMVTableCellData& Slot = *Made.GetCell(R, C);
      // The text records the slot where the cell began, so it can be recognised after rows or
      // columns have moved.
      SetCellText(Slot, std::to_string(R) + "," + std::to_string(C));
      // Columns ask for 10, 20, 30 and so on; even rows ask for a height of 12 and odd rows for
      // none.
      Slot.SetBestWidth(10 * (C + 1));
      Slot.SetBestHeight(R % 2 == 0 ? 12 : 0);
    }
  // Merging comes last because the loop above needs a cell in every slot, and a merge empties the
  // covered ones.
  for (const TMergeRect& Merge : Layout.Merges)
    Made.TableRows->MergeCells(Merge.Row, Merge.Col, Merge.ColSpan, Merge.RowSpan, true, false);
  return Made;
}

void TGridDocument::Change(const std::function<void(TMVTableRows& Rows)>& Step) {
  Table().BeginTableChange();
  try {
    Step(Rows());
  } catch (...) {
    // The change must be closed even when the step throws, or the table would stay inside an open
    // change; the exception then goes on to the test.
    Table().EndTableChange();
    throw;
  }
  Table().EndTableChange();
}

void TGridDocument::Undo() { Doc.UndoHistory->Undo(Doc); }
void TGridDocument::Redo() { Doc.RedoHistory->Redo(Doc); }

TMVTableItemInfo& TGridDocument::Table() const {
  // A loose table takes precedence. Otherwise item 1 must be the table, and the cast throws if it
  // is another kind of item.
  return Loose ? *Loose : dynamic_cast<TMVTableItemInfo&>(*Doc.GetItem(1));
}

TMVTableCellData& TGridDocument::Cell(int32_t Row, int32_t Col) const {
  TMVTableCellData* Found = Table().GetCell(Row, Col);
  // A slot covered by a merged cell has no cell of its own; throwing names the slot instead of
  // dereferencing null.
  if (Found == nullptr)
    throw std::runtime_error("no cell in slot " + std::to_string(Row) + "," + std::to_string(Col));
  return *Found;
}

std::string TGridDocument::Text(int32_t Row, int32_t Col) const {
  const TMVTableCellData& Found = Cell(Row, Col);
  std::string Joined;
  // The separator keeps two items "a" and "b" apart from a single item "ab".
  for (int32_t I = 0; I < Found.GetItemCount(); ++I)
    Joined += (I > 0 ? "|" : "") + Found.GetItemTextA(I);
  return Joined;
}

}  // namespace mvx::gridtest
