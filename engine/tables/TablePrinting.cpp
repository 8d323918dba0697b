/*
 * Splits a table over printed pages and draws the resulting parts. InitSplit prepares a
 * placeholder part, FormatNextPart replaces it with rows and appends another while rows remain,
 * and DrawPart later paints a part by its index. Rows that fit are painted from the stored table
 * layout, while rows cut by a page end are drawn from printable copies of their cells. Those
 * copies remember how many page steps they have taken, so parts must be formed in order and taken
 * back from the last one. Footnotes found in the rows go on the page's list and reduce its height
 * when the caller asks for that.
 */
#include "engine/tables/TablePrinting.h"

#include "engine/tables/TableCellPrinting.h"
#include "engine/tables/TableDrawing.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableLayout.h"
#include "engine/tables/TableStorage.h"
#include "engine/layout/ItemLayoutDrawing.h"
#include "engine/layout/PageDrawing.h"
#include "engine/layout/PrintableData.h"
#include "engine/model/FormatServices.h"
#include "engine/model/Notes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceResolution.h"
#include "platform/pictures/Bitmap.h"

#include <algorithm>

namespace {
// The height of a page step that takes everything.
constexpr int32_t UnlimitedHeight = 1 << 28;

// A background colour as the colour mode fills it (nothing in the black-and-white modes).
void FillBackground(TCanvas& Canvas, const TRect& Box, TColor Color, TMVColorMode ColorMode) {
  if (Color == clNone || Box.IsEmpty() || ColorMode == mvcmBlackAndWhite || ColorMode == mvcmBlackOnWhite)
    return;
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(TColor(ColorToRGB(ApplyColorModeToTextColor(Color, ColorMode))));
  Canvas.FillRect(Box);
  Canvas.Brush().SetStyle(bsClear);
}

// A background picture, else a colour, into Area of Canvas, the picture placed over Place.
void PaintBackground(TCanvas& Canvas, const TRect& Area, const TMVBackground* Picture, const TRect& Place,
                     TColor Color, TMVColorMode ColorMode) {
  // With a picture, Color is handed to its Draw as it is; ColorMode is applied only on the plain
  // colour path.
  if (Picture != nullptr)
    Picture->Draw(Canvas, Area, 0, 0, Place.Left, Place.Top, Place.Width(), Place.Height(), Color, true, true);
  else
    FillBackground(Canvas, Area, Color, ColorMode);
}
}  // namespace

// --- Page parts -----------------------------------------------------------------------------------------

void TMVTablePrintPart::SetRowBottom(int32_t Position, int32_t RowsSpanned, int32_t Height) {
  // PartRowTops holds one entry more than the rows placed, the last being the bottom of the last
  // row. Missing entries are added with the last top and the next row number, so both lists must
  // be seeded first. A bottom is only ever raised: with tops {100}, position 0, one row and height
  // 40, an entry of 100 is appended and then becomes 140.
  const size_t Needed = size_t(Position + RowsSpanned) + 1;
  while (PartRowTops.size() < Needed) {
    PartRowTops.push_back(PartRowTops.back());
    PartRowNumbers.push_back(PartRowNumbers.back() + 1);
  }
  int32_t& Bottom = PartRowTops[size_t(Position + RowsSpanned)];
  Bottom = std::max(Bottom, PartRowTops[size_t(Position)] + Height);
}

// Only cells covering the part's first row can have come over from the page before. A page above 1
// means the cell really was split there, so the break is recorded in the cell's own document; page
// 0 (already ended) and page 1 (begins here) give no break.
void TMVTablePrintPart::AddCellPageBreaks(TMVTablePrintInfo& DrawItem) const {
  if (!HasContinuedCells())
    return;
  std::vector<TMVTablePrintInfo::TCutCell> Cells;
  if (!DrawItem.CutCells(PartRowNumbers.front(), PartRowNumbers.front(), ContinuedFrom, Cells))
    return;
  for (const TMVTablePrintInfo::TCutCell& C : Cells)
    if (C.Page > 1 && C.Page <= C.Copy->Pages.Count())
      C.Cell->AddSoftPageBreak(*C.Copy, C.Page);
}

// The results are chosen so that plain comparisons work when nothing is cut: ContinuedEnd is -1
// and CutStart equals the position count. With 5 positions, ContinuedThrough 1 and CutFrom 4,
// positions 0 and 1 are continued, 2 and 3 are whole, and 4 is cut.
void TMVTablePrintPart::CutPositions(int32_t& ContinuedEnd, int32_t& CutStart) const {
  const int32_t Positions = RowPositionCount();
  ContinuedEnd = ContinuedFrom.empty() || Positions == 0 ? -1 : std::clamp(ContinuedThrough, 0, Positions - 1);
  CutStart = LastRowCut && Positions > 0 ? std::clamp(CutFrom, 0, Positions - 1) : Positions;
}

// ContinuesTo holds the page a column's cell shows next, so 1 means that no page of it has been
// shown yet. Such a cell must begin below the block's first row, whose cells are stepped at once,
// and must reach the part's last row, where the cut lies.
bool TMVTablePrintPart::BeginsOnNextPage(int32_t First, int32_t Row, int32_t Col, int32_t EndRow) const {
  const int32_t Positions = RowPositionCount();
  return Positions > 0 && Row > First && EndRow >= PartRowNumbers[size_t(Positions - 1)] && Col >= 0 &&
         size_t(Col) < ContinuesTo.size() && ContinuesTo[size_t(Col)] == 1;
}

// Returns -1 for a row shown as laid out, 0 for a cell that shows nothing here, and otherwise the
// page of the cell's copy. The continued range is tested before the cut one, because a row that
// fills the whole page belongs to both. A cell that began at or above the continued block's first
// row takes its page from ContinuedFrom; one beginning lower shows page 1, or 0 if it was put off.
int32_t TMVTablePrintPart::CellPageShown(int32_t Position, int32_t Row, int32_t Col, int32_t EndRow) const {
  int32_t ContinuedEnd = -1, CutStart = 0;
  CutPositions(ContinuedEnd, CutStart);
  if (Position < 0 || Position >= RowPositionCount() || (Position > ContinuedEnd && Position < CutStart))
    return -1;
  const bool Continued = Position <= ContinuedEnd;
  const int32_t First = PartRowNumbers[Continued ? 0 : size_t(CutStart)];
  if (Continued && Row <= First)
    return Col >= 0 && size_t(Col) < ContinuedFrom.size() ? ContinuedFrom[size_t(Col)] : 0;
  return BeginsOnNextPage(First, Row, Col, EndRow) ? 0 : 1;
}

// Only looks up a copy and does not create one, so null is a normal answer for cells that were
// never paginated.
TCellPtblMVData* TMVTablePrintPart::CellCopy(int32_t Row, int32_t Col) const {
  return DrawItem != nullptr ? DrawItem->PrintCellIfMade(Row, Col) : nullptr;
}

// --- The print draw item --------------------------------------------------------------------------------

TMVTablePrintInfo::TMVTablePrintInfo(TMVTableItemInfo& Table, const TMVDeviceResolution& ScaleRecord,
                                     TCustomMultiPagePtblMVData* Owner)
    : ScaleRecord(ScaleRecord), Table(Table), FOwner(Owner) {
  // Heading rows repeat only when no cell reaches from them into the body.
  if (Table.HeadingRowCount() > 0 && Table.GetRowCount() > 0 && Table.HeadingRowsAreWhole())
    UsedHeadingRows = std::min(Table.HeadingRowCount(), Table.GetRowCount());
}

TMVTablePrintInfo::~TMVTablePrintInfo() = default;

// The space under the last row. Cell spacing is taken off because RowTop counts it into the height
// of the last row. At a scale of 1, border 2, border spacing 3 and cell spacing 1 give 4.
int32_t TMVTablePrintInfo::BottomHeight() const {
  return Table.ScaleY(Table.BorderWidth() + Table.BorderVSpacing()) - Table.ScaleY(Table.CellVSpacing());
}

