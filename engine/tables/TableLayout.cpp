#include "engine/tables/TableLayout.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableStorage.h"
#include "platform/Numbers.h"
#include "platform/graphics/DeviceResolution.h"

void TMVTableItemFormattingInfo::Clear() {
  ColumnWidthList.clear();
  RowHeightList.clear();
  ColumnLeftList.clear();
  RowTopList.clear();
}

namespace {

// Spreading a span's need runs by equal shares this many times before it turns proportional.
constexpr int32_t MaxEqualisingDepth = 30;
// A row whose cells need no height at all still gets this much.
constexpr int32_t EmptyRowHeight = 10;

// T / N rounded to the nearest integer, an exact half to the even neighbour. N > 0, T >= 0.
int32_t RoundedShare(int64_t T, int64_t N) {
  int64_t Quotient = T / N;
  const int64_t Twice = 2 * (T % N);
  if (Twice > N || (Twice == N && Quotient % 2 != 0))
    ++Quotient;
  return int32_t(Quotient);
}

// Number * Numerator / Denominator rounded; 0 for a zero denominator.
int32_t ScaleShare(int32_t Number, int32_t Numerator, int32_t Denominator) {
  return Denominator == 0 ? 0 : MulDiv(Number, Numerator, Denominator);
}

// The starts of boxes laid one after the other along an axis from First: each box is followed
// by its part of Gap, the parts as equal as possible (the larger ones last).
void PlaceAlongAxis(std::vector<int32_t>& Starts, const std::vector<int32_t>& Sizes, int32_t First,
                    int32_t Gap) {
  const int32_t Count = int32_t(Sizes.size());
  Starts.assign(size_t(Count), 0);
  int32_t Start = First;
  int32_t GapLeft = Gap;
  for (int32_t I = 0; I < Count; ++I) {
    Starts[size_t(I)] = Start;
    const int32_t Part = GapLeft / (Count - I);
    GapLeft -= Part;
    Start += Sizes[size_t(I)] + Part;
  }
}

// The sizes of boxes First to Last together.
int32_t SpanLength(const std::vector<int32_t>& Sizes, int32_t First, int32_t Last) {
  int32_t Length = 0;
  for (int32_t I = First; I <= Last; ++I)
    Length += Sizes[size_t(I)];
  return Length;
}

// Kinds of column while the spare room is shared out.
enum TColumnKind : uint8_t { ckFree = 0, ckPixel = 1, ckPercent = 2 };
// How a spanning cell's need is spread over its columns.
enum TSpanMode { smContent, smBestWidth };

// The table's lengths that layout reads, unscaled.
struct TTableLengths {
  int32_t HPad = 0, VPad = 0;        // cell padding
  int32_t CellBorder = 0;            // cell border width
  int32_t HSpacing = 0, VSpacing = 0;  // between cells
  int32_t Border = 0;                // outer border width
  int32_t HBorderSpacing = 0, VBorderSpacing = 0;
};

TTableLengths LengthsOf(const TMVTableItemInfo& Table) {
  TTableLengths L;
  L.HPad = Table.CellHPadding();
  L.VPad = Table.CellVPadding();
  L.CellBorder = Table.CellBorderWidth();
  L.HSpacing = Table.CellHSpacing();
  L.VSpacing = Table.CellVSpacing();
  L.Border = Table.BorderWidth();
  L.HBorderSpacing = Table.BorderHSpacing();
  L.VBorderSpacing = Table.BorderVSpacing();
  return L;
}

// One layout run over one table: the steps of the least width and of the main layout share
// the column widths, the content sum S and the spare room E through its members.
class TTableFormatter {
public:
  TTableFormatter(TMVTableItemInfo& Table, TCanvas& Canvas)
      : FTable(Table), FRows(*Table.TableRows), FCanvas(Canvas), FLen(LengthsOf(Table)),
        FIgnoreWidth(Table.Options().Contains(mvtoIgnoreContentWidth)),
        FIgnoreHeight(Table.Options().Contains(mvtoIgnoreContentHeight)) {
    FRowCount = FRows.Count();
    FColCount = FRowCount > 0 ? FRows.GetColCount() : 0;
  }

