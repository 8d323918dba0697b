// Tables on printed pages: the table's print draw item, which takes the table's layout for the
// printer, cuts it into page parts between rows, or inside a row whose cells run over the page
// end (those cells go on on the next pages with pages of their own, TableCellPrinting.h), with
// the heading rows repeated at the top of every part, and draws one part on a page; and the
// footnotes of the cells, which go to the page of the row or cell page that holds them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/layout/MultiPageDrawItem.h"
#include "engine/model/StyleHelpers.h"
#include "engine/tables/TableLayout.h"
#include "platform/graphics/DeviceResolution.h"

class TCanvas;
class TCellPtblMVData;
class TCustomMVData;
class TCustomMultiPagePtblMVData;
class TMVFootnoteItemInfo;
class TMVStyle;
class TMVTableCellData;
class TMVTableItemInfo;
class TMVTablePrintInfo;

// One page part of a table: a run of rows below the repeated heading rows.
class TMVTablePrintPart {
public:
  // The first table row of the part; -1 for the placeholder that stands for the rest.
  int32_t GetPageBreakOffset() const { return PartRowNumbers.empty() ? -1 : PartRowNumbers.front(); }
  // The rows the part shows (none for the placeholder).
  int32_t RowPositionCount() const { return std::max(int32_t(PartRowNumbers.size()) - 1, 0); }
  // Makes position Position + RowsSpanned exist in PartRowTops (and PartRowNumbers, counting on
  // from the last row number) and raises its top to PartRowTops[Position] + Height when that is
  // lower.
  void SetRowBottom(int32_t Position, int32_t RowsSpanned, int32_t Height);

  int32_t Height = 0;                  // on the page, device pixels
  // Some cell of the part's first row goes on from the page before with its second page or a
  // later one.
  bool HasContinuedCells() const {
    return std::any_of(ContinuedFrom.begin(), ContinuedFrom.end(), [](int32_t Page) { return Page > 1; });
  }
  // Each cell of the first row going on from the page before records a soft page break of its
  // own before the page it shows here (its printable copy, made by DrawItem, tells where).
  void AddCellPageBreaks(TMVTablePrintInfo& DrawItem) const;
  // The positions shown from their cells' pages: 0..ContinuedEnd (-1: none), the rows going on
  // from the page before, and CutStart..the last (CutStart = the count: none), the rows cut at
  // the page's end.
  void CutPositions(int32_t& ContinuedEnd, int32_t& CutStart) const;
  // Whether the cell of slot (Row, Col), reaching down to EndRow, in cut rows from First on,
  // begins only on the next page (its box shows empty here).
  bool BeginsOnNextPage(int32_t First, int32_t Row, int32_t Col, int32_t EndRow) const;
  // What the page shows of the cell of slot (Row, Col), reaching down to EndRow, in the row at
  // Position: -1 the cell whole (its row as laid out), else the page of its own (0: nothing).
  int32_t CellPageShown(int32_t Position, int32_t Row, int32_t Col, int32_t EndRow) const;
  // The printable copy of slot (Row, Col) the draw item made; null when none.
  TCellPtblMVData* CellCopy(int32_t Row, int32_t Col) const;

  std::vector<int32_t> PartRowTops;    // tops of the part's rows on the part, then the bottom
  // The table row at each position, then the row the next part starts with: the row after the
  // last, or the last itself when it goes on.
  std::vector<int32_t> PartRowNumbers;
  // For a part whose first row goes on from the page before: per column, the page of its own
  // that the covering cell shows here (0: the cell ended on an earlier page; 1: it begins
  // here). Empty otherwise.
  std::vector<int32_t> ContinuedFrom;
  // With ContinuedFrom: the last position of the rows drawn from their cells' pages at the top
  // of the part (the first row and the rows its covering cells hold together with it).
  int32_t ContinuedThrough = 0;
  // For a part whose last row goes on: per column, 0 when the covering cell ends here, else
  // the page of its own it goes on with (1: it has not begun). Empty otherwise.
  std::vector<int32_t> ContinuesTo;
  bool LastRowComplete = true;         // the last row ends on this page
  // The last row began on this page and was cut into its cells' pages (drawn from them).
  bool LastRowCut = false;
  // With LastRowCut: the position from which the rows are drawn from their cells' pages (the
  // first row of the rows that cells spanning them hold together with the last).
  int32_t CutFrom = 0;
  int32_t HeadingRowsHeight = 0;       // the heading rows' height (top of the first body row - top of row 0)
  const TMVTableItemFormattingInfo* SourceLayout = nullptr;  // borrowed: the printing layout
  const TMVTablePrintInfo* DrawItem = nullptr;                // borrowed: the draw item that made the part
};