// A row's top includes the cell border above its boxes. Any index past the last row gives the end
// of the rows, so RowTop(R + 1) - RowTop(R) is the height of the last row too.
int32_t TMVTablePrintInfo::RowTop(int32_t Row) const {
  if (Row >= int32_t(PrintLayout.RowTopList.size()))
    return PrintLayout.TableHeight - BottomHeight();
  return PrintLayout.RowTopList[size_t(Row)] - Table.ScaleY(Table.CellBorderWidth());
}

// This is the height that comes before the body on each part: the table's top edge plus the
// repeated heading rows. Without heading rows it is just the top of row 0.
int32_t TMVTablePrintInfo::FirstBodyTop() const { return RowTop(UsedHeadingRows); }

// Finds the last row that must stay with Row because merged cells tie them together. Covering also
// counts cells that began above Row and still reach over it, which matters when a row continues
// from the page before.
int32_t TMVTablePrintInfo::BlockEnd(int32_t Row, bool Covering) const {
  const TMVTableRows& Rows = *Table.TableRows;
  int32_t End = Row;
  if (Covering)
    for (const TCutCell& C : CellsOfRows(Row, Row, true))
      End = std::max(End, std::min(C.Row + std::max(C.Cell->RowSpan, 1), Rows.Count()) - 1);
  // End grows while the loop runs, so spans chain. If row 2 has a cell spanning 2 rows, End
  // becomes 3; if row 3 then has one spanning 3 rows, End becomes 5, and rows 4 and 5 are scanned
  // as well.
  for (int32_t R = Row; R <= End; ++R)
    for (int32_t C = 0; C < Rows.GetColCount(); ++C)
      if (const TMVTableCellData* Cell = Rows.CellOrNull(R, C))
        End = std::max(End, std::min(R + Cell->RowSpan, Rows.Count()) - 1);
  return End;
}

// Takes a copy of the table's layout once; a nonzero TableWidth marks it as taken. Later changes
// to the table's own layout therefore do not reach this draw item, and parts and drawing keep
// using the same positions.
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

// Prepares a fresh split: old parts go and the cell copies forget their page steps, which would
// otherwise carry on from the previous formatting. On false Parts stays empty, and that is what
// makes CanPlaceFirstPart and FormatNextPart refuse.
bool TMVTablePrintInfo::InitSplit(const TMVDeviceResolution&) {
  TTableResolutionScope Scope(Table, &ScaleRecord);
  TakeLineLayout();
  Parts.clear();
  ResetPrintCells();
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
  TTableResolutionScope Scope(Table, &ScaleRecord);
  // At the top of a page the table is accepted without measuring, since AddRows places the first
  // block there even when it is too high.
  if (FirstOnPage)
    return true;
  const int32_t First = UsedHeadingRows;
  const int32_t Last = BlockEnd(First);
  const int32_t HeadingNotes = FootnotesReduceHeight ? NewFootnotesHeight(RowFootnotes(0, First - 1), nullptr) : 0;
  // The headings, the first block of tied rows and the bottom edge must fit together. With a body
  // top of 50, a block from 50 to 130 and a bottom of 5, that is 50 + 80 + 5 = 135, and a
  // HeightLeft of exactly 135 is enough.
  int32_t Needed = FirstBodyTop() + RowTop(Last + 1) - RowTop(First) + BottomHeight();
  if (FootnotesReduceHeight)
    Needed += NewFootnotesHeight(RowFootnotes(0, Last), nullptr);
  if (Needed <= HeightLeft)
    return true;
  // A row of its own may begin here when its cells' leading lines fit below its top.
  std::vector<TCutCell> Cells;
  // An empty page list means that the cells begin here, at page 1. CutCells fails when a printable
  // copy cannot be made, and then the row cannot be cut.
  if (!CutCells(First, First, {}, Cells))
    return false;
  // Only the heading rows' footnotes are deducted here; CellsMayBegin is told whether to count
  // those of the cells. With HeightLeft 300, bottom 5, body top 50, heading notes 20 and overhead
  // 9, the content gets 216.
  const int32_t Room = HeightLeft - BottomHeight() - FirstBodyTop() - HeadingNotes - RowOverhead();
  return CellsMayBegin(Cells, Room, FootnotesReduceHeight);
}

// Fills the placeholder at the end of Parts with the rows for this page. True means that rows are
// left and a new placeholder waits for the next call; false means that the table is finished or
// was never split. PageHeight and Footnotes are updated in place as notes are placed.
bool TMVTablePrintInfo::FormatNextPart(int32_t Available, const TMVDeviceResolution&, bool FootnotesReduceHeight,
                                       int32_t& PageHeight, std::unique_ptr<TMVFootnoteRefList>& Footnotes,
                                       bool) {
  if (Parts.empty())
    return false;
  TTableResolutionScope Scope(Table, &ScaleRecord);
  // Step 1: the part starts where the previous one left off: after its rows, or in its last
  // row when that goes on.
  const int32_t RowCount = Table.GetRowCount();
  const TMVTablePrintPart* Previous = Parts.size() >= 2 ? Parts[Parts.size() - 2].get() : nullptr;
  // The last row number of a part names the row to go on with: the row after it when it ended, or
  // the same row again when it was left unfinished.
  const int32_t Start = Previous != nullptr ? Previous->PartRowNumbers.back() : UsedHeadingRows;
  if (Start >= RowCount) {
    Parts.pop_back();
    return false;
  }
  // Step 2: the first part carries the heading rows' footnotes.
  int32_t Room = Available - BottomHeight();
  if (Parts.size() == 1 && UsedHeadingRows > 0) {
    const int32_t Before = PageHeight;
    AddToList(RowFootnotes(0, UsedHeadingRows - 1), Footnotes, PageHeight, FootnotesReduceHeight);
    // AddToList lowers PageHeight by what the notes take, which is nothing when footnotes do not
    // reduce it. Room has to shrink by the same amount, or rows would run into the notes.
    Room -= Before - PageHeight;
  }
  // Step 3: the new part in place of the placeholder.
  auto Part = std::make_unique<TMVTablePrintPart>();
  // Both lists start with one entry, which SetRowBottom and the cutting code extend. SourceLayout
  // and DrawItem are borrowed from this object, so a part must not be used after it.
  Part->PartRowTops = {FirstBodyTop()};
  Part->PartRowNumbers = {Start};
  Part->HeadingRowsHeight = FirstBodyTop() - RowTop(0);
  Part->SourceLayout = &PrintLayout;
  Part->DrawItem = this;
  if (Previous != nullptr && !Previous->LastRowComplete)
    Part->ContinuedFrom = Previous->ContinuesTo;
  // Run refers to the part object itself, not to the unique_ptr, so it must not be used once the
  // part is moved into Parts and released there. Its Room is lowered along the way together with
  // PageHeight.
  TPartRun Run{*Part, Room, FootnotesReduceHeight, PageHeight, Footnotes};
  // Step 4: the cells that go on from the page before continue first; then the rows.
  const int32_t Next = Part->ContinuedFrom.empty() ? Start : ContinueRow(Run, Start);
  // A negative Next says that the continued rows filled this page and still go on, so no further
  // rows may be added.
  if (Next >= 0)
    AddRows(Run, Start, Next);
  // Step 5: a complete part keeps no continuation; the last part removes the placeholder.
  if (Part->LastRowComplete)
    Part->ContinuesTo.clear();
  Part->Height = Part->PartRowTops.back() + BottomHeight();
  const int32_t Following = Part->PartRowNumbers.back();
  Parts.back() = std::move(Part);
  // No placeholder is left behind after the last rows, so Parts then holds finished parts only.
  if (Following >= RowCount)
    return false;
  Parts.push_back(std::make_unique<TMVTablePrintPart>());
  return true;
}