  int32_t MinWidth();
  void Format(int32_t AvailableWidth, TMVTableItemFormattingInfo& Info, bool Flag, bool Force);

private:
  // --- Lengths ---
  int32_t SX(int32_t Value) const { return FTable.ScaleX(Value); }
  int32_t SY(int32_t Value) const { return FTable.ScaleY(Value); }
  int32_t Pad2() const { return SX(2 * FLen.HPad); }
  int32_t EmptyWidth() const { return SX(2 * (FLen.Border + FLen.HBorderSpacing)); }
  int32_t EmptyHeight() const { return SY(2 * (FLen.Border + FLen.VBorderSpacing)); }
  TMVTableCellData* Cell(int32_t Row, int32_t Col) const { return FRows.GetRow(Row)->GetCell(Col); }
  int32_t LastSpanCol(int32_t Col, const TMVTableCellData& C) const {
    return std::min(FColCount, Col + std::max(C.ColSpan, 1)) - 1;
  }
  int32_t LastSpanRow(int32_t Row, const TMVTableCellData& C) const {
    return std::min(FRowCount, Row + std::max(C.RowSpan, 1)) - 1;
  }
  // The least content width of the column's single-column cells, measured once a run (the
  // least width and the layout both ask it).
  int32_t ColumnMinWidth(int32_t Col);
  // Calls Visit(Row, Col, Cell) for every cell that spans several columns, row by row.
  template <typename TVisit> void ForEachMultiColumnCell(TVisit Visit);
  // The width the span's columns and the gaps between them have now.
  int32_t SpanWidth(int32_t First, int32_t Last) const;

  // --- Sharing a spanning cell's need among its columns ---
  void DistributeSpan(int32_t Row, int32_t Col, int32_t Need, int32_t Depth, TSpanMode Mode, int32_t KindLimit);
  std::vector<int32_t> EligibleColumns(int32_t First, int32_t Last, TSpanMode Mode, int32_t KindLimit) const;
  void SpreadInProportion(const std::vector<int32_t>& Columns, int32_t Growth, bool CountsInSum);
  void EqualiseOnce(const std::vector<int32_t>& Columns, int32_t Shortfall);

  // --- Main layout, steps 2 to 14 ---
  bool AllColumnsFixed() const;
  int32_t ChooseTableWidth(int32_t AvailableWidth);
  void MeasureContentWidths();
  void ShareSinglePercentWidths();
  void ShareMultiPercentWidths();
  void ShareSinglePixelWidths();
  void ShareMultiPixelWidths();
  void ShareFinalRoom();
  void ShareAmongFreeColumns();
  void ShareByWeights(const std::vector<int32_t>& Weights);
  void MarkFreeColumnsOf(const std::vector<std::pair<int32_t, int32_t>>& Cells, TColumnKind Kind);
  void PlaceColumns(bool Flag);
  void FormatCells(bool Flag);
  // The height the cell's content needs, in the table's device pixels.
  int32_t NeededHeight(const TMVTableCellData& C) const;
  void MeasureRowHeights();
  void DistributeRowSpan(int32_t Row, TMVTableCellData& C);
  void PlaceRows();

  TMVTableItemInfo& FTable;
  TMVTableRows& FRows;
  TCanvas& FCanvas;
  TTableLengths FLen;
  bool FIgnoreWidth;
  bool FIgnoreHeight;
  int32_t FRowCount = 0;
  int32_t FColCount = 0;

