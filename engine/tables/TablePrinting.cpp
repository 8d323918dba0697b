#include "engine/tables/TablePrinting.h"

#include "engine/tables/TableDrawing.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableLayout.h"
#include "engine/tables/TableStorage.h"
#include "engine/layout/ItemLayoutDrawing.h"
#include "engine/layout/PrintableData.h"
#include "engine/model/Notes.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>

// --- Page parts -----------------------------------------------------------------------------------------

void TMVTablePrintPart::SetRowBottom(int32_t Position, int32_t RowsSpanned, int32_t Height) {
  const size_t Needed = size_t(Position + RowsSpanned) + 1;
  while (PartRowTops.size() < Needed) {
    PartRowTops.push_back(PartRowTops.back());
    PartRowNumbers.push_back(PartRowNumbers.back() + 1);
  }
  int32_t& Bottom = PartRowTops[size_t(Position + RowsSpanned)];
  Bottom = std::max(Bottom, PartRowTops[size_t(Position)] + Height);
}

// --- The print draw item --------------------------------------------------------------------------------

TMVTablePrintInfo::TMVTablePrintInfo(TMVTableItemInfo& Table, const TMVDeviceResolution& ScaleRecord,
                                     TCustomMultiPagePtblMVData* Owner)
    : ScaleRecord(ScaleRecord), Table(Table), FOwner(Owner) {
  // Heading rows repeat only when no cell reaches from them into the body.
  if (Table.HeadingRowCount() > 0 && Table.GetRowCount() > 0 && Table.HeadingRowsAreWhole())
    UsedHeadingRows = std::min(Table.HeadingRowCount(), Table.GetRowCount());
}

int32_t TMVTablePrintInfo::BottomHeight() const {
  return Table.ScaleY(Table.BorderWidth() + Table.BorderVSpacing()) - Table.ScaleY(Table.CellVSpacing());
}

int32_t TMVTablePrintInfo::RowTop(int32_t Row) const {
  if (Row >= int32_t(PrintLayout.RowTopList.size()))
    return PrintLayout.TableHeight - BottomHeight();
  return PrintLayout.RowTopList[size_t(Row)] - Table.ScaleY(Table.CellBorderWidth());
}

int32_t TMVTablePrintInfo::FirstBodyTop() const { return RowTop(UsedHeadingRows); }

int32_t TMVTablePrintInfo::BlockEnd(int32_t Row) const {
  const TMVTableRows& Rows = *Table.TableRows;
  int32_t End = Row;
  for (int32_t R = Row; R <= End; ++R)
    for (int32_t C = 0; C < Rows.GetColCount(); ++C)
      if (const TMVTableCellData* Cell = Rows.CellOrNull(R, C))
        End = std::max(End, std::min(R + Cell->RowSpan, Rows.Count()) - 1);
  return End;
}

void TMVTablePrintInfo::TakeLineLayout() {
  if (PrintLayout.TableWidth != 0)
    return;
  const TMVTableItemFormattingInfo& Line = *Table.Layout;
  PrintLayout.ColumnWidthList = Line.ColumnWidthList;
  PrintLayout.RowHeightList = Line.RowHeightList;
  PrintLayout.ColumnLeftList = Line.ColumnLeftList;
  PrintLayout.RowTopList = Line.RowTopList;
  PrintLayout.TableWidth = Line.TableWidth;
  PrintLayout.TableHeight = Line.TableHeight;
}

bool TMVTablePrintInfo::InitSplit(const TMVDeviceResolution&) {
  TakeLineLayout();
  Parts.clear();
  const bool MayBreak = Table.PrintOptions().Contains(mvtoRowsSplit) || Table.HasPageBreakInRows(-1, -1);
  if (!MayBreak || Table.GetRowCount() <= UsedHeadingRows)
    return false;
  Parts.push_back(std::make_unique<TMVTablePrintPart>());  // the placeholder
  return true;
}