// Adds blocks of tied rows until one does not fit or asks for a new page. A block is placed whole,
// cut at the page end, or left for the next part; a cut always ends the part.
void TMVTablePrintInfo::AddRows(TPartRun& Run, int32_t Start, int32_t Row) {
  TMVTablePrintPart& Part = Run.Part;
  const int32_t RowCount = Table.GetRowCount();
  while (Row < RowCount) {
    // A page break is obeyed only when the part already has rows. Obeying it on the first row
    // would produce an empty part that starts at the same row again.
    if (Row > Start && Table.TableRows->GetRow(Row)->PageBreakBefore)
      return;
    const int32_t Last = BlockEnd(Row);
    const std::vector<TMVFootnoteItemInfo*> Notes = RowFootnotes(Row, Last);
    const int32_t NotesHeight = Run.FootnotesReduceHeight ? NewFootnotesHeight(Notes, Run.Footnotes.get()) : 0;
    // Heights come from the table layout, but are added to where this part has got to. If the part
    // has reached 200 and the block lies from 640 to 700 in the layout, its bottom is 260.
    const int32_t Bottom = Part.PartRowTops.back() + RowTop(Last + 1) - RowTop(Row);
    if (Bottom > Run.Room - NotesHeight) {
      // The rows may be cut at the page end, which ends the part; when they may not, they go
      // whole when nothing else is on the part.
      if (CutRow(Run, Row, Last, Row == Start))
        return;
      // When the block is the part's first and cannot be cut, control falls through and it is
      // placed whole although it is too high. This guarantees that each part moves on by at least
      // one block.
      if (Row > Start)
        return;
    }
    // Positions are counted from Start, one per table row, which also holds after ContinueRow has
    // placed the first rows.
    for (int32_t R = Row; R <= Last; ++R)
      Part.SetRowBottom(R - Start, 1, RowTop(R + 1) - RowTop(R));
    const int32_t Before = Run.PageHeight;
    AddToList(Notes, Run.Footnotes, Run.PageHeight, Run.FootnotesReduceHeight);
    Run.Room -= Before - Run.PageHeight;
    Row = Last + 1;
  }
}

// --- Rows cut by the page end -----------------------------------------------------------------------

int32_t TMVTablePrintInfo::RowOverhead() const {
  // The height a row needs besides cell content: padding and border above and below, and one cell
  // spacing. At a scale of 1, padding 2, border 1 and spacing 3 give 2 * 3 + 3 = 9.
  return Table.ScaleY(2 * (Table.CellVPadding() + Table.CellBorderWidth()) + Table.CellVSpacing());
}

// Returns the one printable copy of a cell, made at the first request. Keeping the same object
// matters, because its page steps link one part to the next. Null means that no cell begins in the
// slot, or that the owner leads to no main data with a format canvas.
TCellPtblMVData* TMVTablePrintInfo::PrintCell(int32_t Row, int32_t Col) {
  const TMVTableRows& Rows = *Table.TableRows;
  TMVTableCellData* Cell = Rows.CellOrNull(Row, Col);
  TCustomMainPtblMVData* Main = dynamic_cast<TCustomMainPtblMVData*>(FOwner);
  if (Main == nullptr)
    if (auto* Rect = dynamic_cast<TRectPtblMVData*>(FOwner))
      Main = &Rect->Owner();
  if (Cell == nullptr || Main == nullptr || Main->GetFormatCanvas() == nullptr)
    return nullptr;
  const size_t Slot = size_t(Row) * size_t(Rows.GetColCount()) + size_t(Col);
  // The slots are stored row by row for the full grid. In a table of 3 rows and 4 columns, cell
  // (2, 1) has slot 9 of 12.
  if (FPrintCells.size() <= Slot)
    FPrintCells.resize(size_t(Rows.Count()) * size_t(Rows.GetColCount()));
  if (!FPrintCells[Slot])
    FPrintCells[Slot] = std::make_unique<TCellPtblMVData>(*Main, *Cell, Table);
  return FPrintCells[Slot].get();
}

TCellPtblMVData* TMVTablePrintInfo::PrintCellIfMade(int32_t Row, int32_t Col) const {
  const size_t Slot = size_t(Row) * size_t(Table.TableRows->GetColCount()) + size_t(Col);
  return Slot < FPrintCells.size() ? FPrintCells[Slot].get() : nullptr;
}

// The copies themselves are kept; only their page steps are dropped, so the next split starts each
// one at its first page.
void TMVTablePrintInfo::ResetPrintCells() {
  for (const std::unique_ptr<TCellPtblMVData>& Copy : FPrintCells)
    if (Copy)
      Copy->ResetPagination();
}

std::vector<TMVTablePrintInfo::TCutCell> TMVTablePrintInfo::CellsOfRows(int32_t First, int32_t Last,
                                                                        bool Continued) const {
  const TMVTableRows& Rows = *Table.TableRows;
  const int32_t ColCount = Rows.GetColCount();
  const auto Make = [&](TMVTableCellData* Cell, int32_t Row, int32_t Col) {
    const int32_t LastCol = std::min(Col + std::max(Cell->ColSpan, 1), ColCount) - 1;
    // StartRow and EndRow are the cell's rows cut to the range asked for, while Row stays where it
    // begins in the table. For a cell at row 2 spanning 4 rows and the range 3 to 4, Row is 2,
    // StartRow 3 and EndRow 4.
    const int32_t EndRow = std::min(Row + std::max(Cell->RowSpan, 1) - 1, Last);
    return TCutCell{Cell, Row, Col, LastCol, std::max(Row, First), EndRow};
  };
  std::vector<TCutCell> Cells;
  // Each column's covering cell: the nearest one above and to the left reaching over the slot.
  for (int32_t Col = 0; Continued && Col < ColCount;) {
    const size_t Before = Cells.size();
    // The search goes upwards from First, and in each row leftwards from Col, until a cell reaches
    // over the slot. The inner break leaves only the column loop; the row loop ends because Cells
    // has grown.
    for (int32_t Row = First; Row >= 0 && Cells.size() == Before; --Row)
      for (int32_t C = Col; C >= 0; --C) {
        TMVTableCellData* Cell = Rows.CellOrNull(Row, C);
        if (Cell != nullptr && Row + std::max(Cell->RowSpan, 1) > First && C + std::max(Cell->ColSpan, 1) > Col) {
          Cells.push_back(Make(Cell, Row, C));
          break;
        }
      }
    // Skipping to the column after the found cell keeps a cell merged across columns from being
    // added again for its other columns.
    Col = Cells.size() == Before ? Col + 1 : Cells.back().LastCol + 1;
  }
  // With Continued the first row has been handled above, including cells that begin in it, so it
  // must not be listed twice.
  for (int32_t Row = Continued ? First + 1 : First; Row <= Last; ++Row)
    for (int32_t Col = 0; Col < ColCount; ++Col)
      if (TMVTableCellData* Cell = Rows.CellOrNull(Row, Col))
        Cells.push_back(Make(Cell, Row, Col));
  return Cells;
}

// Lists the cells of the rows with their copies and the page each shows. Empty Pages has two
// effects: the cells start at page 1, and cells from rows above First are not looked for. On false
// the list may be only partly filled in and must not be used.
bool TMVTablePrintInfo::CutCells(int32_t First, int32_t Last, const std::vector<int32_t>& Pages,
                                 std::vector<TCutCell>& Cells) {
  Cells = CellsOfRows(First, Last, !Pages.empty());
  for (TCutCell& C : Cells) {
    C.Copy = PrintCell(C.Row, C.FirstCol);
    if (C.Copy == nullptr)
      return false;
    C.Page = PageOf(C, First, Pages);
  }
  return !Cells.empty();
}