  TMVTableItemFormattingInfo* FInfo = nullptr;
  std::vector<int32_t> FColumnMinWidths;  // measured least widths; -1 not yet measured
  std::vector<int32_t> FWidths;  // column content widths while they are worked out
  std::vector<uint8_t> FKinds;   // TColumnKind of each column
  int32_t FSum = 0;              // S: the sum of the content widths
  int32_t FRoom = 0;             // E: the room still to share out
  int32_t FCellRoom = 0;         // A: the width for the cell boxes
  int32_t FKindCount = 0;        // K: columns that got a kind
  int32_t FPixelCount = 0;       // P: columns of kind pixel
  bool FFixedColumns = false;
};

template <typename TVisit> void TTableFormatter::ForEachMultiColumnCell(TVisit Visit) {
  for (int32_t Row = 0; Row < FRowCount; ++Row)
    for (int32_t Col = 0; Col < FColCount; ++Col)
      if (TMVTableCellData* C = Cell(Row, Col); C != nullptr && C->ColSpan > 1)
        Visit(Row, Col, *C);
}

int32_t TTableFormatter::ColumnMinWidth(int32_t Col) {
  if (FColumnMinWidths.empty())
    FColumnMinWidths.assign(size_t(FColCount), -1);
  int32_t& Width = FColumnMinWidths[size_t(Col)];
  if (Width < 0)
    Width = FRows.GetColMinWidth(Col, FTable.DeviceResolution, FCanvas);
  return Width;
}

int32_t TTableFormatter::SpanWidth(int32_t First, int32_t Last) const {
  int32_t Width = SX(-FLen.HSpacing - 2 * FLen.CellBorder);
  for (int32_t Col = First; Col <= Last; ++Col)
    Width += SX(FLen.HSpacing + 2 * FLen.HPad + 2 * FLen.CellBorder) + FWidths[size_t(Col)];
  return Width;
}

// --- Least width ------------------------------------------------------------------------------

int32_t TTableFormatter::MinWidth() {
  // Step 1: a table without cells is its border and border spacing.
  if (FRowCount == 0 || FColCount == 0)
    return EmptyWidth();
  // Step 2: the widest single-column cell of each column, at least its best pixel width when
  // the table's width is automatic.
  const bool AutoWidth = FTable.BestWidth() == 0;
  FWidths.assign(size_t(FColCount), 0);
  FSum = 0;
  for (int32_t Col = 0; Col < FColCount; ++Col) {
    int32_t W = FIgnoreWidth ? 0 : ColumnMinWidth(Col);
    if (AutoWidth)
      W = std::max(W, SX(FRows.GetColBestWidth(Col)));
    FWidths[size_t(Col)] = W;
    FSum += W;
  }
  // Step 3: spanning cells widen the columns they span.
  ForEachMultiColumnCell([&](int32_t Row, int32_t Col, TMVTableCellData& C) {
    int32_t Need = FIgnoreWidth ? 0 : C.GetMinWidth(FTable.DeviceResolution, FCanvas);
    if (AutoWidth)
      Need = std::max(Need, SX(C.BestWidth()));
    DistributeSpan(Row, Col, Need, 0, smContent, 0);
  });
  // Step 4.
  const int32_t Width = SX(FColCount * 2 * FLen.HPad) + TableHorzOverhead(FTable) + FSum;
  return std::max(Width, SX(FTable.BestWidth()));
}

// Each column's box (1 when empty) is scaled so that the boxes grow by Growth together; the
// rounding remainder moves on to the next column.
void TTableFormatter::SpreadInProportion(const std::vector<int32_t>& Columns, int32_t Growth, bool CountsInSum) {
  const int32_t Pad = Pad2();
  int32_t OldTotal = 0;
  for (int32_t C : Columns)
    OldTotal += std::max(FWidths[size_t(C)] + Pad, 1);
  int32_t NewTotal = OldTotal + Growth;
  for (int32_t C : Columns) {
    int32_t& W = FWidths[size_t(C)];
    const int32_t Old = std::max(W + Pad, 1);
    const int32_t Share = ScaleShare(Old, NewTotal, OldTotal);
    NewTotal -= Share;
    OldTotal -= Old;
    if (CountsInSum)
      FSum += Share - Pad - W;
    W = Share - Pad;
  }
}

// One round of equal shares for boxes that grow by Shortfall together: columns already as
// wide as a share keep their width and leave the sharing; the others are raised to the share.
void TTableFormatter::EqualiseOnce(const std::vector<int32_t>& Columns, int32_t Shortfall) {
  const int32_t Pad = Pad2();
  int64_t Total = Shortfall;
  for (int32_t C : Columns)
    Total += FWidths[size_t(C)] + Pad;
  int64_t Count = int64_t(Columns.size());
  std::vector<int32_t> Sharing;
  for (int32_t C : Columns) {
    const int32_t Box = FWidths[size_t(C)] + Pad;
    if (Count > 0 && Box >= RoundedShare(Total, Count)) {
      Total -= Box;
      --Count;
    } else {
      Sharing.push_back(C);
    }
  }
  for (int32_t C : Sharing) {
    if (Count <= 0)
      break;
    const int32_t Share = RoundedShare(std::max<int64_t>(Total, 0), Count);
    int32_t& W = FWidths[size_t(C)];
    if (W + Pad >= Share)
      continue;
    FSum += Share - Pad - W;
    W = Share - Pad;
    Total -= Share;
    --Count;
  }
}

// --- Main layout ------------------------------------------------------------------------------

// A table of automatic width whose every column ends a cell of a pixel width (and no cell has
// a percent width) takes the width of its columns.
bool TTableFormatter::AllColumnsFixed() const {
  for (int32_t Col = 0; Col < FColCount; ++Col) {
    bool Starts = false;
    for (int32_t Row = 0; Row < FRowCount && !Starts; ++Row)
      Starts = Cell(Row, Col) != nullptr;
    if (!Starts)
      return false;
  }
  for (int32_t Col = 0; Col < FColCount; ++Col) {
    bool Passes = false;
    for (int32_t Row = 0; Row < FRowCount; ++Row) {
      int32_t MainRow = 0, MainCol = 0;
      const TMVTableCellData* C = FRows.GetMainCell(Row, Col, MainRow, MainCol);
      if (C == nullptr)
        continue;
      if (C->BestWidth() < 0)
        return false;
      if (C->BestWidth() > 0 && LastSpanCol(MainCol, *C) == Col)
        Passes = true;
    }
    if (!Passes)
      return false;
  }
  return true;
}

// Step 2: W0, the width asked of the table (0: it follows its fixed columns).
int32_t TTableFormatter::ChooseTableWidth(int32_t AvailableWidth) {
  const int32_t Best = FTable.BestWidth();
  if (Best >= 1)
    return SX(Best);
  if (Best < 0)
    return int32_t(int64_t(AvailableWidth) * -int64_t(Best) / 100);
  FFixedColumns = AllColumnsFixed();
  if (FFixedColumns)
    return 0;
  return std::max(MinWidth(), AvailableWidth);
}

void TTableFormatter::Format(int32_t AvailableWidth, TMVTableItemFormattingInfo& Info, bool Flag, bool Force) {
  FInfo = &Info;
  // Step 1: an empty table is its border and border spacing.
  if (FRowCount == 0 || FColCount == 0) {
    Info.Clear();
    Info.TableWidth = EmptyWidth();
    Info.TableHeight = EmptyHeight();
    return;
  }
  // Steps 2 and 3: the same width again keeps the stored layout.
  const int32_t Overhead = TableHorzOverhead(FTable);
  const int32_t Asked = ChooseTableWidth(AvailableWidth);
  if (Asked != 0 && Asked == Info.TableWidth && !Force)
    return;
  // Step 4: the room for the cell boxes (A) and for their contents (W).
  Info.TableWidth = Asked;
  FCellRoom = FFixedColumns ? 0 : Asked - Overhead;
  const int32_t ContentRoom = FFixedColumns ? 0 : FCellRoom - SX(FColCount * 2 * FLen.HPad);
  // Step 5.
  Info.Clear();
  MeasureContentWidths();
  // Step 6: contents wider than the room widen the table; otherwise the room is shared out.
  if (FFixedColumns || FSum < ContentRoom) {
    FKinds.assign(size_t(FColCount), ckFree);
    FKindCount = FPixelCount = 0;
    FRoom = 0;
    if (!FFixedColumns) {
      FRoom = ContentRoom - FSum;
      ShareSinglePercentWidths();  // step 7a
      ShareMultiPercentWidths();   // step 7b
    }
    ShareSinglePixelWidths();  // step 8
    ShareMultiPixelWidths();   // step 9
    ShareFinalRoom();          // step 10
  } else {
    Info.TableWidth += FSum - ContentRoom;
  }
  if (FFixedColumns)
    Info.TableWidth = Overhead + SX(FColCount * 2 * FLen.HPad) +
                      std::accumulate(FWidths.begin(), FWidths.end(), 0);
  Info.ColumnWidthList = FWidths;
  PlaceColumns(Flag);  // step 11
  MeasureRowHeights();  // step 12
  for (int32_t Row = 0; Row < FRowCount; ++Row)  // step 13
    for (int32_t Col = 0; Col < FColCount; ++Col)
      if (TMVTableCellData* C = Cell(Row, Col); C != nullptr && C->RowSpan > 1)
        DistributeRowSpan(Row, *C);
  PlaceRows();  // step 14
}

// Step 5: the least content width of every column, then the spanning cells' needs spread.
void TTableFormatter::MeasureContentWidths() {
  FWidths.assign(size_t(FColCount), 0);
  FSum = 0;
  for (int32_t Col = 0; Col < FColCount; ++Col) {
    const int32_t W = FIgnoreWidth ? 0 : ColumnMinWidth(Col);
    FWidths[size_t(Col)] = W;
    FSum += W;
  }
  if (FIgnoreWidth)
    return;
  ForEachMultiColumnCell([&](int32_t Row, int32_t Col, TMVTableCellData& C) {
    DistributeSpan(Row, Col, C.GetMinWidth(FTable.DeviceResolution, FCanvas), 0, smContent, 0);
  });
}

// Step 7a: columns with a percent width get their share of the room, in proportion to it.
void TTableFormatter::ShareSinglePercentWidths() {
  std::vector<int32_t> Percent(size_t(FColCount), 0);
  int32_t GivenBack = 0;  // Q
  int32_t Wanted = 0;     // D
  for (int32_t Col = 0; Col < FColCount; ++Col) {
    const int32_t P = std::max(0, FRows.GetColPercentWidth(Col, FCellRoom) - Pad2());
    Percent[size_t(Col)] = P;
    if (FWidths[size_t(Col)] < P) {
      FRoom += FWidths[size_t(Col)];
      GivenBack += FWidths[size_t(Col)];
      Wanted += P;
    }
  }
  if (Wanted == 0)
    return;
  Wanted = std::max(Wanted, FRoom);
  for (int32_t Col = 0; Col < FColCount; ++Col) {
    const int32_t P = Percent[size_t(Col)];
    if (P <= 0)
      continue;
    int32_t& W = FWidths[size_t(Col)];
    if (W >= P) {
      FKinds[size_t(Col)] = ckPercent;
      ++FKindCount;
      continue;
    }
    int32_t Share = ScaleShare(P, FRoom, Wanted);
    if (Share > 0) {
      FKinds[size_t(Col)] = ckPercent;
      ++FKindCount;
    }
    Share = std::min(Share, W + FRoom - GivenBack);
    const int32_t Old = W;
    W = std::max(W, Share);
    FRoom -= W;
    GivenBack -= Old;
    Wanted -= P;
    if (FRoom == 0 && GivenBack == 0)
      break;
  }
}

void TTableFormatter::MarkFreeColumnsOf(const std::vector<std::pair<int32_t, int32_t>>& Cells, TColumnKind Kind) {
  for (const auto& [Row, Col] : Cells)
    for (int32_t C = Col; C <= LastSpanCol(Col, *Cell(Row, Col)); ++C) {
      if (FKinds[size_t(C)] != ckFree)
        continue;
      FKinds[size_t(C)] = Kind;
      ++FKindCount;
      if (Kind == ckPixel)
        ++FPixelCount;
    }
}

// Step 7b: spanning cells with a percent width.
void TTableFormatter::ShareMultiPercentWidths() {
  std::vector<std::pair<int32_t, int32_t>> Spread;
  ForEachMultiColumnCell([&](int32_t Row, int32_t Col, TMVTableCellData& C) {
    if (FRoom <= 0 || C.BestWidth() >= 0)
      return;
    const int32_t Need = int32_t(int64_t(-C.BestWidth()) * FCellRoom / 100) - Pad2();
    DistributeSpan(Row, Col, Need, 0, smBestWidth, ckPercent);
    Spread.emplace_back(Row, Col);
  });
  MarkFreeColumnsOf(Spread, ckPercent);
}

// Step 8: columns with a pixel width.
void TTableFormatter::ShareSinglePixelWidths() {
  if (!FFixedColumns && FRoom <= 0)
    return;
  std::vector<int32_t> Best(size_t(FColCount), 0);
  int32_t Wanted = 0;  // D
  for (int32_t Col = 0; Col < FColCount; ++Col) {
    const int32_t B = SX(FRows.GetColBestWidth(Col));
    if (FKinds[size_t(Col)] != ckFree || B <= 0)
      continue;
    FKinds[size_t(Col)] = ckPixel;
    ++FKindCount;
    ++FPixelCount;
    int32_t& W = FWidths[size_t(Col)];
    if (FFixedColumns) {
      W = std::max(W, B);
    } else if (W < B) {
      FRoom += W;
      Best[size_t(Col)] = B;
      Wanted += B;
    }
  }
  if (FFixedColumns || Wanted <= 0)
    return;
  int32_t Offered = std::min(FRoom, Wanted);  // N
  for (int32_t Col = 0; Col < FColCount && Wanted > 0; ++Col) {
    const int32_t B = Best[size_t(Col)];
    if (B == 0)
      continue;
    int32_t& W = FWidths[size_t(Col)];
    const int32_t Share = std::min(ScaleShare(B, Offered, Wanted), FRoom);
    W = std::max(Share, W);
    FRoom -= W;
    Wanted -= B;
    Offered -= W;
  }
}

// Step 9: spanning cells with a pixel width.
void TTableFormatter::ShareMultiPixelWidths() {
  std::vector<std::pair<int32_t, int32_t>> Spread;
  ForEachMultiColumnCell([&](int32_t Row, int32_t Col, TMVTableCellData& C) {
    if ((!FFixedColumns && FRoom <= 0) || C.BestWidth() <= 0)
      return;
    DistributeSpan(Row, Col, SX(C.BestWidth()), 0, smBestWidth, ckPixel);
    Spread.emplace_back(Row, Col);
  });
  MarkFreeColumnsOf(Spread, ckPixel);
}

// Step 10: what is left goes to the free columns; without any, to the percent columns when
// all are percent, else to the pixel and other columns by their best widths.
void TTableFormatter::ShareFinalRoom() {
  if (FFixedColumns || FRoom <= 0)
    return;
  if (FKindCount < FColCount) {
    ShareAmongFreeColumns();
    return;
  }
  std::vector<int32_t> Weights(size_t(FColCount), 0);
  for (int32_t Col = 0; Col < FColCount; ++Col) {
    if (FPixelCount == 0) {
      if (FRows.HasPercentWidthEndingAt(Col))
        Weights[size_t(Col)] = std::max(1, FRows.GetColPercentWidth(Col, FCellRoom) - Pad2());
    } else if (FKinds[size_t(Col)] != ckPercent) {
      Weights[size_t(Col)] = std::max(1, FRows.GetColBestWidth(Col));
    }
  }
  ShareByWeights(Weights);
}

void TTableFormatter::ShareAmongFreeColumns() {
  int32_t Unserved = FColCount - FKindCount;
  for (int32_t Col = 0; Col < FColCount && FRoom >= 1 && Unserved > 0; ++Col) {
    if (FKinds[size_t(Col)] != ckFree)
      continue;
    const int32_t Share = FRoom / Unserved;
    FWidths[size_t(Col)] += Share;
    FRoom -= Share;
    --Unserved;
  }
}

void TTableFormatter::ShareByWeights(const std::vector<int32_t>& Weights) {
  int32_t Remaining = std::accumulate(Weights.begin(), Weights.end(), 0);
  for (int32_t Col = 0; Col < FColCount && FRoom >= 1 && Remaining > 0; ++Col) {
    const int32_t Weight = Weights[size_t(Col)];
    if (Weight == 0)
      continue;
    const int32_t Share = std::min(ScaleShare(FRoom, Weight, Remaining), FRoom);
    FWidths[size_t(Col)] += Share;
    FRoom -= Share;
    Remaining -= Weight;
  }
}

std::vector<int32_t> TTableFormatter::EligibleColumns(int32_t First, int32_t Last, TSpanMode Mode,
                                                      int32_t KindLimit) const {
  std::vector<int32_t> Columns;
  if (Mode == smContent) {
    for (int32_t Col = First; Col <= Last; ++Col)
      Columns.push_back(Col);
    return Columns;
  }
  for (int32_t Kind = ckFree; Kind <= KindLimit && Columns.empty(); ++Kind)
    for (int32_t Col = First; Col <= Last; ++Col)
      if (FKinds[size_t(Col)] <= Kind)
        Columns.push_back(Col);
  return Columns;
}

// Spreads what a spanning cell needs over the columns it spans: by equal shares for contents,
// in proportion for best widths (and for contents after many rounds).
void TTableFormatter::DistributeSpan(int32_t Row, int32_t Col, int32_t Need, int32_t Depth, TSpanMode Mode,
                                     int32_t KindLimit) {
  if (Need <= 0)
    return;
  const int32_t Last = LastSpanCol(Col, *Cell(Row, Col));
  const bool Proportional = Mode == smBestWidth || Depth > MaxEqualisingDepth;
  const std::vector<int32_t> Columns = EligibleColumns(Col, Last, Mode, KindLimit);
  const int32_t Pad = Pad2();
  int32_t Shortfall = Need + Pad - SpanWidth(Col, Last);
  if (Shortfall <= 0 || Columns.empty())
    return;
  if (Mode == smBestWidth && !FFixedColumns) {
    Shortfall = std::min(Shortfall, FRoom);
    if (Shortfall <= 0)
      return;
    FRoom -= Shortfall;
  }
  if (Proportional) {
    SpreadInProportion(Columns, Shortfall, Mode == smContent);
    return;
  }
  EqualiseOnce(Columns, Shortfall);
  DistributeSpan(Row, Col, Need, Depth + 1, Mode, KindLimit);
}

// Step 11: the gaps between the columns cut into parts as equal as possible, the cell boxes
// placed after them, and every cell formatted for its width.
void TTableFormatter::PlaceColumns(bool Flag) {
  const int32_t Gap = SX(FColCount * (2 * (FLen.HPad + FLen.CellBorder) + FLen.HSpacing));
  std::vector<int32_t>& Lefts = FInfo->ColumnLeftList;
  PlaceAlongAxis(Lefts, FWidths, SX(FLen.Border + FLen.HBorderSpacing + FLen.CellBorder), Gap);
  for (int32_t Row = 0; Row < FRowCount; ++Row)
    for (int32_t Col = 0; Col < FColCount; ++Col) {
      TMVTableCellData* C = Cell(Row, Col);
      if (C == nullptr)
        continue;
      const int32_t Last = LastSpanCol(Col, *C);
      C->Left = Lefts[size_t(Col)];
      C->Width = SpanLength(FWidths, Col, Last) + Pad2() + ScaleShare(Gap, Last - Col, FColCount);
    }
  FormatCells(Flag);
}

void TTableFormatter::FormatCells(bool Flag) {
  for (int32_t Row = 0; Row < FRowCount; ++Row)
    for (int32_t Col = 0; Col < FColCount; ++Col)
      if (TMVTableCellData* C = Cell(Row, Col))
        C->FormatDocument(false, true, Flag, false, false, &FCanvas, 0, false);
}

int32_t TTableFormatter::NeededHeight(const TMVTableCellData& C) const {
  if (FTable.DeviceResolution == nullptr)
    return C.GetNeededHeight(FIgnoreHeight);
  // Formatted on the device's canvas, the content is in its pixels already; a best height is
  // in the screen's.
  const int32_t Content = C.BestHeight() == 0 || !FIgnoreHeight ? C.DocumentHeight : 0;
  return std::max(Content, SY(C.BestHeight()));
}

// Step 12: the height of every row from its single-row cells.
void TTableFormatter::MeasureRowHeights() {
  FInfo->TableHeight = SY(2 * (FRowCount * FLen.VPad + FLen.Border + FLen.VBorderSpacing) +
                          (FRowCount - 1) * FLen.VSpacing + FRowCount * 2 * FLen.CellBorder);
  std::vector<int32_t>& Heights = FInfo->RowHeightList;
  Heights.assign(size_t(FRowCount), 0);
  for (int32_t Row = 0; Row < FRowCount; ++Row) {
    int32_t Needed = 0;
    const TMVTableRow& R = *FRows.GetRow(Row);
    for (int32_t Col = 0; Col < FColCount; ++Col)
      if (TMVTableCellData* C = R.GetCell(Col); C != nullptr && C->RowSpan <= 1)
        Needed = std::max(Needed, NeededHeight(*C));
    Heights[size_t(Row)] = Needed == 0 ? SY(EmptyRowHeight) : Needed;
    FInfo->TableHeight += Heights[size_t(Row)];
  }
}

// Step 13: a cell spanning rows that needs more than its rows give adds the rest to them, in
// proportion to their heights: to the rows where no other cell ends, when there are any.
void TTableFormatter::DistributeRowSpan(int32_t Row, TMVTableCellData& C) {
  const int32_t Last = LastSpanRow(Row, C);
  std::vector<int32_t>& Heights = FInfo->RowHeightList;
  const int32_t Needed = NeededHeight(C) + SY(2 * FLen.VPad);
  int32_t Has = SY(-FLen.VSpacing - 2 * FLen.CellBorder);
  for (int32_t R = Row; R <= Last; ++R)
    Has += SY(FLen.VSpacing + 2 * FLen.VPad + 2 * FLen.CellBorder) + Heights[size_t(R)];
  if (Has >= Needed)
    return;
  int32_t Shortfall = Needed - Has;
  FInfo->TableHeight += Shortfall;
  std::vector<int32_t> Taking;
  for (int32_t R = Row; R <= Last; ++R)
    if (!FRows.GetRow(R)->HasCellEndingInRows(R, Row, Last - Row + 1))
      Taking.push_back(R);
  if (Taking.empty())
    for (int32_t R = Row; R <= Last; ++R)
      Taking.push_back(R);
  int32_t Total = 0;
  for (int32_t R : Taking)
    Total += Heights[size_t(R)];
  for (int32_t R : Taking) {
    const int32_t Height = Heights[size_t(R)];
    const int32_t Share = ScaleShare(Height, Shortfall, Total);
    Heights[size_t(R)] += Share;
    Shortfall -= Share;
    Total -= Height;
  }
}

// Step 14: the rows placed one below the other, the gaps cut as for the columns.
void TTableFormatter::PlaceRows() {
  const int32_t Gap = SY(FRowCount * (2 * (FLen.VPad + FLen.CellBorder) + FLen.VSpacing));
  const std::vector<int32_t>& Heights = FInfo->RowHeightList;
  std::vector<int32_t>& Tops = FInfo->RowTopList;
  PlaceAlongAxis(Tops, Heights, SY(FLen.Border + FLen.VBorderSpacing + FLen.CellBorder), Gap);
  for (int32_t Row = 0; Row < FRowCount; ++Row)
    for (int32_t Col = 0; Col < FColCount; ++Col) {
      TMVTableCellData* C = Cell(Row, Col);
      if (C == nullptr)
        continue;
      const int32_t Last = LastSpanRow(Row, *C);
      C->Top = Tops[size_t(Row)];
      C->Height = SpanLength(Heights, Row, Last) + SY(2 * FLen.VPad) +
                  ScaleShare(Gap, Last - Row, FRowCount);
    }
}

}  // namespace