// The print draw item of a table. Borrows the table (which must outlive it) and the printable
// document that holds the draw item (for its footnotes; may be null); owns its printing layout
// and its parts. While parts are being made the list ends with a placeholder for the rest of
// the table.
class TMVTablePrintInfo : public TMVMultiDrawItemInfo {
public:
  TMVTablePrintInfo(TMVTableItemInfo& Table, const TMVDeviceResolution& ScaleRecord,
                    TCustomMultiPagePtblMVData* Owner);

  ~TMVTablePrintInfo() override;

  // The size comes from the printing layout only.
  void SetSize(int32_t /*Width*/, int32_t /*Height*/) override {}
  void SetPrintOwner(TCustomMultiPagePtblMVData& Owner) override { FOwner = &Owner; }
  void GetFootnoteItems(std::vector<TMVFootnoteItemInfo*>& Notes) const override;
  // The table writes the part (its SavingPagePart), or itself whole for -1.
  void SetSavedPart(int32_t Part) override;

  // Splitting. The table may break when rows may split (mvtoRowsSplit) or a row after the
  // heading rows starts a page, and it has rows besides the heading rows.
  bool InitSplit(const TMVDeviceResolution& Resolution) override;
  // Whether the first body row may begin below the heading rows in HeightLeft: the rows that
  // must stay together with it fit, or (a row of its own) the leading lines of each of its
  // cells fit and, unless the table is first on the page, each cell's best height; always when
  // the table is first on the page and its cells cannot be cut.
  bool CanPlaceFirstPart(int32_t HeightLeft, const TMVDeviceResolution& Resolution, bool FootnotesReduceHeight,
                         bool PageHasFootnotes, bool FirstOnPage) override;
  // The next part: rows from where the last part ended, as many as fit in Available below the
  // heading rows. A row that does not fit is cut at the page end when the leading lines of its
  // cells fit (the first row of a part always): its cells go on on the next page with pages of
  // their own. Rows joined by cells spanning them are cut in the first of them that a cell
  // ending in it runs out of the page in; the next part goes on from that row, each cell
  // covering it with its own page (a cell that ended there shows its empty box), the rows
  // below beginning there. The footnotes of the rows and cell pages placed join Footnotes.
  // True while rows are left.
  bool FormatNextPart(int32_t Available, const TMVDeviceResolution& Resolution, bool FootnotesReduceHeight,
                      int32_t& PageHeight, std::unique_ptr<TMVFootnoteRefList>& Footnotes,
                      bool FirstOnPage) override;
  int32_t PartCount() const override { return int32_t(Parts.size()); }
  int32_t PartHeight(int32_t Index) const override { return Parts[size_t(Index)]->Height; }
  int32_t PartStart(int32_t Index) const override { return Parts[size_t(Index)]->GetPageBreakOffset(); }
  bool PartHasOwnPageBreaks(int32_t Index) const override { return Parts[size_t(Index)]->HasContinuedCells(); }
  void AddPartPageBreaks(int32_t Index) override { Parts[size_t(Index)]->AddCellPageBreaks(*this); }
  void ClearOwnPageBreaks() override;
  // The table moves to another page whole: its footnotes leave Footnotes (the height they took
  // comes back) and the parts go.
  void ClearParts(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& PageHeight,
                  bool FootnotesReduceHeight) override;
  // The footnotes of every cell leave Footnotes (the list goes when it empties); with
  // GiveBackHeight the room they took, and the separator's when the list goes, comes back to
  // PageHeight.
  void RemoveFootnotes(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& PageHeight,
                       bool GiveBackHeight) const;
  // The last part made goes: the cells it continued are back where the part before left them,
  // the cells beginning in it back at their start, its footnotes off Footnotes; the rest of the
  // table is to be cut again (a placeholder ends the list).
  void RemoveLastPart(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& PageHeight,
                      bool FootnotesReduceHeight) override;
  void AddFootnotes(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& PageHeight,
                    bool FootnotesReduceHeight) override {
    CollectFootnotes(Footnotes, PageHeight, FootnotesReduceHeight);
  }
  void DeductFootnoteHeights(int32_t& Height, bool& SeparatorCounted) override {
    SubtractFootnoteHeights(Height, SeparatorCounted);
  }

  // Footnotes of every cell (nested tables' cells included) join Footnotes unless already
  // there; with ReduceHeight the height shrinks by each one's height, and by the separator's
  // when the list is made.
  void CollectFootnotes(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& Height, bool ReduceHeight);
  // The height shrinks by the height of every cell's footnote, and once by the separator's.
  void SubtractFootnoteHeights(int32_t& Height, bool& SeparatorCounted) const;