// Cells beginning below the first row are always at page 1; the others look up their first column.
// With Pages {3, 3, 0}, a cell over columns 0 and 1 shows page 3, and the one in column 2 has
// ended. A column beyond the list counts as ended.
int32_t TMVTablePrintInfo::PageOf(const TCutCell& C, int32_t First, const std::vector<int32_t>& Pages) {
  if (Pages.empty() || C.StartRow > First)
    return 1;
  return size_t(C.FirstCol) < Pages.size() ? Pages[size_t(C.FirstCol)] : 0;
}

// One cell that cannot start is enough to refuse the row. A cell is refused when its best height
// exceeds Room, or when the leading block of its content does not fit.
bool TMVTablePrintInfo::CellsMayBegin(const std::vector<TCutCell>& Cells, int32_t Room, bool CountFootnotes) {
  if (Room <= 0)
    return false;
  for (const TCutCell& C : Cells) {
    int32_t Height = Room;
    if (Table.ScaleY(C.Copy->Cell().BestHeight()) > Room ||
        !C.Copy->FirstBlockFits(Height, false, CountFootnotes, false))
      return false;
  }
  return true;
}

// Tries to place the rows from First to Last up to the page end. True ends the part; on false the
// part's row lists are as before, and the caller chooses between moving the rows on and placing
// them whole. Forced skips the test of the leading lines, for rows that have nothing above them on
// the part.
bool TMVTablePrintInfo::CutRow(TPartRun& Run, int32_t First, int32_t Last, bool Forced) {
  std::vector<TCutCell> Cells;
  if (!CutCells(First, Last, {}, Cells))
    return false;
  const size_t Base = Run.Part.PartRowTops.size() - 1;
  const int32_t Room = Run.Room - Run.Part.PartRowTops.back() - RowOverhead();
  // The rows begin here only when the leading lines of each cell of the first fit (with their
  // footnotes when they count).
  std::vector<TCutCell> Leading;
  // Only the cells of the first row decide whether the block may begin. Cells starting lower can
  // be put off to the next page.
  std::copy_if(Cells.begin(), Cells.end(), std::back_inserter(Leading),
               [First](const TCutCell& C) { return C.StartRow == First; });
  if (!Forced && !CellsMayBegin(Leading, Room, Run.FootnotesReduceHeight))
    return false;
  for (TCutCell& C : Cells)
    C.Copy->ResetPagination();
  // The refusal comes after pages were already stepped, so the copies are reset; otherwise the
  // next part would find the cells partly consumed.
  if (PaginateCutCells(Run, First, Last, Cells, Forced) == TCutEnd::DoesNotFit) {
    for (TCutCell& C : Cells)
      C.Copy->ResetPagination();
    return false;
  }
  // The mark is set even if the cells all ended on this page: their rows were measured from the
  // copies, so drawing must use the copies as well and not the table layout.
  Run.Part.LastRowCut = true;
  Run.Part.CutFrom = int32_t(Base);
  return true;
}

// Places the rows left open by the part before, together with rows tied to them by merged cells.
// Returns the next row to add, or -1 when the page is full and the rows still go on.
int32_t TMVTablePrintInfo::ContinueRow(TPartRun& Run, int32_t Row) {
  TMVTablePrintPart& Part = Run.Part;
  const int32_t Last = BlockEnd(Row, true);
  std::vector<TCutCell> Cells;
  if (!CutCells(Row, Last, Part.ContinuedFrom, Cells)) {
    // The copies are gone (never made): the rows show as they are laid out.
    Part.ContinuedFrom.clear();
    for (int32_t R = Row; R <= Last; ++R)
      Part.SetRowBottom(R - Row, 1, RowTop(R + 1) - RowTop(R));
    return Last + 1;
  }
  // The cells beginning below the first row begin on this page.
  for (TCutCell& C : Cells)
    if (C.StartRow > Row)
      C.Copy->ResetPagination();
  const TCutEnd End = PaginateCutCells(Run, Row, Last, Cells, true);
  // The rows placed so far are the continued ones. If they go on again, CutFrom 0 marks the same
  // positions as cut too, and drawing and saving resolve this by testing the continued range
  // first.
  Part.ContinuedThrough = Part.RowPositionCount() - 1;
  if (End == TCutEnd::GoesOn) {
    Part.LastRowCut = true;
    Part.CutFrom = 0;
    return -1;
  }
  // Pagination reports an end only after reaching Last: stopping at an earlier row always means
  // that a cell goes on.
  return Last + 1;
}

// The content height a cell claims on this page. An ended cell claims nothing, and one that goes
// on claims all of Room. Otherwise it is the step's height, raised on page 1 to the best height.
// With Room 300 and best height 120, content of 80 gives 120 and content of 200 gives 200, unless
// the cell is kept to its best height.
int32_t TMVTablePrintInfo::CutCellHeight(const TCutCell& C, int32_t Room) const {
  if (C.Page == 0)
    return 0;
  if (!C.Copy->Finished())
    return Room;
  // A cell that begins here is at least as high as its best height.
  const int32_t Best = C.Page == 1 ? std::min(Table.ScaleY(C.Copy->Cell().BestHeight()), Room) : 0;
  return KeptToBestHeight(C) ? Best : std::max(C.Copy->StepHeight(), Best);
}

// The option has no effect on a cell without a positive best height, which still grows with its
// content.
bool TMVTablePrintInfo::KeptToBestHeight(const TCutCell& C) const {
  return C.Cell->BestHeight() > 0 && Table.Options().Contains(mvtoIgnoreContentHeight);
}

// The test concerns only cells about to show their first page. A cell that has already started
// passes at once, since holding it back would leave a gap in its content.
bool TMVTablePrintInfo::MayBeginIn(const TCutCell& C, int32_t Room) const {
  int32_t Height = Room;
  return C.Page != 1 || C.Copy->StepCount() > 0 ||
         (Room > 0 && Table.ScaleY(C.Copy->Cell().BestHeight()) <= Room &&
          C.Copy->FirstBlockFits(Height, false, false, false));
}

// Advances the cells by one page, row by row. The order matters: the room of a cell depends on its
// row's top, and that top is known only after the cells ending in the row above have been stepped.
// Returns the footnotes met in these steps.
std::vector<TMVFootnoteItemInfo*> TMVTablePrintInfo::StepCutCells(TMVTablePrintPart& Part, size_t Base,
                                                                  int32_t First, int32_t Last,
                                                                  std::vector<TCutCell>& Cells, int32_t Room,
                                                                  bool CountFootnotes) {
  const int32_t Overhead = RowOverhead();
  // Drops the positions of an earlier attempt, so the function can run twice on the same rows.
  Part.PartRowTops.resize(Base + 1);
  Part.PartRowNumbers.resize(Base + 1);
  const auto TopOf = [&](int32_t Row) { return Part.PartRowTops[Base + size_t(Row - First)]; };
  std::vector<TMVFootnoteItemInfo*> Notes;
  for (int32_t Row = First; Row <= Last; ++Row) {
    for (TCutCell& C : Cells) {
      if (C.StartRow != Row)
        continue;
      const int32_t CellRoom = Room - TopOf(Row) - Overhead;
      // A cell kept to its best height takes all of its content on its one page.
      const int32_t Height = KeptToBestHeight(C) ? UnlimitedHeight : std::max(CellRoom, 1);
      // Cells of the first row are stepped even when there is hardly any room, so that the page
      // always takes something; lower cells must fit their first block. Stepped remembers which
      // copies moved, because only those may be stepped back.
      C.Stepped = C.Page != 0 && (Row == First || MayBeginIn(C, CellRoom)) && C.Copy->NextPage(Height, CountFootnotes);
      if (!C.Stepped)
        continue;
      if (const TMVFootnoteRefList* Found = C.Copy->StepFootnotes())
        for (const TMVFootnotePtblMVData* Data : *Found)
          Notes.push_back(&Data->Note());
    }
    // The last row's bottom is left to PaginateCutCells, which first has to decide where the rows
    // are cut.
    if (Row == Last)
      break;
    // A row above the last ends below the cells ending in it.
    int32_t Bottom = TopOf(Row) + Overhead;
    // With the row top at 100, overhead 10 and cells of 60 and 90 ending here, the next row starts
    // at 200. An unfinished cell claims all its room, which puts the next top at Room, so cells
    // below it find no space and do not begin.
    for (const TCutCell& C : Cells)
      if (C.EndRow == Row)
        Bottom = std::max(Bottom, TopOf(C.StartRow) + CutCellHeight(C, Room - TopOf(C.StartRow) - Overhead) + Overhead);
    Part.PartRowTops.push_back(Bottom);
    Part.PartRowNumbers.push_back(Row + 1);
  }
  return Notes;
}