TTableResolutionScope::TTableResolutionScope(TMVTableItemInfo& Table, const TMVDeviceResolution* Resolution)
    : FTable(Table), FSaved(Table.DeviceResolution) {
  Table.DeviceResolution = Resolution;
}

TTableResolutionScope::~TTableResolutionScope() { FTable.DeviceResolution = FSaved; }

int32_t TableHorzOverhead(const TMVTableItemInfo& Table) {
  const TTableLengths L = LengthsOf(Table);
  const int64_t C = Table.TableRows->Count() > 0 ? Table.TableRows->GetColCount() : 0;
  // Many columns of wide borders add up beyond 32 bits: the sum is held to what a width can be.
  const int64_t Overhead = (C - 1) * L.HSpacing + 2 * (int64_t(L.Border) + L.HBorderSpacing) + 2 * C * L.CellBorder;
  return Table.ScaleX(int32_t(std::clamp<int64_t>(Overhead, INT32_MIN / 2, INT32_MAX / 2)));
}

int32_t TableMinWidth(TMVTableItemInfo& Table, const TMVDeviceResolution* Resolution, TCanvas& Canvas) {
  TTableResolutionScope Scope(Table, Resolution);
  return TTableFormatter(Table, Canvas).MinWidth();
}

void FormatTableWidths(TMVTableItemInfo& Table, int32_t AvailableWidth, TMVTableItemFormattingInfo& Info,
                       bool Flag, bool Force, TCanvas& Canvas) {
  TTableFormatter(Table, Canvas).Format(AvailableWidth, Info, Flag, Force);
}

