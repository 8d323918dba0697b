// Tables of an RTF read. RTF rows are independent: each lists its cells by their right
// boundaries and marks merged cells with flags only. While a table is read, the content of the
// row being read goes into the cells of a one-row scratch table; at each row end those cells
// move, one per RTF cell, into a row of the table being built (rows of different lengths for
// now), with the row's and cells' properties kept beside them. When the table ends, the rows
// are laid on one grid of column boundaries (within one twip counts as the same boundary),
// cells covering several grid columns or merged vertically become spans, the table-wide
// properties come from averages over the rows and cells, and the table item is placed. Each
// open table has its own record, so tables nest.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/model/CustomMVData.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/TextItem.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableStorage.h"
#include "formats/rtf/RTFImportBuilder.h"

namespace {

// Rows times grid columns a rebuilt table may have; boundaries beyond that join the nearest
// one, so a file of many rows with ever different boundaries cannot make a huge grid.
constexpr int64_t MaxGridSlots = 4'000'000;
// Boundaries within this distance (twips) are one grid boundary.
constexpr int32_t BoundaryTolerance = 1;
// Width (twips) a cell whose right boundary does not lie right of its left edge gets.
constexpr int32_t DegenerateCellWidth = 2;
// Boundaries (twips) beyond this distance from the left edge are taken as this far.
constexpr int32_t MaxBoundary = 1 << 29;
// Width (twips) of a cell that has content but no definition in the row.
constexpr int32_t UndefinedCellWidth = 1440;

struct TRowRecord {
  TMVRTFRowProperties Props;
  std::vector<int32_t> Rights;  // right boundary of each cell of the row, twips
};

// Sums averaged when the table ends.
struct TAverage {
  int64_t Sum = 0;
  int32_t Count = 0;
  void Add(int32_t Value) {
    Sum += Value;
    ++Count;
  }
  bool Empty() const { return Count == 0; }
  int32_t Mean() const { return Count == 0 ? 0 : int32_t(Sum / Count); }
};

struct TTableRecord {
  std::unique_ptr<TMVTableItemInfo> Table;    // rows of RTF cells as read
  std::unique_ptr<TMVTableItemInfo> Scratch;  // one row: the cells of the row being read
  std::vector<TRowRecord> Rows;
  int32_t Col = 0;
  bool EndAfterRow = false;
  int32_t Level = 0;                // the reader's table level of this table
  TCustomMVData* Cell = nullptr;    // the scratch cell made the builder's current document
  TCustomMVData* Enclosing = nullptr;
  uint64_t Serial = 0;              // order of the table starts: a nested table comes later
};

int32_t Nearest(const std::vector<int32_t>& Boundaries, int32_t X) {
  auto It = std::lower_bound(Boundaries.begin(), Boundaries.end(), X);
  if (It == Boundaries.end())
    return int32_t(Boundaries.size()) - 1;
  if (It != Boundaries.begin() && int64_t(X) - *(It - 1) <= int64_t(*It) - X)
    --It;
  return int32_t(It - Boundaries.begin());
}

// Adds X to the sorted boundaries unless one lies within the tolerance (or the list is full).
void AddBoundary(std::vector<int32_t>& Boundaries, int32_t X, size_t MaxCount) {
  if (!Boundaries.empty()) {
    const int32_t Index = Nearest(Boundaries, X);
    if (std::llabs(int64_t(Boundaries[size_t(Index)]) - X) <= BoundaryTolerance || Boundaries.size() >= MaxCount)
      return;
  }
  Boundaries.insert(std::lower_bound(Boundaries.begin(), Boundaries.end(), X), X);
}

// Border sides in the order of the reader's records.
enum : int { SideLeft = 0, SideTop = 1, SideRight = 2, SideBottom = 3 };

bool HasSide(const TMVRTFParaBorder& Border, int Side) {
  return Border.Sides[Side].has_value() && Border.Sides[Side]->Style != 0;
}

TColor SideColor(const TMVRTFParaBorder& Border, int First, int Second) {
  return HasSide(Border, First) ? Border.Sides[First]->Color : HasSide(Border, Second) ? Border.Sides[Second]->Color
                                                                                       : clNone;
}

void AddBorderWidths(const TMVRTFParaBorder& Border, TAverage& Widths) {
  for (int Side = 0; Side < 4; ++Side)
    if (HasSide(Border, Side))
      Widths.Add(Border.Sides[Side]->Width);
}

TMVCellVAlign CellVAlign(uint8_t RTFValue) {
  return RTFValue == 1 ? mvcBottom : RTFValue == 2 ? mvcMiddle : mvcTop;
}

TMVAlignment RowAlignment(const TMVRTFReader& Reader) {
  if (!Reader.RowAlignmentGiven())
    return mvaLeft;
  return Reader.RowAlignment() == 1 ? mvaRight : Reader.RowAlignment() == 2 ? mvaCenter : mvaLeft;
}

// The list markers in the cells of Table and of the tables nested in them, in document order.
void CollectMarkers(const TMVTableItemInfo& Table, std::vector<std::pair<TCustomMVData*, int32_t>>& Found) {
  Table.TableRows->ForEachCell([&](int32_t, int32_t, TMVTableCellData& Cell) {
    for (int32_t I = 0; I < Cell.GetItemCount(); ++I) {
      TCustomMVItemInfo* Item = Cell.GetItem(I);
      if (dynamic_cast<TMVMarkerItemInfo*>(Item) != nullptr)
        Found.emplace_back(&Cell, I);
      else if (auto* Nested = dynamic_cast<TMVTableItemInfo*>(Item))
        CollectMarkers(*Nested, Found);
    }
  });
}

// Markers were numbered while their cells were read apart from the document; once the table is
// in place they take their places in the numbering again, in document order.
void RenumberMarkers(const TMVTableItemInfo& Table) {
  std::vector<std::pair<TCustomMVData*, int32_t>> Found;
  CollectMarkers(Table, Found);
  for (auto& [Document, Index] : Found)
    Document->RemoveMarkerFromList(static_cast<TMVMarkerItemInfo*>(Document->GetItem(Index)), false);
  for (auto& [Document, Index] : Found)
    Document->AddMarkerInList(Index);
}

// A cell without items (the table's end gives it its empty text item).
std::unique_ptr<TMVTableCellData> EmptyCell() {
  auto Cell = std::make_unique<TMVTableCellData>(nullptr);
  Cell->Clear();
  return Cell;
}

// Moves every item of From to the end of To (From's layout is dropped).
void MoveItems(TMVTableCellData& From, TCustomMVData& To) {
  for (auto& [Text, Item] : From.ExtractLastItems(From.GetItemCount()))
    To.AddItemAsIs(std::move(Text), std::move(Item));
}

class TRTFTableBuilder final : public TMVRTFTableBuilder {
public:
  explicit TRTFTableBuilder(TMVRTFDocumentBuilder& Builder) : FBuilder(Builder) {}