// Steps the cells, makes room for their footnotes, finds the row where the page ends and records
// what the next part has to continue. Ended means that all rows are done; GoesOn means that the
// next part resumes in the cut row.
TMVTablePrintInfo::TCutEnd TMVTablePrintInfo::PaginateCutCells(TPartRun& Run, int32_t First, int32_t Last,
                                                               std::vector<TCutCell>& Cells, bool Forced) {
  TMVTablePrintPart& Part = Run.Part;
  const size_t Base = Part.PartRowTops.size() - 1;
  const int32_t Overhead = RowOverhead();
  int32_t Room = Run.Room;
  std::vector<TMVFootnoteItemInfo*> Notes = StepCutCells(Part, Base, First, Last, Cells, Room, Run.FootnotesReduceHeight);
  const int32_t NotesHeight = Run.FootnotesReduceHeight ? NewFootnotesHeight(Notes, Run.Footnotes.get()) : 0;
  if (NotesHeight > 0) {
    // Their footnotes leave the cells less room: the rows are paginated once more in what is
    // left, the footnotes already counted.
    for (TCutCell& C : Cells)
      if (C.Stepped)
        C.Copy->UndoLastStep();
    Room -= NotesHeight;
    // Room is already smaller by the notes' height, so counting footnotes again here would deduct
    // them twice.
    Notes = StepCutCells(Part, Base, First, Last, Cells, Room, false);
    // The rows begin here only as high as their first cells' best heights.
    const int32_t CellRoom = Room - Part.PartRowTops[Base] - Overhead;
    const auto TooLow = [&](const TCutCell& C) {
      return C.StartRow == First && C.Page == 1 && Table.ScaleY(C.Cell->BestHeight()) > CellRoom;
    };
    if (!Forced && std::any_of(Cells.begin(), Cells.end(), TooLow)) {
      Part.PartRowTops.resize(Base + 1);
      Part.PartRowNumbers.resize(Base + 1);
      // Only the part's lists have been restored at this point; the caller still has to reset the
      // copies.
      return TCutEnd::DoesNotFit;
    }
  }
  // The rows end in the first one that a cell ending in it goes on from: the rows below it
  // begin on the next page.
  const auto GoesOn = [](const TCutCell& C) { return C.Page != 0 && !C.Copy->Finished(); };
  // For rows 4 to 6 with an unfinished cell ending in row 5, Cut becomes 5 and row 6 moves to the
  // next page. A cell reaching on to row 6 does not stop the search at row 5.
  int32_t Cut = First;
  while (Cut < Last && std::none_of(Cells.begin(), Cells.end(),
                                    [&](const TCutCell& C) { return C.EndRow == Cut && GoesOn(C); }))
    ++Cut;
  // Keeps the positions up to and including the cut row, so the last entry is that row's top; its
  // bottom is appended at the end.
  Part.PartRowTops.resize(Base + size_t(Cut - First) + 1);
  Part.PartRowNumbers.resize(Part.PartRowTops.size());
  const int32_t Before = Run.PageHeight;
  AddToList(Notes, Run.Footnotes, Run.PageHeight, Run.FootnotesReduceHeight, true);
  Run.Room -= Before - Run.PageHeight;
  // What each cell covering the cut row does next, and the row's bottom on this page.
  const int32_t Top = Part.PartRowTops.back();
  int32_t Bottom = Top + Overhead;
  bool Unfinished = false;
  // Zero marks a column with nothing left to show. Cells that do not cover the cut row leave no
  // trace here.
  Part.ContinuesTo.assign(size_t(Table.TableRows->GetColCount()), 0);
  for (const TCutCell& C : Cells) {
    if (C.StartRow > Cut || C.EndRow < Cut)
      continue;
    const int32_t CellTop = Part.PartRowTops[Base + size_t(C.StartRow - First)];
    Bottom = std::max(Bottom, CellTop + CutCellHeight(C, Room - CellTop - Overhead) + Overhead);
    if (!GoesOn(C))
      continue;
    Unfinished = true;
    // All columns of a merged cell get the same page. In a table of 4 columns, a cell over columns
    // 1 and 2 with two pages shown gives {0, 3, 3, 0}. A cell not yet begun has 0 steps and gets
    // 1, which BeginsOnNextPage looks for.
    std::fill(Part.ContinuesTo.begin() + C.FirstCol, Part.ContinuesTo.begin() + C.LastCol + 1,
              C.Copy->StepCount() + 1);
  }
  Part.LastRowComplete = !Unfinished;
  // An unfinished row is stretched to the end of the room, but never below the height of an empty
  // row. Its number is repeated as the last entry, so the next part starts in the same row.
  Part.PartRowTops.push_back(Unfinished ? std::max(Run.Room, Top + Overhead) : Bottom);
  Part.PartRowNumbers.push_back(Unfinished ? Cut : Cut + 1);
  return Unfinished ? TCutEnd::GoesOn : TCutEnd::Ended;
}

// --- Footnotes ------------------------------------------------------------------------------------------

std::vector<TMVFootnoteItemInfo*> TMVTablePrintInfo::RowFootnotes(int32_t First, int32_t Last) const {
  // Last may be -1, as when there are no heading rows, and the result is then empty. A merged
  // cell's notes are found in the row where the cell begins.
  std::vector<TMVFootnoteItemInfo*> Notes;
  const TMVTableRows& Rows = *Table.TableRows;
  for (int32_t R = std::max(First, 0); R <= Last && R < Rows.Count(); ++R)
    for (int32_t C = 0; C < Rows.GetColCount(); ++C)
      if (const TMVTableCellData* Cell = Rows.CellOrNull(R, C))
        mvx::CollectCellFootnotes(*Cell, Notes);
  return Notes;
}

// Foretells what AddToList would take from the page, so both must follow the same rules: listed
// notes are free, and the separator counts only when there is no list yet. Notes of 20 and 30 with
// a separator of 5 need 55 without a list and 50 with one.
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
                                  std::unique_ptr<TMVFootnoteRefList>& List, int32_t& Height, bool ReduceHeight,
                                  bool Linked) {
  if (FOwner == nullptr)
    return;
  for (TMVFootnoteItemInfo* Note : Notes) {
    TMVFootnotePtblMVData* Data = FOwner->FindFootnoteData(Note);
    if (Data == nullptr || (List && List->IndexOfNote(Note) >= 0))
      continue;
    if (!Linked) {
      // The reference is drawn inside the table's own drawing: no draw item of the page's
      // data stands for it (the table's would be resized to the footnote's number).
      Data->ReferenceData = nullptr;
      Data->ReferenceDrawNo = -1;
    }
    if (ReduceHeight)
      Height -= Data->DocumentHeight;
    // The list is created with the first note that is really added, and the separator's height is
    // charged at that moment, once per page.
    if (!List) {
      List = std::make_unique<TMVFootnoteRefList>();
      if (ReduceHeight)
        Height -= FOwner->GetNoteSeparatorHeight();
    }
    List->push_back(Data);
  }
}

void TMVTablePrintInfo::GetFootnoteItems(std::vector<TMVFootnoteItemInfo*>& Notes) const {
  const std::vector<TMVFootnoteItemInfo*> Cells = RowFootnotes(0, Table.GetRowCount() - 1);
  Notes.insert(Notes.end(), Cells.begin(), Cells.end());
}