void CalcTableSizeForDocWidth(TMVTableItemInfo& Table, TMVTableItemFormattingInfo& Layout, int32_t DocWidth,
                              bool Flag, bool Force, TCanvas& Canvas) {
  if ((Table.TableState & mvtsChanged) != 0) {
    Table.TableState &= uint16_t(~mvtsChanged);
    Layout.TableWidth = 0;
  }
  FormatTableWidths(Table, DocWidth, Layout, Flag, Force, Canvas);
}

namespace {
// The first index whose box [Start, Start + Size + Pad] holds the coordinate.
int32_t IndexAt(int32_t Coordinate, const std::vector<int32_t>& Starts, const std::vector<int32_t>& Sizes,
                int32_t Pad) {
  for (size_t I = 0; I < Starts.size() && I < Sizes.size(); ++I)
    if (Starts[I] <= Coordinate && Starts[I] + Sizes[I] + Pad >= Coordinate)
      return int32_t(I);
  return -1;
}
}  // namespace

int32_t TableColAt(const TMVTableItemInfo& Table, const TMVTableItemFormattingInfo& Info, int32_t X) {
  return IndexAt(X, Info.ColumnLeftList, Info.ColumnWidthList, Table.ScaleX(2 * Table.CellHPadding()));
}

int32_t TableRowAt(const TMVTableItemInfo& Table, const TMVTableItemFormattingInfo& Info, int32_t Y) {
  return IndexAt(Y, Info.RowTopList, Info.RowHeightList, Table.ScaleY(2 * Table.CellVPadding()));
}