  void TableEvent(TMVRTFTableEventKind Kind, bool& Processed) override;
  bool FinishingTable() const override { return FFinishing; }
  // The tables around a note wait while its text is read; tables the note's text leaves open
  // end with it.
  void EnterNote() override { FNoteBoundaries.push_back(FTables.size()); }
  void LeaveNote() override;
  void Finish() override;

private:
  // A cell of the grid being built: where it starts and the RTF cell it came from.
  struct TGridCell {
    int32_t Start = 0, End = 0;  // grid columns [Start, End)
    int32_t RTFIndex = 0;
  };
  // What the table's rows and cells give the table as a whole.
  struct TTableTotals {
    TAverage HPadding, VPadding, Padding, CellBorder, RowBorder;
    int64_t HSpacing = 0, VSpacing = 0, OuterVSpacing = 0;
    bool HasHSpacing = false, HasVSpacing = false, HasCellWidths = false, SameBorderColors = true;
    bool OwnUnits = false;
    int32_t BestWidth = 0;
    bool AbsoluteWidthSeen = false;
  };

  TTableRecord& Top() { return FTables.back(); }
  // Whether an event is this builder's to take: a table is open, the builder still reads into
  // its cell (no note opened in it), and, unless Forced, the reader is at the table's level
  // (a \cell in a note without a table of its own is no cell of the table around the note).
  bool TakesEvent(bool Forced) const;
  TMVTableCellData& ScratchCell(TTableRecord& Record, int32_t Col) const;
  void EnterScratchCell(TTableRecord& Record, int32_t Col);
  void StartTable(int32_t Level);
  void EndCell();
  TRowRecord RowRead(TTableRecord& Record);
  void EndRow();
  void EndTable(bool Forced, bool& Processed);
  void StartNextTable();
  void GiveEmptyCellAParagraph();
  int32_t ContentCellCount(TTableRecord& Record);
  int32_t UndefinedCellsWithText(TTableRecord& Record, int32_t Defined);

  // Building the table item when the table ends.
  std::unique_ptr<TMVTableItemInfo> BuildTable(TTableRecord& Record, TTableTotals& Totals);
  std::vector<int32_t> Grid(const TTableRecord& Record) const;
  std::vector<TGridCell> PlaceRow(const TRowRecord& Row, const std::vector<int32_t>& Boundaries) const;
  void FillRow(TMVTableItemInfo& Table, TTableRecord& Record, int32_t RowIndex, const std::vector<TGridCell>& Cells,
               int32_t ColCount, std::vector<int32_t>& MainRowOf);
  static void GiveJoinedContent(TMVTableRow& Source, const std::vector<TGridCell>& Cells,
                                std::vector<std::unique_ptr<TMVTableCellData>>& Slots);
  void ApplyCellProperties(TMVTableCellData& Cell, const TRowRecord& Row, const TMVRTFCellProperties& Props,
                           int32_t GridWidth, TTableTotals& Totals) const;
  void ApplyCellBorders(TMVTableCellData& Cell, const TMVRTFParaBorder& Border, TTableTotals& Totals) const;
  void AddRowTotals(const TRowRecord& Row, bool FirstRow, TTableTotals& Totals, TMVTableItemInfo& Table) const;
  static void AddSpacingAndPadding(const TMVRTFRowProperties& P, bool FirstRow, TTableTotals& Totals);
  static void AddRowBorders(const TMVRTFParaBorder& Border, bool FirstRow, TTableTotals& Totals,
                            TMVTableItemInfo& Table);
  static void AddRowWidth(const TMVRTFRowProperties& P, TTableTotals& Totals);
  void ApplyTotals(TMVTableItemInfo& Table, const TTableTotals& Totals) const;
  void ApplySpacing(TMVTableItemInfo& Table, const TTableTotals& Totals) const;
  void ApplyBorderWidths(TMVTableItemInfo& Table, const TTableTotals& Totals) const;
  void FinishCells(TMVTableItemInfo& Table, const TTableTotals& Totals);
  void PlaceLeftovers(TMVTableItemInfo& Scratch, int32_t Count);