void TMVTablePrintInfo::CollectFootnotes(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& Height,
                                         bool ReduceHeight) {
  AddToList(RowFootnotes(0, Table.GetRowCount() - 1), Footnotes, Height, ReduceHeight);
}

// Counts all the table's notes without adding them to a list. SeparatorCounted is passed in and
// out, so several items of a page can share one separator.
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

// Leaves the table without parts, so InitSplit has to run before it can be formatted again.
void TMVTablePrintInfo::ClearParts(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& PageHeight,
                                   bool FootnotesReduceHeight) {
  Parts.clear();
  ResetPrintCells();
  // The footnotes go with the table to the next page, and give back the room they took here.
  RemoveFootnotes(Footnotes, PageHeight, FootnotesReduceHeight);
}

void TMVTablePrintInfo::RemoveFootnotes(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& PageHeight,
                                        bool GiveBackHeight) const {
  TakeOffList(RowFootnotes(0, Table.GetRowCount() - 1), Footnotes, PageHeight, GiveBackHeight);
}

void TMVTablePrintInfo::ClearOwnPageBreaks() { Table.ClearSoftPageBreaks(); }

// Undoes the latest FormatNextPart: the cell copies step back, the part's notes leave the page,
// and a placeholder takes the part's place so formatting can resume at the same row.
void TMVTablePrintInfo::RemoveLastPart(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& PageHeight,
                                       bool FootnotesReduceHeight) {
  if (!Parts.empty() && Parts.back()->PartRowNumbers.empty())
    Parts.pop_back();  // the placeholder
  if (Parts.empty()) {
    Parts.push_back(std::make_unique<TMVTablePrintPart>());
    return;
  }
  const TMVTablePrintPart& Part = *Parts.back();
  std::vector<TMVFootnoteItemInfo*> Notes;
  // The heading rows' notes were added with the first part only, so they leave only with it.
  if (Parts.size() == 1)
    Notes = RowFootnotes(0, UsedHeadingRows - 1);
  const int32_t First = Part.PartRowNumbers.front();
  int32_t Row = First;
  if (!Part.ContinuedFrom.empty()) {
    // The cells going on from the page before take back their page here; those of their
    // footnotes on this page were on it.
    std::vector<TCutCell> Cells;
    if (CutCells(First, First, Part.ContinuedFrom, Cells))
      for (const TCutCell& C : Cells) {
        // A cell with fewer steps than its page number took no step for this page, and stepping it
        // back would lose a page shown earlier.
        if (C.Page == 0 || C.Copy->StepCount() < C.Page)
          continue;
        // This gathers all the cell's notes, including those on other pages; TakeOffList passes
        // over the ones that are not on this page's list.
        mvx::CollectCellFootnotes(*C.Cell, Notes);
        C.Copy->UndoLastStep();
      }
    ++Row;
  }
  // The rows beginning in the part start over.
  const int32_t Last = First + Part.RowPositionCount() - 1;
  const std::vector<TMVFootnoteItemInfo*> RowNotes = RowFootnotes(Row, Last);
  Notes.insert(Notes.end(), RowNotes.begin(), RowNotes.end());
  if (Row <= Last)
    for (const TCutCell& C : CellsOfRows(Row, Last, false))
      if (TCellPtblMVData* Copy = PrintCellIfMade(C.Row, C.FirstCol))
        Copy->ResetPagination();
  TakeOffList(Notes, Footnotes, PageHeight, FootnotesReduceHeight);
  Parts.back() = std::make_unique<TMVTablePrintPart>();  // the placeholder for the rest
  TMVMultiDrawItemInfo::RemoveLastPart(Footnotes, PageHeight, FootnotesReduceHeight);
}

// The reverse of AddToList. An emptied list is deleted and its separator's height returned, so
// that the next note added is charged for a separator again.
void TMVTablePrintInfo::TakeOffList(const std::vector<TMVFootnoteItemInfo*>& Notes,
                                    std::unique_ptr<TMVFootnoteRefList>& List, int32_t& Height,
                                    bool GiveBack) const {
  if (FOwner == nullptr || !List)
    return;
  for (TMVFootnoteItemInfo* Note : Notes) {
    const int32_t Index = List->IndexOfNote(Note);
    if (Index < 0)
      continue;
    if (GiveBack)
      Height += (*List)[size_t(Index)]->DocumentHeight;
    List->erase(List->begin() + Index);
  }
  if (!List->empty())
    return;
  List.reset();
  if (GiveBack)
    Height += FOwner->GetNoteSeparatorHeight();
}

// --- Drawing --------------------------------------------------------------------------------------------

namespace {
// Band less the columns below the tops of Boxes (left to right, apart from each other): the
// strips above them and the gaps beside and between them. (The boxes as laid out reach further
// down than on the page.)
std::vector<TRect> AroundBoxes(const TRect& Band, const std::vector<TRect>& Boxes) {
  // Boxes must be sorted and must not overlap, as ColumnsOf leaves them. For a band 100 wide and
  // 50 high and a box from 10 to 60 with its top at 5, the pieces are the left gap 0 to 10, the
  // strip 5 high above the box, and the right gap 60 to 100. Pieces may be empty; PaintBand skips
  // them.
  std::vector<TRect> Pieces;
  int32_t Left = Band.Left;
  for (const TRect& Box : Boxes) {
    Pieces.push_back(TRect{Left, Band.Top, Box.Left, Band.Bottom});
    Pieces.push_back(TRect{Box.Left, Band.Top, Box.Right, std::max(Band.Top, Box.Top)});
    Left = Box.Right;
  }
  Pieces.push_back(TRect{Left, Band.Top, Band.Right, Band.Bottom});
  return Pieces;
}

// Boxes (of cells of several rows) joined where they share columns, each reaching down to
// Bottom, left to right.
std::vector<TRect> ColumnsOf(std::vector<TRect> Boxes, int32_t Bottom) {
  // After sorting, a box can only overlap the last column made. Spans 0-50, 30-80 and 90-120
  // become 0-80 and 90-120; boxes that merely touch stay separate.
  std::sort(Boxes.begin(), Boxes.end(), [](const TRect& A, const TRect& B) { return A.Left < B.Left; });
  std::vector<TRect> Columns;
  for (const TRect& Box : Boxes) {
    if (!Columns.empty() && Box.Left < Columns.back().Right) {
      TRect& Joined = Columns.back();
      Joined.Top = std::min(Joined.Top, Box.Top);
      Joined.Right = std::max(Joined.Right, Box.Right);
      continue;
    }
    Columns.push_back(TRect{Box.Left, Box.Top, Box.Right, Bottom});
  }
  return Columns;
}
}  // namespace

void TMVTablePrintInfo::PaintBand(TCanvas& Canvas, int32_t X, int32_t Y, int32_t From, int32_t To,
                                  const TMVStyle* Style, TMVColorMode ColorMode, const std::vector<TRect>& Holes) {
  if (To <= From)
    return;
  const TRect Canvases = Canvas.ClipRect();
  // Each piece is painted on its own, so that nothing of the cells in the holes is drawn.
  for (const TRect& Piece : AroundBoxes(TRect{X, Y, X + PrintLayout.TableWidth, Y + To - From}, Holes)) {
    const TRect Clip{std::max(Piece.Left, Canvases.Left), std::max(Piece.Top, Canvases.Top),
                     std::min(Piece.Right, Canvases.Right), std::min(Piece.Bottom, Canvases.Bottom)};
    if (Clip.Left >= Clip.Right || Clip.Top >= Clip.Bottom)
      continue;
    const int32_t Saved = Canvas.SaveDC();
    Canvas.IntersectClipRect(Clip.Left, Clip.Top, Clip.Right, Clip.Bottom);
    PaintTable(Table, PrintLayout, Canvas, X, Y - From, Clip, Style, mvtpfPrinting, ColorMode);
    Canvas.RestoreDC(Saved);
  }
}