bool TMVTablePrintInfo::CanPlaceFirstPart(int32_t HeightLeft, const TMVDeviceResolution&, bool FootnotesReduceHeight,
                                          bool, bool FirstOnPage) {
  if (Parts.empty())
    return false;
  if (FirstOnPage)
    return true;
  const int32_t Last = BlockEnd(UsedHeadingRows);
  int32_t Needed = FirstBodyTop() + RowTop(Last + 1) - RowTop(UsedHeadingRows) + BottomHeight();
  if (FootnotesReduceHeight)
    Needed += NewFootnotesHeight(RowFootnotes(0, Last), nullptr);
  return Needed <= HeightLeft;
}

bool TMVTablePrintInfo::FormatNextPart(int32_t Available, const TMVDeviceResolution&, bool FootnotesReduceHeight,
                                       int32_t& PageHeight, std::unique_ptr<TMVFootnoteRefList>& Footnotes, bool) {
  if (Parts.empty())
    return false;
  // Step 1: the part starts after the rows of the previous one.
  const int32_t RowCount = Table.GetRowCount();
  const int32_t Start = Parts.size() == 1 ? UsedHeadingRows : Parts[Parts.size() - 2]->PartRowNumbers.back();
  if (Start >= RowCount) {
    Parts.pop_back();
    return false;
  }
  // Step 2: the first part carries the heading rows' footnotes.
  int32_t Room = Available - BottomHeight();
  if (Parts.size() == 1 && UsedHeadingRows > 0) {
    const int32_t Before = PageHeight;
    AddToList(RowFootnotes(0, UsedHeadingRows - 1), Footnotes, PageHeight, FootnotesReduceHeight);
    Room -= Before - PageHeight;
  }
  // Step 3: the new part in place of the placeholder.
  auto Part = std::make_unique<TMVTablePrintPart>();
  Part->PartRowTops = {FirstBodyTop()};
  Part->PartRowNumbers = {Start};
  Part->HeadingRowsHeight = FirstBodyTop() - RowTop(0);
  Part->SourceLayout = &PrintLayout;
  // Step 4: runs of rows that stay together are added while they fit; the first always goes,
  // however tall. A row that starts a page ends the part before it.
  int32_t Row = Start;
  while (Row < RowCount) {
    if (Row > Start && Table.TableRows->GetRow(Row)->PageBreakBefore)
      break;
    const int32_t Last = BlockEnd(Row);
    const std::vector<TMVFootnoteItemInfo*> Notes = RowFootnotes(Row, Last);
    const int32_t NotesHeight = FootnotesReduceHeight ? NewFootnotesHeight(Notes, Footnotes.get()) : 0;
    const int32_t Bottom = Part->PartRowTops.back() + RowTop(Last + 1) - RowTop(Row);
    if (Row > Start && Bottom > Room - NotesHeight)
      break;
    for (int32_t R = Row; R <= Last; ++R)
      Part->SetRowBottom(R - Start, 1, RowTop(R + 1) - RowTop(R));
    const int32_t Before = PageHeight;
    AddToList(Notes, Footnotes, PageHeight, FootnotesReduceHeight);
    Room -= Before - PageHeight;
    Row = Last + 1;
  }
  Part->Height = Part->PartRowTops.back() + BottomHeight();
  Parts.back() = std::move(Part);
  // Step 5: a placeholder follows while rows are left.
  if (Row >= RowCount)
    return false;
  Parts.push_back(std::make_unique<TMVTablePrintPart>());
  return true;
}

// --- Footnotes ------------------------------------------------------------------------------------------

std::vector<TMVFootnoteItemInfo*> TMVTablePrintInfo::RowFootnotes(int32_t First, int32_t Last) const {
  std::vector<TMVFootnoteItemInfo*> Notes;
  const TMVTableRows& Rows = *Table.TableRows;
  for (int32_t R = std::max(First, 0); R <= Last && R < Rows.Count(); ++R)
    for (int32_t C = 0; C < Rows.GetColCount(); ++C)
      if (const TMVTableCellData* Cell = Rows.CellOrNull(R, C))
        mvx::CollectCellFootnotes(*Cell, Notes);
  return Notes;
}