  // A page's part: DrawPart.
  bool DrawPartOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Part, TMVColorMode ColorMode,
                         const TMVDeviceResolution& Resolution, const TMVStyle* Style) override;

  // Part Index (-1: the whole table) drawn with its top-left corner at (X, Y): the table's top
  // border and heading rows, the part's rows, the bottom border. A row cut by a page shows each
  // cell's own page there (an ended cell its empty box).
  void DrawPart(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Index, const TMVStyle* Style,
                TMVColorMode ColorMode = mvcmColor);

  TMVDeviceResolution ScaleRecord;  // the resolution the printing layout was made for
  TMVTableItemInfo& Table;
  int32_t UsedHeadingRows = 0;
  TMVTableItemFormattingInfo PrintLayout{true};
  std::vector<std::unique_ptr<TMVTablePrintPart>> Parts;

  // The printable copy of the cell in slot (Row, Col), made on first use; null for an empty
  // slot or without a printable owner.
  TCellPtblMVData* PrintCell(int32_t Row, int32_t Col);

private:
  friend class TMVTablePrintPart;
  // The part being made and what its rows share.
  struct TPartRun {
    TMVTablePrintPart& Part;
    int32_t Room;  // for rows, from the table's top on the part
    bool FootnotesReduceHeight;
    int32_t& PageHeight;
    std::unique_ptr<TMVFootnoteRefList>& Footnotes;
  };
  // A cell of cut rows: where it stands in the grid, the rows of the cut it takes (StartRow
  // to EndRow; a cell reaching into the first from above starts there), its copy and the page
  // of its own it shows.
  struct TCutCell {
    TMVTableCellData* Cell;
    int32_t Row;  // of its top-left slot
    int32_t FirstCol;
    int32_t LastCol;
    int32_t StartRow;
    int32_t EndRow;
    TCellPtblMVData* Copy = nullptr;
    int32_t Page = 1;
    bool Stepped = false;  // by the last pagination
  };
  // How cut rows end on the page.
  enum class TCutEnd { Ended, GoesOn, DoesNotFit };
  // Rows from Row on, runs of rows that stay together while they fit, the first run of the part
  // (from Start) always; a row that starts a page ends the part before it, a row cut at the
  // page end after it.
  void AddRows(TPartRun& Run, int32_t Start, int32_t Row);
  // The vertical room a row takes besides its content: paddings, cell borders, cell spacing.
  int32_t RowOverhead() const;
  // The cells beginning in rows First..Last, or (Continued) the cells covering row First and
  // those beginning below it, left to right and row by row.
  std::vector<TCutCell> CellsOfRows(int32_t First, int32_t Last, bool Continued) const;
  // Those cells with their copies (Pages per column for the cells covering First; empty: page
  // 1 for every cell); false when some cell has no copy.
  bool CutCells(int32_t First, int32_t Last, const std::vector<int32_t>& Pages, std::vector<TCutCell>& Cells);
  // The page of its own C shows in rows from First on: from Pages (per column) for a cell
  // covering First, else (or without Pages) 1.
  static int32_t PageOf(const TCutCell& C, int32_t First, const std::vector<int32_t>& Pages);
  // The cells that begin in Row may begin in Room: each one's best height and leading lines
  // fit.
  bool CellsMayBegin(const std::vector<TCutCell>& Cells, int32_t Room, bool CountFootnotes);
  // Rows First..Last (held together) at the end of the part, cut at the page end; false when
  // they may not begin on this page (unless Forced).
  bool CutRow(TPartRun& Run, int32_t First, int32_t Last, bool Forced);
  // The first rows of a part whose cells go on from the page before: Row and the rows its
  // covering cells hold together with it. The row after them when they end here, else -1.
  int32_t ContinueRow(TPartRun& Run, int32_t Row);
  // The cells' next pages into the room below their tops, rows First..Last one below the
  // other; the footnotes of their lines join the page (the cells are paginated again once in
  // the room the footnotes leave). Ends the rows in the first one that a cell ending in it
  // goes on from (else Last): their bottoms, ContinuesTo and LastRowComplete. Unless Forced,
  // DoesNotFit (the part as before, the cells stepped) when the best height of a cell
  // beginning in First does not fit what the footnotes leave.
  TCutEnd PaginateCutCells(TPartRun& Run, int32_t First, int32_t Last, std::vector<TCutCell>& Cells,
                           bool Forced);
  // The cells' next pages, each into Room below its row's top on the part, and the rows' bottoms
  // (Base: the position of the first row); the footnotes of the steps are returned. A cell
  // beginning in a later row whose leading lines do not fit below its top begins on the next
  // page.
  std::vector<TMVFootnoteItemInfo*> StepCutCells(TMVTablePrintPart& Part, size_t Base, int32_t First, int32_t Last,
                                                 std::vector<TCutCell>& Cells, int32_t Room, bool CountFootnotes);
  // Whether C, not begun yet, may begin in Room: its best height and leading lines fit.
  bool MayBeginIn(const TCutCell& C, int32_t Room) const;
  // The content height of C on this page (Room when it goes on).
  int32_t CutCellHeight(const TCutCell& C, int32_t Room) const;
  // C stands as high as its best height whatever its content (the table's option): it is never
  // continued, its box showing what fits of it.
  bool KeptToBestHeight(const TCutCell& C) const;
  // The printable copy of slot (Row, Col) when made already.
  TCellPtblMVData* PrintCellIfMade(int32_t Row, int32_t Col) const;
  void ResetPrintCells();
  // Rows cut by the page, positions Position..LastPosition of Part drawn at Y (Pages: the
  // continued first row's, per column).
  void DrawCutRow(TCanvas& Canvas, int32_t X, int32_t Y, const TMVTablePrintPart& Part, int32_t Position,
                  int32_t LastPosition, const std::vector<int32_t>& Pages, const TMVStyle* Style, TMVColorMode ColorMode);
  // The table's background (picture or colour) in Area, the table standing in TableRect.
  void FillTableBackground(TCanvas& Canvas, const TRect& Area, const TRect& TableRect, TMVColorMode ColorMode);
  // One cell of a cut row in its Box on the page (the row ending at BandBottom): background,
  // its page Page (none for 0) and border.
  void DrawCutCell(TCanvas& Canvas, const TRect& Box, int32_t BandBottom, TMVTableCellData& Cell, int32_t Row,
                   int32_t Col, int32_t Page, const TRect& TableRect, TMVColorMode ColorMode);

  // The printing layout: the one the table got for its line when the document was laid out for
  // the printer (its cells formatted on the printer's canvas), taken on first use.
  void TakeLineLayout();
  // Device heights of the frame: ScaleY(BorderWidth + BorderVSpacing) less the cell spacing
  // below the last row, and the top of the first body row on every part.
  int32_t BottomHeight() const;
  int32_t FirstBodyTop() const;
  // The top of row Row in the printing layout (its box less the cell border), the table's
  // bottom frame for RowCount.
  int32_t RowTop(int32_t Row) const;
  // The last row of the run that starts at Row and must stay on one page: cells spanning rows
  // bind the rows they cover (with Covering, also those reaching into Row from above).
  int32_t BlockEnd(int32_t Row, bool Covering = false) const;
  // The footnotes of the cells that begin in rows First..Last, in order.
  std::vector<TMVFootnoteItemInfo*> RowFootnotes(int32_t First, int32_t Last) const;
  // Footnotes of Notes that are not in List yet: their height, plus the separator's when the
  // list is still to be made.
  int32_t NewFootnotesHeight(const std::vector<TMVFootnoteItemInfo*>& Notes,
                             const TMVFootnoteRefList* List) const;
  // Notes in List leave it (the list goes when empty); with GiveBack the height they took
  // comes back to Height.
  void TakeOffList(const std::vector<TMVFootnoteItemInfo*>& Notes, std::unique_ptr<TMVFootnoteRefList>& List,
                   int32_t& Height, bool GiveBack) const;
  // Notes not in List yet join it. Linked: their references are drawn by cells' printable
  // copies, which linked them; others (drawn with the table) get no reference draw item.
  void AddToList(const std::vector<TMVFootnoteItemInfo*>& Notes, std::unique_ptr<TMVFootnoteRefList>& List,
                 int32_t& Height, bool ReduceHeight, bool Linked = false);
  // Layout rows From..To (printing-layout y) painted at Y, leaving out the boxes in Holes (the
  // cell boxes of one row, left to right).
  void PaintBand(TCanvas& Canvas, int32_t X, int32_t Y, int32_t From, int32_t To, const TMVStyle* Style,
                 TMVColorMode ColorMode, const std::vector<TRect>& Holes = {});

  TCustomMultiPagePtblMVData* FOwner;  // borrowed
  std::vector<std::unique_ptr<TCellPtblMVData>> FPrintCells;  // by slot, row by row
};

namespace mvx {
// The printing layout makes a TMVTablePrintInfo for every table it lays out (start-up code and
// test fixtures call it).
void RegisterTablePrinting();
// The footnote items inside Document's items, nested tables' cells included, in order.
void CollectCellFootnotes(const TCustomMVData& Document, std::vector<TMVFootnoteItemInfo*>& Notes);
}  // namespace mvx