void TMVTablePrintInfo::DrawPart(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Index, const TMVStyle* Style,
                                 TMVColorMode ColorMode) {
  TakeLineLayout();
  // An unsplit table, or a placeholder without rows, is drawn in full from the layout.
  if (Index < 0 || size_t(Index) >= Parts.size() || Parts[size_t(Index)]->PartRowNumbers.empty()) {
    PaintBand(Canvas, X, Y, 0, PrintLayout.TableHeight, Style, ColorMode);
    return;
  }
  const TMVTablePrintPart& Part = *Parts[size_t(Index)];
  PaintBand(Canvas, X, Y, 0, FirstBodyTop(), Style, ColorMode);
  const int32_t Positions = Part.RowPositionCount();
  int32_t Continued = -1, CutFrom = Positions;
  Part.CutPositions(Continued, CutFrom);
  const auto IsCut = [&](int32_t P) { return P <= Continued || P >= CutFrom; };
  for (int32_t P = 0; P < Positions;) {
    // Tested before the cut range, so rows that continue and are cut again are drawn once, with
    // their continued pages.
    if (P <= Continued) {
      DrawCutRow(Canvas, X, Y, Part, P, Continued, Part.ContinuedFrom, Style, ColorMode);
      P = Continued + 1;
      continue;
    }
    if (IsCut(P)) {
      DrawCutRow(Canvas, X, Y, Part, P, Positions - 1, {}, Style, ColorMode);
      break;
    }
    // A run of rows as they are laid out.
    int32_t Q = P + 1;
    // Whole rows follow each other in the table as they do on the page, so one band can cover the
    // run.
    while (Q < Positions && !IsCut(Q))
      ++Q;
    PaintBand(Canvas, X, Y + Part.PartRowTops[size_t(P)], RowTop(Part.PartRowNumbers[size_t(P)]),
              RowTop(Part.PartRowNumbers[size_t(Q - 1)] + 1), Style, ColorMode);
    P = Q;
  }
  // The table's bottom edge closes each part, not just the last one.
  PaintBand(Canvas, X, Y + Part.PartRowTops.back(), RowTop(Table.GetRowCount()), PrintLayout.TableHeight, Style,
            ColorMode);
}

void TMVTablePrintInfo::DrawCutRow(TCanvas& Canvas, int32_t X, int32_t Y, const TMVTablePrintPart& Part,
                                   int32_t Position, int32_t LastPosition, const std::vector<int32_t>& Pages,
                                   const TMVStyle* Style, TMVColorMode ColorMode) {
  const int32_t First = Part.PartRowNumbers[size_t(Position)];
  const int32_t Last = Part.PartRowNumbers[size_t(LastPosition)];
  // Turns a table row into its top on the page. It also works for the row after the last, because
  // PartRowTops keeps the closing bottom as an extra entry.
  const auto TopOf = [&](int32_t Row) { return Y + Part.PartRowTops[size_t(Position + Row - First)]; };
  const int32_t Top = TopOf(First);
  const int32_t Bottom = TopOf(Last + 1);
  const int32_t TableY = Top - RowTop(First);  // where the table's top would stand
  // The cell boxes: their tops as laid out below their rows' tops, their bottoms as far above
  // their rows' ends.
  const std::vector<TCutCell> Cells = CellsOfRows(First, Last, !Pages.empty());
  // A cell of the last row that begins on the next page shows its empty box here.
  const auto NotBegun = [&](const TCutCell& C) { return Part.BeginsOnNextPage(First, C.Row, C.FirstCol, C.EndRow); };
  std::vector<TRect> Boxes;
  for (const TCutCell& C : Cells) {
    const TMVTableCellData& Cell = *C.Cell;
    // The distances to the row edges are measured in the layout, with the cell's full span, and
    // then applied to the page's row tops. A cell 3 below its row's top in the layout is 3 below
    // it on the page, however high the row is here.
    const int32_t OwnEnd = std::min(C.Row + std::max(Cell.RowSpan, 1), Table.GetRowCount());
    const int32_t AboveBox = Cell.Top - RowTop(C.Row);
    const int32_t BelowBox = RowTop(OwnEnd) - (Cell.Top + Cell.Height);
    Boxes.push_back(TRect{X + Cell.Left, TopOf(C.StartRow) + AboveBox, X + Cell.Left + Cell.Width,
                          TopOf(C.EndRow + 1) - BelowBox});
  }
  const std::vector<TRect> Columns = ColumnsOf(Boxes, Bottom);
  const int32_t From = RowTop(First);
  // The band stops at the block's end in the layout. A cut row can be higher on the page than in
  // the layout, and without the limit the rows after it would show through.
  PaintBand(Canvas, X, Top, From, std::min(From + Bottom - Top, RowTop(Last + 1)), Style, ColorMode, Columns);
  const TRect TableRect{X, TableY, X + PrintLayout.TableWidth, TableY + PrintLayout.TableHeight};
  for (const TRect& Column : Columns)
    FillTableBackground(Canvas, Column, TableRect, ColorMode);
  for (size_t I = 0; I < Cells.size(); ++I) {
    const TCutCell& C = Cells[I];
    // Page 0 still draws the cell's background and border, just without content.
    const int32_t Page = NotBegun(C) ? 0 : PageOf(C, First, Pages);
    // Cells of the last row have table background filled in down to the end of the rows; the
    // others need none below their box.
    const int32_t Below = C.EndRow == Last ? Bottom : Boxes[I].Bottom;
    DrawCutCell(Canvas, Boxes[I], Below, *C.Cell, C.Row, C.FirstCol, Page, TableRect, ColorMode);
  }
}

void TMVTablePrintInfo::FillTableBackground(TCanvas& Canvas, const TRect& Area, const TRect& TableRect,
                                            TMVColorMode ColorMode) {
  if (Area.IsEmpty())
    return;
  const TColor Color = Table.Color();
  const TColor Shown = Color != clNone && Table.PrintOptions().Contains(mvtoWhiteBackground) ? clWhite : Color;
  PaintBackground(Canvas, Area, Table.TableBackground(), TableRect, Shown, ColorMode);
}