int32_t TMVTablePrintInfo::NewFootnotesHeight(const std::vector<TMVFootnoteItemInfo*>& Notes,
                                              const TMVFootnoteRefList* List) const {
  if (FOwner == nullptr)
    return 0;
  int32_t Height = 0;
  bool Listed = List != nullptr;
  for (TMVFootnoteItemInfo* Note : Notes) {
    TMVFootnotePtblMVData* Data = FOwner->FindFootnoteData(Note);
    if (Data == nullptr || (List != nullptr && List->IndexOfNote(Note) >= 0))
      continue;
    Height += Data->DocumentHeight;
    if (!Listed)
      Height += FOwner->GetNoteSeparatorHeight();
    Listed = true;
  }
  return Height;
}

void TMVTablePrintInfo::AddToList(const std::vector<TMVFootnoteItemInfo*>& Notes,
                                  std::unique_ptr<TMVFootnoteRefList>& List, int32_t& Height, bool ReduceHeight) {
  if (FOwner == nullptr || Notes.empty())
    return;  // most rows hold no footnote: the draw item is not looked for
  int32_t DrawNo = -1;
  for (int32_t D = 0; D < FOwner->DrawItems.Count() && DrawNo < 0; ++D)
    if (FOwner->DrawItems[D] == this)
      DrawNo = D;
  for (TMVFootnoteItemInfo* Note : Notes) {
    TMVFootnotePtblMVData* Data = FOwner->FindFootnoteData(Note);
    if (Data == nullptr || (List && List->IndexOfNote(Note) >= 0))
      continue;
    Data->ReferenceData = FOwner;
    Data->ReferenceDrawNo = DrawNo;
    if (ReduceHeight)
      Height -= Data->DocumentHeight;
    if (!List) {
      List = std::make_unique<TMVFootnoteRefList>();
      if (ReduceHeight)
        Height -= FOwner->GetNoteSeparatorHeight();
    }
    List->push_back(Data);
  }
}

void TMVTablePrintInfo::CollectFootnotes(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& Height,
                                         bool ReduceHeight) {
  AddToList(RowFootnotes(0, Table.GetRowCount() - 1), Footnotes, Height, ReduceHeight);
}

void TMVTablePrintInfo::SubtractFootnoteHeights(int32_t& Height, bool& SeparatorCounted) const {
  if (FOwner == nullptr)
    return;
  for (TMVFootnoteItemInfo* Note : RowFootnotes(0, Table.GetRowCount() - 1)) {
    const TMVFootnotePtblMVData* Data = FOwner->FindFootnoteData(Note);
    if (Data == nullptr)
      continue;
    Height -= Data->DocumentHeight;
    if (!SeparatorCounted)
      Height -= FOwner->GetNoteSeparatorHeight();
    SeparatorCounted = true;
  }
}

void TMVTablePrintInfo::ClearParts(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& PageHeight,
                                   bool FootnotesReduceHeight) {
  Parts.clear();
  if (FOwner == nullptr || !Footnotes)
    return;
  // The footnotes go with the table to the next page, and give back the room they took here.
  for (TMVFootnoteItemInfo* Note : RowFootnotes(0, Table.GetRowCount() - 1)) {
    const int32_t Index = Footnotes->IndexOfNote(Note);
    if (Index < 0)
      continue;
    if (FootnotesReduceHeight)
      PageHeight += (*Footnotes)[size_t(Index)]->DocumentHeight;
    Footnotes->erase(Footnotes->begin() + Index);
  }
  if (!Footnotes->empty())
    return;
  Footnotes.reset();
  if (FootnotesReduceHeight)
    PageHeight += FOwner->GetNoteSeparatorHeight();
}

// --- Drawing --------------------------------------------------------------------------------------------