  // Tables a note left open whose documents the builder may still name: they and, from then
  // on, every scratch and unfinished table stay until the read ends, and then go in the
  // reverse order of their starts, so that no document goes before one nested in it.
  void SetAside(TTableRecord Record);
  void Retire(uint64_t Serial, std::unique_ptr<TMVTableItemInfo> Table);

  TMVRTFDocumentBuilder& FBuilder;
  std::vector<TTableRecord> FTables;
  std::vector<std::pair<uint64_t, std::unique_ptr<TMVTableItemInfo>>> FRetired;
  bool FKeepsRetired = false;
  uint64_t FNextSerial = 0;
  std::vector<size_t> FNoteBoundaries;  // tables open when each open note started
  bool FFinishing = false;
};

// --- Reading ---------------------------------------------------------------------------------------

void TRTFTableBuilder::TableEvent(TMVRTFTableEventKind Kind, bool& Processed) {
  const bool Forced = Kind == mvf_tbl_TableForcedEnd;
  if (Kind == mvf_tbl_TableStart) {
    StartTable(FBuilder.Reader().TableLevel() + 1);
    return;
  }
  if (!TakesEvent(Forced))
    return;
  switch (Kind) {
    case mvf_tbl_CellEnd:
      EndCell();
      break;
    case mvf_tbl_RowEnd:
      EndRow();
      break;
    default:
      EndTable(Forced, Processed);
      break;
  }
}

bool TRTFTableBuilder::TakesEvent(bool Forced) const {
  if (FTables.empty())
    return false;
  const TTableRecord& Record = FTables.back();
  return &FBuilder.Current() == Record.Cell && (Forced || Record.Level == FBuilder.Reader().TableLevel());
}

TMVTableCellData& TRTFTableBuilder::ScratchCell(TTableRecord& Record, int32_t Col) const {
  TMVTableRow& Row = *Record.Scratch->TableRows->GetRow(0);
  while (Row.SlotCount() <= Col)
    Row.AddCell();
  return *Row.GetCell(Col);
}

// The builder's current document becomes scratch cell Col, emptied.
void TRTFTableBuilder::EnterScratchCell(TTableRecord& Record, int32_t Col) {
  TMVTableCellData& Cell = ScratchCell(Record, Col);
  Cell.Clear();
  FBuilder.PopDocument();
  FBuilder.PushDocument(Cell);
  Record.Cell = &Cell;
}

void TRTFTableBuilder::StartTable(int32_t Level) {
  TCustomMVData& Enclosing = FBuilder.Current();
  TTableRecord Record;
  Record.Level = Level;
  Record.Enclosing = &Enclosing;
  Record.Serial = FNextSerial++;
  Record.Table = std::make_unique<TMVTableItemInfo>(0, 0, &Enclosing);
  Record.Scratch = std::make_unique<TMVTableItemInfo>(1, 1, &Enclosing);
  FTables.push_back(std::move(Record));
  TMVTableCellData& Cell = ScratchCell(Top(), 0);
  Cell.Clear();
  FBuilder.PushDocument(Cell);
  Top().Cell = &Cell;
}

void TRTFTableBuilder::EndCell() {
  if (Top().EndAfterRow)
    StartNextTable();
  TTableRecord& Record = Top();
  GiveEmptyCellAParagraph();
  // Cells past the most a row definition may have keep their content in the last one.
  if (Record.Col + 1 >= int32_t(TMVRTFReader::MaxRowCells))
    return;
  ++Record.Col;
  EnterScratchCell(Record, Record.Col);
}

// A cell that ends without items gets an empty text run in the styles of the moment, so that
// its paragraph keeps its formatting (and its list marker).
void TRTFTableBuilder::GiveEmptyCellAParagraph() {
  TCustomMVData& Cell = FBuilder.Current();
  if (Cell.GetItemCount() > 0)
    return;
  auto Item = std::make_unique<TMVTextItemInfo>(&Cell);
  Item->StyleNo = FBuilder.ChooseTextStyle(false, false);
  Item->ParaNo = FBuilder.ChooseParaStyle(rtf_ts_NewPara);
  FBuilder.PlaceItem(std::move(Item), std::string(), rtf_ts_NewPara);
}

// The row after a \lastrow row starts a table of its own; the content read for it so far goes
// with it.
void TRTFTableBuilder::StartNextTable() {
  std::unique_ptr<TMVTableItemInfo> Scratch = std::move(Top().Scratch);
  const int32_t Col = Top().Col;
  const int32_t Level = Top().Level;
  Top().Scratch = std::make_unique<TMVTableItemInfo>(1, 1, &FBuilder.Current());
  ScratchCell(Top(), 0).Clear();
  Top().Col = 0;
  bool Processed = true;
  EndTable(false, Processed);
  StartTable(Level);
  Top().Scratch = std::move(Scratch);
  Top().Col = Col;
  FBuilder.PopDocument();
  Top().Cell = &ScratchCell(Top(), Col);
  FBuilder.PushDocument(*Top().Cell);
}

// The cells of the row read: every ended cell, and the one after them when text came there.
int32_t TRTFTableBuilder::ContentCellCount(TTableRecord& Record) {
  return Record.Col + (ScratchCell(Record, Record.Col).GetItemCount() > 0 ? 1 : 0);
}

// The cells read past the row's definitions up to the last one with text: some writers end a
// row with one \cell too many.
int32_t TRTFTableBuilder::UndefinedCellsWithText(TTableRecord& Record, int32_t Defined) {
  for (int32_t Count = ContentCellCount(Record); Count > Defined; --Count)
    if (ScratchCell(Record, Count - 1).HasContent(false))
      return Count - Defined;
  return 0;
}

// The row's definition as the reader finished it, with a right boundary for every cell read:
// cells past the definitions get a width of their own, and every cell ends right of its left
// edge.
TRowRecord TRTFTableBuilder::RowRead(TTableRecord& Record) {
  const auto& RowProps = FBuilder.Reader().State().RowProps;
  TRowRecord Row;
  if (RowProps)
    Row.Props = *RowProps;
  else
    Row.Props.Cells.clear();
  const int32_t Defined = int32_t(Row.Props.Cells.size());
  const int32_t Count = Defined + UndefinedCellsWithText(Record, Defined);
  Row.Props.Cells.resize(size_t(Count));
  int32_t Left = std::clamp(Row.Props.Left, -MaxBoundary, MaxBoundary);
  for (int32_t I = 0; I < Count; ++I) {
    const int32_t Given = I < Defined ? Row.Props.Cells[size_t(I)].RightBoundary : Left + UndefinedCellWidth;
    const int32_t Right = std::max(std::clamp(Given, -MaxBoundary, MaxBoundary), Left + DegenerateCellWidth);
    Row.Rights.push_back(Right);
    Left = Right;
  }
  return Row;
}

void TRTFTableBuilder::EndRow() {
  TTableRecord& Record = Top();
  TRowRecord Row = RowRead(Record);
  Record.EndAfterRow = Row.Props.LastRow;
  if (!Row.Rights.empty()) {
    // The scratch cells become the row's cells; definitions without text get empty ones.
    TMVTableRow& Target = *Record.Table->TableRows->AddRow(0);
    TMVTableRow& Source = *Record.Scratch->TableRows->GetRow(0);
    for (int32_t I = 0; I < int32_t(Row.Rights.size()); ++I) {
      std::unique_ptr<TMVTableCellData> Cell = I < Source.SlotCount() ? Source.SetCell(I, nullptr) : EmptyCell();
      Target.InsertCellObject(I, std::move(Cell));
    }
    Record.Rows.push_back(std::move(Row));
  }
  if (FKeepsRetired) {
    Retire(Record.Serial, std::move(Record.Scratch));
    Record.Scratch = std::make_unique<TMVTableItemInfo>(1, 1, Record.Enclosing);
  } else {
    Record.Scratch->TableRows->Reset(1, 1);
  }
  Record.Col = 0;
  EnterScratchCell(Record, 0);
}

void TRTFTableBuilder::EndTable(bool Forced, bool& Processed) {
  if (!Forced && Top().Rows.empty()) {
    Processed = false;  // the reader keeps the level open
    return;
  }
  TTableRecord Record = std::move(FTables.back());
  FTables.pop_back();
  FBuilder.PopDocument();
  FFinishing = true;
  try {
    if (!Record.Rows.empty()) {
      TTableTotals Totals;
      std::unique_ptr<TMVTableItemInfo> Table = BuildTable(Record, Totals);
      Table->ParaNo = FBuilder.DefaultParaStyle(RowAlignment(FBuilder.Reader()));
      TMVTableItemInfo& Placed = *Table;
      if (FBuilder.PlaceItem(std::move(Table), std::string(), rtf_ts_NewPara, true) >= 0 && FTables.empty())
        RenumberMarkers(Placed);
    }
    // Text of a row that never ended stays, as paragraphs after the table.
    PlaceLeftovers(*Record.Scratch, ContentCellCount(Record));
  } catch (...) {
    FFinishing = false;
    throw;
  }
  FFinishing = false;
  if (FKeepsRetired) {
    Retire(Record.Serial, std::move(Record.Scratch));
    Retire(Record.Serial, std::move(Record.Table));
  }
}

void TRTFTableBuilder::SetAside(TTableRecord Record) {
  FKeepsRetired = true;
  Retire(Record.Serial, std::move(Record.Scratch));
  Retire(Record.Serial, std::move(Record.Table));
}

void TRTFTableBuilder::Retire(uint64_t Serial, std::unique_ptr<TMVTableItemInfo> Table) {
  if (Table)
    FRetired.emplace_back(Serial, std::move(Table));
}

void TRTFTableBuilder::PlaceLeftovers(TMVTableItemInfo& Scratch, int32_t Count) {
  TMVTableRow& Row = *Scratch.TableRows->GetRow(0);
  for (int32_t I = 0; I < Count && I < Row.SlotCount(); ++I) {
    TMVTableCellData* Cell = Row.GetCell(I);
    if (Cell == nullptr)
      continue;
    for (auto& [Text, Item] : Cell->ExtractLastItems(Cell->GetItemCount())) {
      const TMVRTFPosition Position = (Item->ItemOptions & mvioSameAsPrev) != 0 ? rtf_ts_ContinuePara
                                      : (Item->ItemOptions & mvioBR) != 0      ? rtf_ts_NewLine
                                                                               : rtf_ts_NewPara;
      FBuilder.PlaceItem(std::move(Item), std::move(Text), Position, true);
    }
  }
}

void TRTFTableBuilder::LeaveNote() {
  if (FNoteBoundaries.empty())
    return;
  const size_t Boundary = FNoteBoundaries.back();
  FNoteBoundaries.pop_back();
  while (FTables.size() > Boundary) {
    bool Processed = true;
    if (TakesEvent(true)) {
      EndTable(true, Processed);
    } else {
      SetAside(std::move(FTables.back()));
      FTables.pop_back();
    }
  }
}

void TRTFTableBuilder::Finish() {
  // A read that stopped early: the records and their scratch documents go, the latest started
  // first, as a nested table's documents belong to a cell of the table around it.
  while (!FTables.empty()) {
    SetAside(std::move(FTables.back()));
    FTables.pop_back();
  }
  std::stable_sort(FRetired.begin(), FRetired.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  // A note's document in one of them may hold the documents of another: none of them reaches
  // beyond itself while they go. The markers and sequence items their cells entered in the
  // lists of the documents around them leave those lists first, while the cells still lead
  // there.
  for (auto& Retired : FRetired)
    Retired.second->TableRows->ForEachCell(
        [](int32_t, int32_t, TMVTableCellData& Cell) { mvx::ForgetNumbering(Cell); });
  for (auto& Retired : FRetired)
    Retired.second->TableRows->OwnerMVData = nullptr;
  while (!FRetired.empty())
    FRetired.pop_back();
}

// --- Building the table ----------------------------------------------------------------------------

std::vector<int32_t> TRTFTableBuilder::Grid(const TTableRecord& Record) const {
  const int64_t Rows = std::max<int64_t>(1, int64_t(Record.Rows.size()));
  const size_t MaxCount =
      size_t(std::clamp<int64_t>(MaxGridSlots / Rows + 1, 2, int64_t(TMVRTFReader::MaxRowCells) + 1));
  std::vector<int32_t> Boundaries;
  for (const TRowRecord& Row : Record.Rows) {
    AddBoundary(Boundaries, Row.Props.Left, MaxCount);
    for (int32_t Right : Row.Rights)
      AddBoundary(Boundaries, Right, MaxCount);
  }
  return Boundaries;
}

// The grid columns of each RTF cell of Row; a cell merged into the one before it (or left
// without a column of its own) widens that one. The first cell reaches back to the grid's
// start and the last one to its end.
std::vector<TRTFTableBuilder::TGridCell> TRTFTableBuilder::PlaceRow(const TRowRecord& Row,
                                                                    const std::vector<int32_t>& Boundaries) const {
  const int32_t ColCount = int32_t(Boundaries.size()) - 1;
  std::vector<TGridCell> Cells;
  int32_t Start = 0;
  for (int32_t I = 0; I < int32_t(Row.Rights.size()); ++I) {
    const int32_t End = std::max(Nearest(Boundaries, Row.Rights[size_t(I)]), Start + 1);
    const bool Joins = Row.Props.Cells[size_t(I)].HMerge == 2 || Start >= ColCount;
    if (Joins && !Cells.empty()) {
      Cells.back().End = std::max(Cells.back().End, std::min(End, ColCount));
      Start = Cells.back().End;
      continue;
    }
    Cells.push_back({Start, std::min(End, ColCount), I});
    Start = Cells.back().End;
  }
  if (!Cells.empty()) {
    Cells.front().Start = 0;
    Cells.back().End = ColCount;
  }
  return Cells;
}

std::unique_ptr<TMVTableItemInfo> TRTFTableBuilder::BuildTable(TTableRecord& Record, TTableTotals& Totals) {
  const std::vector<int32_t> Boundaries = Grid(Record);
  const int32_t ColCount = std::max(1, int32_t(Boundaries.size()) - 1);
  auto Table = std::make_unique<TMVTableItemInfo>(0, 0, &FBuilder.Current());
  Table->SetColor(clNone);
  Table->SetBorderStyle(mvtbRaisedColor);
  Table->SetCellBorderStyle(mvtbLoweredColor);
  for (auto Set : {&TMVTableItemInfo::SetBorderColor, &TMVTableItemInfo::SetBorderLightColor,
                   &TMVTableItemInfo::SetCellBorderColor, &TMVTableItemInfo::SetCellBorderLightColor})
    (Table.get()->*Set)(clWindowText);
  Table->VisibleBorders().SetAll(false);
  std::vector<int32_t> MainRowOf(size_t(ColCount), -1);  // per column: the row of the cell there
  for (int32_t R = 0; R < int32_t(Record.Rows.size()); ++R) {
    const TRowRecord& Row = Record.Rows[size_t(R)];
    std::vector<TGridCell> Cells =
        Boundaries.size() < 2 ? std::vector<TGridCell>{{0, 1, 0}} : PlaceRow(Row, Boundaries);
    AddRowTotals(Row, R == 0, Totals, *Table);
    FillRow(*Table, Record, R, Cells, ColCount, MainRowOf);
    if (Row.Props.HeaderRow)
      Table->SetHeadingRowCount(R + 1);
    for (const TGridCell& Cell : Cells)
      if (TMVTableCellData* Made = Table->TableRows->GetRow(R)->GetCell(Cell.Start))
        ApplyCellProperties(*Made, Row, Row.Props.Cells[size_t(Cell.RTFIndex)],
                            Boundaries.size() < 2 ? 0 : Boundaries[size_t(Cell.End)] - Boundaries[size_t(Cell.Start)],
                            Totals);
  }
  ApplyTotals(*Table, Totals);
  FinishCells(*Table, Totals);
  return Table;
}

// Row RowIndex of Table from the RTF cells of the same row of Record.Table: each cell in the
// first slot of its columns with its column span, the other slots empty; a cell merged with the
// one above widens that cell's row span instead (its content joins that cell).
void TRTFTableBuilder::FillRow(TMVTableItemInfo& Table, TTableRecord& Record, int32_t RowIndex,
                               const std::vector<TGridCell>& Cells, int32_t ColCount,
                               std::vector<int32_t>& MainRowOf) {
  TMVTableRow& Source = *Record.Table->TableRows->GetRow(RowIndex);
  const TRowRecord& Row = Record.Rows[size_t(RowIndex)];
  std::vector<std::unique_ptr<TMVTableCellData>> Slots(static_cast<size_t>(ColCount));
  for (const TGridCell& Cell : Cells) {
    std::unique_ptr<TMVTableCellData> Content = Source.SetCell(Cell.RTFIndex, nullptr);
    const int32_t Above = MainRowOf[size_t(Cell.Start)];
    TMVTableCellData* AboveCell = Above >= 0 && Above < RowIndex ? Table.TableRows->GetRow(Above)->GetCell(Cell.Start) : nullptr;
    if (Row.Props.Cells[size_t(Cell.RTFIndex)].VMerge == 2 && AboveCell != nullptr &&
        AboveCell->ColSpan == Cell.End - Cell.Start && Above + AboveCell->RowSpan == RowIndex) {
      ++AboveCell->RowSpan;
      if (Content->HasContent(false))
        MoveItems(*Content, *AboveCell);
      continue;
    }
    Content->ColSpan = Cell.End - Cell.Start;
    Slots[size_t(Cell.Start)] = std::move(Content);
    for (int32_t C = Cell.Start; C < Cell.End; ++C)
      MainRowOf[size_t(C)] = RowIndex;
  }
  GiveJoinedContent(Source, Cells, Slots);
  TMVTableRow& Made = *Table.TableRows->AddRow(0);
  for (int32_t C = 0; C < ColCount; ++C)
    Made.InsertCellObject(C, std::move(Slots[size_t(C)]));
}

// The RTF cells still in Source were merged into a cell before them in the row: their content
// goes to the nearest such cell that has a slot of its own.
void TRTFTableBuilder::GiveJoinedContent(TMVTableRow& Source, const std::vector<TGridCell>& Cells,
                                         std::vector<std::unique_ptr<TMVTableCellData>>& Slots) {
  for (int32_t I = 0; I < Source.SlotCount(); ++I) {
    TMVTableCellData* Joined = Source.GetCell(I);
    if (Joined == nullptr || !Joined->HasContent(false))
      continue;
    TMVTableCellData* Target = nullptr;
    for (const TGridCell& Cell : Cells)
      if (Cell.RTFIndex < I && Slots[size_t(Cell.Start)])
        Target = Slots[size_t(Cell.Start)].get();
    if (Target != nullptr)
      MoveItems(*Joined, *Target);
  }
}

void TRTFTableBuilder::ApplyCellProperties(TMVTableCellData& Cell, const TRowRecord& Row,
                                           const TMVRTFCellProperties& Props, int32_t GridWidth,
                                           TTableTotals& Totals) const {
  Cell.SetColor(Props.Color);
  if (Row.Props.OwnUnits)
    Cell.SetBestHeight(Props.BestHeight);
  else if (Row.Props.Height > 0)
    Cell.SetBestHeight(FBuilder.TwipsToPixels(Row.Props.Height));
  ApplyCellBorders(Cell, Props.Border, Totals);
  if (Props.BestWidth != 0)
    Totals.HasCellWidths = true;
  if (Row.Props.OwnUnits)
    Cell.SetBestWidth(Props.BestWidth);
  else if (Totals.HasCellWidths)
    Cell.SetBestWidth(Props.BestWidth < 1 ? Props.BestWidth / 50 : FBuilder.TwipsToPixels(Props.BestWidth));
  else
    Cell.SetBestWidth(FBuilder.TwipsToPixels(GridWidth));
  Cell.SetVAlign(CellVAlign(Props.VAlign));
}

// The sides with a style show; the left (else top) side's colour is the light one, the right
// (else bottom) side's the other.
void TRTFTableBuilder::ApplyCellBorders(TMVTableCellData& Cell, const TMVRTFParaBorder& Border,
                                        TTableTotals& Totals) const {
  TMVBooleanRect Visible(false);
  Visible.SetLeft(HasSide(Border, SideLeft));
  Visible.SetTop(HasSide(Border, SideTop));
  Visible.SetRight(HasSide(Border, SideRight));
  Visible.SetBottom(HasSide(Border, SideBottom));
  Cell.SetVisibleBorders(Visible);
  AddBorderWidths(Border, Totals.CellBorder);
  Cell.SetBorderLightColor(SideColor(Border, SideLeft, SideTop));
  Cell.SetBorderColor(SideColor(Border, SideRight, SideBottom));
  if (Cell.BorderLightColor() != Cell.BorderColor() && Cell.BorderLightColor() != clNone &&
      Cell.BorderColor() != clNone)
    Totals.SameBorderColors = false;
}

void TRTFTableBuilder::AddRowTotals(const TRowRecord& Row, bool FirstRow, TTableTotals& Totals,
                                    TMVTableItemInfo& Table) const {
  AddSpacingAndPadding(Row.Props, FirstRow, Totals);
  AddRowBorders(Row.Props.Border, FirstRow, Totals, Table);
  AddRowWidth(Row.Props, Totals);
}

// In twips only: left and right spacing between cells; the first row's top and every bottom
// outside the cells, later tops between rows. Every padding side given counts once per row: the
// mean of its cells' own paddings (\clpad) where cells give one, the row's (\trpadd) standing
// for the others; left and right take the row's gap (\trgaph, half the space between the text
// of two cells) when the row gives no padding there.
void TRTFTableBuilder::AddSpacingAndPadding(const TMVRTFRowProperties& P, bool FirstRow, TTableTotals& Totals) {
  for (int Side : {SideLeft, SideRight})
    if (P.SpacingInTwips[Side]) {
      Totals.HSpacing += P.Spacing[Side];
      Totals.HasHSpacing |= P.Spacing[Side] > 0;
    }
  if (P.SpacingInTwips[SideTop]) {
    (FirstRow ? Totals.OuterVSpacing : Totals.VSpacing) += P.Spacing[SideTop];
    Totals.HasVSpacing |= P.Spacing[SideTop] > 0;
  }
  if (P.SpacingInTwips[SideBottom]) {
    Totals.OuterVSpacing += P.Spacing[SideBottom];
    Totals.HasVSpacing |= P.Spacing[SideBottom] > 0;
  }
  for (int Side = 0; Side < 4; ++Side) {
    const bool Horizontal = Side == SideLeft || Side == SideRight;
    const bool RowGives = P.PaddingInTwips[Side] || (Horizontal && P.Gap > 0);
    const int32_t RowPadding = P.PaddingInTwips[Side] ? P.Padding[Side] : P.Gap;
    TAverage Cells;
    for (const TMVRTFCellProperties& Cell : P.Cells)
      if (Cell.PaddingInTwips[Side])
        Cells.Add(Cell.Padding[Side]);
      else if (RowGives)
        Cells.Add(RowPadding);
    if (Cells.Empty() && RowGives)
      Cells.Add(RowPadding);
    if (Cells.Empty())
      continue;
    (Horizontal ? Totals.HPadding : Totals.VPadding).Add(Cells.Mean());
    Totals.Padding.Add(Cells.Mean());
  }
}

// The first row gives the table's top, left and right borders, the last one its bottom.
void TRTFTableBuilder::AddRowBorders(const TMVRTFParaBorder& Border, bool FirstRow, TTableTotals& Totals,
                                     TMVTableItemInfo& Table) {
  AddBorderWidths(Border, Totals.RowBorder);
  TMVBooleanRect& Visible = Table.VisibleBorders();
  if (FirstRow) {
    Visible.SetLeft(HasSide(Border, SideLeft));
    Visible.SetTop(HasSide(Border, SideTop));
    Visible.SetRight(HasSide(Border, SideRight));
  }
  Visible.SetBottom(HasSide(Border, SideBottom));
  for (int Side = 0; Side < 4; ++Side)
    if (HasSide(Border, Side)) {
      const TColor Color = Border.Sides[Side]->Color;
      Side == SideLeft || Side == SideTop ? Table.SetBorderLightColor(Color) : Table.SetBorderColor(Color);
    }
}

// The widest row wins; a percent width counts only while no absolute one was seen.
void TRTFTableBuilder::AddRowWidth(const TMVRTFRowProperties& P, TTableTotals& Totals) {
  Totals.OwnUnits |= P.OwnUnits;
  if (P.OwnUnits) {
    Totals.BestWidth = P.BestWidth;
  } else if (P.BestWidth > 0) {
    Totals.BestWidth = Totals.AbsoluteWidthSeen ? std::max(Totals.BestWidth, P.BestWidth) : P.BestWidth;
    Totals.AbsoluteWidthSeen = true;
  } else if (P.BestWidth < 0 && !Totals.AbsoluteWidthSeen) {
    Totals.BestWidth = std::min(Totals.BestWidth, P.BestWidth);
  }
}

void TRTFTableBuilder::ApplyTotals(TMVTableItemInfo& Table, const TTableTotals& Totals) const {
  if (Totals.SameBorderColors)
    Table.SetCellBorderStyle(mvtbColor);
  if (Table.BorderColor() == Table.BorderLightColor())
    Table.SetBorderStyle(mvtbColor);
  if (FBuilder.Settings().UseSingleCellPadding) {
    Table.SetCellPadding(FBuilder.TwipsToPixels(Totals.Padding.Mean()));
  } else {
    Table.SetCellHPadding(FBuilder.TwipsToPixels(Totals.HPadding.Mean()));
    Table.SetCellVPadding(FBuilder.TwipsToPixels(Totals.VPadding.Mean()));
  }
  ApplySpacing(Table, Totals);
  if (Totals.OwnUnits)
    Table.SetBestWidth(Totals.BestWidth);
  else if (Totals.BestWidth > 0)
    Table.SetBestWidth(FBuilder.TwipsToPixels(Totals.BestWidth - Totals.RowBorder.Mean()));
  else
    Table.SetBestWidth(Totals.BestWidth / 50);
  ApplyBorderWidths(Table, Totals);
  if (FBuilder.Settings().AutoHideTableGridLines) {
    TMVTableOptions Options = Table.Options();
    Options.Include(mvtoHideGridLines);
    Table.SetOptions(Options);
  }
}

void TRTFTableBuilder::ApplySpacing(TMVTableItemInfo& Table, const TTableTotals& Totals) const {
  const int32_t Rows = Table.GetRowCount();
  if (Totals.HasVSpacing) {
    if (Rows > 1)
      Table.SetCellVSpacing(FBuilder.TwipsToPixels(int32_t(Totals.VSpacing / (Rows - 1))));
    Table.SetBorderVSpacing(FBuilder.TwipsToPixels(int32_t(Totals.OuterVSpacing)));
  } else {
    Table.SetCellVSpacing(-1);
    Table.SetBorderVSpacing(-1);
  }
  Table.SetCellHSpacing(Totals.HasHSpacing ? FBuilder.TwipsToPixels(int32_t(Totals.HSpacing / Rows)) : -1);
  Table.SetBorderHSpacing(Table.CellHSpacing());
}

// Average widths; a thin border stays one pixel. Without spacing, a table border as wide as the
// cells' is left to them.
void TRTFTableBuilder::ApplyBorderWidths(TMVTableItemInfo& Table, const TTableTotals& Totals) const {
  auto Width = [&](const TAverage& Average) {
    const int32_t Pixels = FBuilder.TwipsToPixels(Average.Mean());
    return Pixels == 0 && Average.Mean() > 4 ? 1 : Pixels;
  };
  if (!Totals.CellBorder.Empty())
    Table.SetCellBorderWidth(Width(Totals.CellBorder));
  if (!Totals.RowBorder.Empty())
    Table.SetBorderWidth(Width(Totals.RowBorder));
  if (!Totals.HasHSpacing && !Totals.HasVSpacing && Table.BorderWidth() == Table.CellBorderWidth()) {
    Table.SetBorderWidth(0);
    Table.SetBorderHSpacing(0);
    Table.SetBorderVSpacing(0);
  }
}

// Widths lose the padding on both sides, and every empty cell gets one empty text item.
void TRTFTableBuilder::FinishCells(TMVTableItemInfo& Table, const TTableTotals& Totals) {
  const int32_t Padding = 2 * Table.CellHPadding();
  const int32_t TextStyle = FBuilder.DefaultTextStyle();
  const int32_t ParaStyle = FBuilder.DefaultParaStyle(mvaLeft);
  Table.TableRows->ForEachCell([&](int32_t, int32_t, TMVTableCellData& Cell) {
    if (!Totals.OwnUnits && Cell.BestWidth() > Padding)
      Cell.SetBestWidth(Cell.BestWidth() - Padding);
    if (Cell.GetItemCount() > 0)
      return;
    auto Item = std::make_unique<TMVTextItemInfo>(&Cell);
    Item->StyleNo = TextStyle;
    Item->ParaNo = ParaStyle;
    Cell.AddItemAsIs(std::string(), std::move(Item));
  });
}

}  // namespace

std::unique_ptr<TMVRTFTableBuilder> MakeRTFTableBuilder(TMVRTFDocumentBuilder& Builder) {
  return std::make_unique<TRTFTableBuilder>(Builder);
}