void TMVTablePrintInfo::DrawCutCell(TCanvas& Canvas, const TRect& Box, int32_t BandBottom, TMVTableCellData& Cell,
                                    int32_t Row, int32_t Col, int32_t Page, const TRect& TableRect,
                                    TMVColorMode ColorMode) {
  if (Box.IsEmpty())
    return;
  const bool White = Table.PrintOptions().Contains(mvtoWhiteBackground);
  const auto Shown = [White](TColor Color) { return Color != clNone && White ? clWhite : Color; };
  const auto TableBackground = [&](const TRect& Area) { FillTableBackground(Canvas, Area, TableRect, ColorMode); };
  const int32_t WX = Table.ScaleX(Table.CellBorderWidth()), WY = Table.ScaleY(Table.CellBorderWidth());
  // Below the box down to the row's end on the page lies the table.
  TableBackground(TRect{Box.Left - WX, Box.Bottom, Box.Right + WX, BandBottom});
  const int32_t Saved = Canvas.SaveDC();
  Canvas.IntersectClipRect(Box.Left, Box.Top, Box.Right, Box.Bottom);
  // What shows behind the content: the cell's background, else the table's.
  if (Cell.CellBackground() != nullptr || Cell.Color() != clNone)
    PaintBackground(Canvas, Box, Cell.CellBackground(), Box, Shown(Cell.Color()), ColorMode);
  else
    TableBackground(Box);
  // The cell's own page here.
  TCellPtblMVData* Copy = Page > 0 ? PrintCell(Row, Col) : nullptr;
  if (Copy != nullptr && Page <= Copy->Pages.Count()) {
    // A cell whole on this page stands in its box as its vertical alignment places it; the
    // pages of a cut cell follow each other from the top of its box.
    const int32_t Inside = Box.Height() - 2 * Table.ScaleY(Table.CellVPadding());
    // With 200 inside and 120 used, 80 is free: a middle aligned cell moves down by 40 and a
    // bottom aligned one by 80. Content higher than the box gives 0, so it is never moved up.
    const int32_t Free = std::max(Inside - Copy->Pages.Items(Page - 1).UsedHeight, 0);
    const TMVCellVAlign Align = Copy->Pages.Count() == 1 ? Cell.GetEffectiveVAlign() : mvcTop;
    const int32_t Offset = Align == mvcMiddle ? Free / 2 : Align == mvcBottom ? Free : 0;
    Copy->Left = Box.Left + Table.ScaleX(Table.CellHPadding());
    Copy->Top = Box.Top + Table.ScaleY(Table.CellVPadding()) + Offset;
    Copy->ClientHeight = std::max(Inside - Offset, 1);
    TMVPageDrawing Drawing;
    Drawing.ColorMode = ColorMode;
    // The cell's hyperlinks and checkpoints are reported as the page's own.
    if (const TMVPageDrawing* Page = mvx::PageDrawingInProgress()) {
      Drawing.OnItemRect = Page->OnItemRect;
      Drawing.OnCheckpointPos = Page->OnCheckpointPos;
    }
    // Under its pictures lie the table's and the cell's backgrounds.
    Drawing.OwnerBackground = [&](TBitmap& Bitmap, int32_t BX, int32_t BY) {
      const TMVDeviceResolution& R = Copy->Resolution;
      const TRect All{0, 0, Bitmap.Width(), Bitmap.Height()};
      Bitmap.Canvas().Brush().SetStyle(bsSolid);
      Bitmap.Canvas().Brush().SetColor(clWhite);
      Bitmap.Canvas().FillRect(All);
      // The callback gets a bitmap whose corner is at (BX, BY) in screen units relative to the
      // cell's content, so the table's corner is converted from device units and shifted into the
      // bitmap.
      const int32_t Left = DeviceToScreenX(TableRect.Left - Copy->Left, R) - BX;
      const int32_t Top = DeviceToScreenY(TableRect.Top - Copy->Top, R) - BY;
      const TRect InBitmap{Left, Top, Left + DeviceToScreenX(TableRect.Width(), R),
                           Top + DeviceToScreenY(TableRect.Height(), R)};
      Table.DrawPrintBackground(Bitmap.Canvas(), All, 2, ColorMode, InBitmap);
    };
    // DrawPrintBackground reads these two fields when the callback runs, so they must be set
    // before the page is drawn and cleared on both ways out. The rectangle is relative to the
    // table's corner, in screen units.
    Table.PrintingCell = &Cell;
    Table.PrintingCellRect = TRect{DeviceToScreenX(Box.Left - TableRect.Left, Copy->Resolution),
                                   DeviceToScreenY(Box.Top - TableRect.Top, Copy->Resolution),
                                   DeviceToScreenX(Box.Right - TableRect.Left, Copy->Resolution),
                                   DeviceToScreenY(Box.Bottom - TableRect.Top, Copy->Resolution)};
    try {
      mvx::DrawDataPage(*Copy, Page, Canvas, false, false, Drawing);
    } catch (...) {
      Table.PrintingCell = nullptr;
      Canvas.RestoreDC(Saved);
      throw;
    }
    Table.PrintingCell = nullptr;
  }
  // The clip to the box has to be lifted before the border is drawn, because the border lies just
  // outside the box.
  Canvas.RestoreDC(Saved);
  // The border, closed at the page's end.
  TMVTableBorderBox Border;
  Border.Left = Box.Left - WX;
  Border.Top = Box.Top - WY;
  Border.Right = Box.Right + WX;
  Border.Bottom = Box.Bottom + WY;
  Border.Printing = true;
  Border.Row = Row;
  Border.Col = Col;
  Border.ColorMode = ColorMode;
  SetCellBorderLook(Border, Table, Cell);
  DrawTableBorder(Table, Canvas, Border, Canvas.ClipRect());
}

// While the pointer is set, WriteTable saves only that part of the table. It is borrowed from
// Parts, so it must be cleared before the parts are removed. An unknown index or a placeholder
// clears it.
void TMVTablePrintInfo::SetSavedPart(int32_t Part) {
  const bool Known = Part >= 0 && size_t(Part) < Parts.size() && !Parts[size_t(Part)]->PartRowNumbers.empty();
  Table.SavingPagePart = Known ? Parts[size_t(Part)].get() : nullptr;
}

bool TMVTablePrintInfo::DrawPartOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Part,
                                          TMVColorMode ColorMode, const TMVDeviceResolution&, const TMVStyle* Style) {
  // Row positions come from a layout in the units of ScaleRecord, and the borders and paddings
  // scaled during drawing must use the same resolution.
  TTableResolutionScope Scope(Table, &ScaleRecord);
  DrawPart(Canvas, X, Y, Part, Style, ColorMode);
  return true;
}

// --- The table item's print drawing -----------------------------------------------------------------------

void TMVTableItemInfo::DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t, TMVColorMode ColorMode,
                                     const TMVDeviceResolution& Resolution, const TMVStyle* Style) {
  // The printing layout has just laid the table out for its line on the printer's canvas.
  TTableResolutionScope Scope(*this, &Resolution);
  PaintTable(*this, *Layout, Canvas, X, Y, Canvas.ClipRect(), Style, mvtpfPrinting, ColorMode);
}

// Mode 0 paints nothing, mode 1 the table's background only, and other modes also that of the cell
// being printed, if one is set. TableRect is where the whole table lies relative to Canvas, which
// may show just a piece of it.
void TMVTableItemInfo::DrawPrintBackground(TCanvas& Canvas, const TRect& Rect, int32_t Mode, TMVColorMode ColorMode,
                                           const TRect& TableRect) {
  if (Mode == 0)
    return;
  const bool White = PrintOptions().Contains(mvtoWhiteBackground);
  const auto Shown = [White](TColor Color) { return Color != clNone && White ? clWhite : Color; };
  PaintBackground(Canvas, Rect, TableBackground(), TableRect, Shown(Color()), ColorMode);
  if (Mode == 1 || PrintingCell == nullptr)
    return;
  const TRect CellRect{TableRect.Left + PrintingCellRect.Left, TableRect.Top + PrintingCellRect.Top,
                       TableRect.Left + PrintingCellRect.Right, TableRect.Top + PrintingCellRect.Bottom};
  // Only the overlap of the cell and Rect is painted, but the picture is still placed over the
  // full cell, so pieces painted separately match up.
  const TRect Area{std::max(Rect.Left, CellRect.Left), std::max(Rect.Top, CellRect.Top),
                   std::min(Rect.Right, CellRect.Right), std::min(Rect.Bottom, CellRect.Bottom)};
  if (Area.Left < Area.Right && Area.Top < Area.Bottom)
    PaintBackground(Canvas, Area, PrintingCell->CellBackground(), CellRect, Shown(PrintingCell->Color()), ColorMode);
}

namespace mvx {

void RegisterTablePrinting() {
  SetPrintDrawItemFactory(mvsTable, [](const TCustomMVItemInfo& Item, int32_t ItemNo,
                                       const TMVDeviceResolution& Resolution) -> std::unique_ptr<TMVDrawLineInfo> {
    auto* Table = dynamic_cast<TMVTableItemInfo*>(const_cast<TCustomMVItemInfo*>(&Item));
    if (Table == nullptr)
      return nullptr;
    // The item starts without an owner. As long as that is so, its footnote methods count and list
    // nothing and PrintCell returns null, so rows cannot be cut.
    auto DrawItem = std::make_unique<TMVTablePrintInfo>(*Table, Resolution, nullptr);
    DrawItem->ItemNo = ItemNo;
    return DrawItem;
  });
}

// Appends notes in document order and descends into the cells of nested tables, to any depth.
// Notes are not checked for duplicates here; the list functions skip those already listed.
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
