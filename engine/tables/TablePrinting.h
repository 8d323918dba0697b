// Tables on printed pages: the table's print draw item, which takes the table's layout for the
// printer, cuts it into page parts between rows (the heading rows repeated at the top of every
// part) and draws one part on a page; and the footnotes of the cells, which travel with the
// rows that hold them.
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
class TCustomMVData;
class TCustomMultiPagePtblMVData;
class TMVFootnoteItemInfo;
class TMVStyle;
class TMVTableItemInfo;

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
  std::vector<int32_t> PartRowTops;    // tops of the part's rows on the part, then the bottom
  std::vector<int32_t> PartRowNumbers; // table row at each position, then the row after
  bool LastRowComplete = true;         // the last row ends on this page
  int32_t HeadingRowsHeight = 0;       // the heading rows' height (top of the first body row - top of row 0)
  const TMVTableItemFormattingInfo* SourceLayout = nullptr;  // borrowed: the printing layout
};

// The print draw item of a table. Borrows the table (which must outlive it) and the printable
// document that holds the draw item (for its footnotes; may be null); owns its printing layout
// and its parts. While parts are being made the list ends with a placeholder for the rest of
// the table.
class TMVTablePrintInfo : public TMVMultiDrawItemInfo {
public:
  TMVTablePrintInfo(TMVTableItemInfo& Table, const TMVDeviceResolution& ScaleRecord,
                    TCustomMultiPagePtblMVData* Owner);

  // The size comes from the printing layout only.
  void SetSize(int32_t /*Width*/, int32_t /*Height*/) override {}

  // Splitting. The table may break when rows may split (mvtoRowsSplit) or a row after the
  // heading rows starts a page, and it has rows besides the heading rows.
  bool InitSplit(const TMVDeviceResolution& Resolution) override;
  // Whether the first rows that must stay together (rows joined by cells spanning them) fit
  // below the heading rows in HeightLeft; always when the table is first on the page.
  bool CanPlaceFirstPart(int32_t HeightLeft, const TMVDeviceResolution& Resolution, bool FootnotesReduceHeight,
                         bool PageHasFootnotes, bool FirstOnPage) override;
  // The next part: rows from where the last part ended, as many as fit in Available below the
  // heading rows (the first run of rows always, however tall). The footnotes of the rows
  // placed join Footnotes. True while rows are left for later pages.
  bool FormatNextPart(int32_t Available, const TMVDeviceResolution& Resolution, bool FootnotesReduceHeight,
                      int32_t& PageHeight, std::unique_ptr<TMVFootnoteRefList>& Footnotes,
                      bool FirstOnPage) override;
  int32_t PartCount() const override { return int32_t(Parts.size()); }
  int32_t PartHeight(int32_t Index) const override { return Parts[size_t(Index)]->Height; }
  int32_t PartStart(int32_t Index) const override { return Parts[size_t(Index)]->GetPageBreakOffset(); }
  // The table moves to another page whole: its footnotes leave Footnotes (the height they took
  // comes back) and the parts go.
  void ClearParts(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& PageHeight,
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
  // border and heading rows, the part's rows, the bottom border.
  void DrawPart(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Index, const TMVStyle* Style,
                TMVColorMode ColorMode = mvcmColor);

  TMVDeviceResolution ScaleRecord;  // the resolution the printing layout was made for
  TMVTableItemInfo& Table;
  int32_t UsedHeadingRows = 0;
  TMVTableItemFormattingInfo PrintLayout{true};
  std::vector<std::unique_ptr<TMVTablePrintPart>> Parts;

private:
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
  // bind the rows they cover.
  int32_t BlockEnd(int32_t Row) const;
  // The footnotes of the cells that begin in rows First..Last, in order.
  std::vector<TMVFootnoteItemInfo*> RowFootnotes(int32_t First, int32_t Last) const;
  // Footnotes of Notes that are not in List yet: their height, plus the separator's when the
  // list is still to be made.
  int32_t NewFootnotesHeight(const std::vector<TMVFootnoteItemInfo*>& Notes,
                             const TMVFootnoteRefList* List) const;
  void AddToList(const std::vector<TMVFootnoteItemInfo*>& Notes, std::unique_ptr<TMVFootnoteRefList>& List,
                 int32_t& Height, bool ReduceHeight);
  // Layout rows From..To (printing-layout y) painted at Y.
  void PaintBand(TCanvas& Canvas, int32_t X, int32_t Y, int32_t From, int32_t To, const TMVStyle* Style,
                 TMVColorMode ColorMode);

  TCustomMultiPagePtblMVData* FOwner;  // borrowed
};

namespace mvx {
// The printing layout makes a TMVTablePrintInfo for every table it lays out (start-up code and
// test fixtures call it).
void RegisterTablePrinting();
// The footnote items inside Document's items, nested tables' cells included, in order.
void CollectCellFootnotes(const TCustomMVData& Document, std::vector<TMVFootnoteItemInfo*>& Notes);
}  // namespace mvx