int32_t FindStartIndex(int32_t Coordinate, const std::vector<int32_t>& Starts) {
  if (Starts.size() < 2)
    return 0;
  if (Coordinate >= Starts.back())
    return int32_t(Starts.size()) - 1;
  // The first start at or beyond the coordinate; the one before it is the last below.
  const auto It = std::lower_bound(Starts.begin(), Starts.end(), Coordinate);
  return It == Starts.begin() ? 0 : int32_t(It - Starts.begin()) - 1;
}

// --- The table item's layout ------------------------------------------------------------------

TMVTableItemFormattingInfo* TMVTableItemInfo::NewLayout() { return new TMVTableItemFormattingInfo(false); }

void TMVTableItemInfo::TLayoutDeleter::operator()(TMVTableItemFormattingInfo* Info) const { delete Info; }

int32_t TMVTableItemInfo::GetMinWidth(const TMVDeviceResolution* Resolution) const {
  TCustomMVFormattedData* Owner = FormattedOwner();
  TCanvas* Canvas = Owner != nullptr ? Owner->GetFormatCanvas() : nullptr;
  if (Canvas == nullptr)
    return TMVFullLineItemInfo::GetMinWidth(Resolution);
  // Measuring sets the table's device resolution for its duration only.
  return TableMinWidth(const_cast<TMVTableItemInfo&>(*this), Resolution, *Canvas);
}

int32_t TMVTableItemInfo::GetItemWidth(const IMVStyleSheet*) const { return Layout->TableWidth; }

int32_t TMVTableItemInfo::GetItemHeight(const IMVStyleSheet*) const { return Layout->TableHeight; }

void TMVTableItemInfo::CalcSizeForDocWidth(int32_t DocWidth, TCanvas& Canvas, bool Force) {
  CalcTableSizeForDocWidth(*this, *Layout, DocWidth, false, Force, Canvas);
}