void TMVTablePrintInfo::PaintBand(TCanvas& Canvas, int32_t X, int32_t Y, int32_t From, int32_t To,
                                  const TMVStyle* Style, TMVColorMode ColorMode) {
  if (To <= From)
    return;
  TRect Clip{X, Y, X + PrintLayout.TableWidth, Y + To - From};
  const TRect Canvases = Canvas.ClipRect();
  Clip = TRect{std::max(Clip.Left, Canvases.Left), std::max(Clip.Top, Canvases.Top),
               std::min(Clip.Right, Canvases.Right), std::min(Clip.Bottom, Canvases.Bottom)};
  if (Clip.Left >= Clip.Right || Clip.Top >= Clip.Bottom)
    return;
  const int32_t Saved = Canvas.SaveDC();
  Canvas.IntersectClipRect(Clip.Left, Clip.Top, Clip.Right, Clip.Bottom);
  PaintTable(Table, PrintLayout, Canvas, X, Y - From, Clip, Style, mvtpfPrinting, ColorMode);
  Canvas.RestoreDC(Saved);
}

void TMVTablePrintInfo::DrawPart(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Index, const TMVStyle* Style,
                                 TMVColorMode ColorMode) {
  TakeLineLayout();
  if (Index < 0 || size_t(Index) >= Parts.size() || Parts[size_t(Index)]->PartRowNumbers.empty()) {
    PaintBand(Canvas, X, Y, 0, PrintLayout.TableHeight, Style, ColorMode);
    return;
  }
  const TMVTablePrintPart& Part = *Parts[size_t(Index)];
  const int32_t Head = FirstBodyTop();
  const int32_t First = RowTop(Part.GetPageBreakOffset());
  const int32_t Last = RowTop(Part.PartRowNumbers.back());
  PaintBand(Canvas, X, Y, 0, Head, Style, ColorMode);
  PaintBand(Canvas, X, Y + Head, First, Last, Style, ColorMode);
  PaintBand(Canvas, X, Y + Head + Last - First, RowTop(Table.GetRowCount()), PrintLayout.TableHeight, Style, ColorMode);
}

bool TMVTablePrintInfo::DrawPartOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Part,
                                          TMVColorMode ColorMode, const TMVDeviceResolution&, const TMVStyle* Style) {
  DrawPart(Canvas, X, Y, Part, Style, ColorMode);
  return true;
}

// --- The table item's print drawing -----------------------------------------------------------------------

void TMVTableItemInfo::DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t, TMVColorMode ColorMode,
                                     const TMVDeviceResolution&, const TMVStyle* Style) {
  // The printing layout has just laid the table out for its line on the printer's canvas.
  PaintTable(*this, *Layout, Canvas, X, Y, Canvas.ClipRect(), Style, mvtpfPrinting, ColorMode);
}

namespace mvx {

void RegisterTablePrinting() {
  SetPrintDrawItemFactory(mvsTable, [](const TCustomMVItemInfo& Item, int32_t ItemNo,
                                       const TMVDeviceResolution& Resolution) -> std::unique_ptr<TMVDrawLineInfo> {
    auto* Table = dynamic_cast<TMVTableItemInfo*>(const_cast<TCustomMVItemInfo*>(&Item));
    if (Table == nullptr)
      return nullptr;
    auto DrawItem = std::make_unique<TMVTablePrintInfo>(*Table, Resolution, nullptr);
    DrawItem->ItemNo = ItemNo;
    return DrawItem;
  });
}

void CollectCellFootnotes(const TCustomMVData& Document, std::vector<TMVFootnoteItemInfo*>& Notes) {
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    TCustomMVItemInfo* Item = Document.GetItem(I);
    if (auto* Note = dynamic_cast<TMVFootnoteItemInfo*>(Item)) {
      Notes.push_back(Note);
      continue;
    }
    if (const auto* Nested = dynamic_cast<const TMVTableItemInfo*>(Item))
      Nested->TableRows->ForEachCell(
          [&](int32_t, int32_t, const TMVTableCellData& Cell) { CollectCellFootnotes(Cell, Notes); });
  }
}

}  // namespace mvx
