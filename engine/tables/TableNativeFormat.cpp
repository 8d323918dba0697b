#include "engine/tables/TableNativeFormat.h"

#include "engine/tables/TableItem.h"
#include "engine/tables/TableLayout.h"
#include "engine/tables/TablePrinting.h"
#include "engine/tables/TableStorage.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "engine/model/NativeRecords.h"
#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/PropertyRegistry.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* SWrongEndOfCells = "Wrong end of cells list";
constexpr const char* SBadTableSize = "Invalid table size";
constexpr const char* SBadCellSpan = "Invalid cell span";
constexpr const char* SBadRowVAlign = "Invalid row alignment";
constexpr const char* SBadRowList = "Invalid row list";
constexpr const char* SBadTableLength = "Invalid table length";
constexpr const char* SStreamInUse = "Marrowlet Error";
constexpr int32_t TableStreamMode = 2;  // the header's stream mode of a binary component block

// The table's SaveInfo is Info while the guard lives; the previous one comes back afterwards,
// also when the operation fails. A second operation on the same table is refused.
class TSaveInfoGuard {
public:
  TSaveInfoGuard(TMVTableItemInfo& Table, TMVTableStreamSaveInfo& Info) : FTable(Table), FPrevious(Table.SaveInfo) {
    if (FPrevious != nullptr)
      throw EMarrowViewError(SStreamInUse);
    Table.SaveInfo = &Info;
    Table.BeginBusy();
  }
  ~TSaveInfoGuard() {
    FTable.EndBusy();
    FTable.SaveInfo = FPrevious;
  }
  TSaveInfoGuard(const TSaveInfoGuard&) = delete;
  TSaveInfoGuard& operator=(const TSaveInfoGuard&) = delete;

private:
  TMVTableItemInfo& FTable;
  TMVTableStreamSaveInfo* FPrevious;
};

// The cell's no-store mark set for a scope (when On) and cleared at its end.
class TNoStoreScope {
public:
  TNoStoreScope(TMVTableCellData& Cell, bool On) : FCell(Cell) { Cell.NoStore = On; }
  ~TNoStoreScope() { FCell.NoStore = false; }
  TNoStoreScope(const TNoStoreScope&) = delete;
  TNoStoreScope& operator=(const TNoStoreScope&) = delete;

private:
  TMVTableCellData& FCell;
};

// Whether the cell at (Row, Col) is part of the selection being saved: a selected cell, or the
// edited cell that stands for the selection.
bool IsWrittenAsSelected(const TMVTableItemInfo& Table, int32_t Row, int32_t Col) {
  int32_t EditedRow = -1;
  int32_t EditedCol = -1;
  if (Table.GetEditedCell(EditedRow, EditedCol) != nullptr && EditedRow == Row && EditedCol == Col)
    return true;
  return Table.IsCellSelected(Row, Col);
}

void CheckBestSize(int32_t Size) {
  if (Size < -mvx::MaxTableBestSize || Size > mvx::MaxTableBestSize)
    throw EReadError(SBadTableLength);
}

// The lengths the layout adds up, checked after the table's properties were read. A spacing
// may be negative: the borders on either side of it then overlap (collapsed borders, as the
// RTF reader builds tables that give no spacing); widths and paddings may not.
void CheckTableLengths(const TMVTableItemInfo& Table) {
  const int32_t Widths[] = {Table.BorderWidth(),  Table.CellBorderWidth(), Table.CellHPadding(),
                            Table.CellVPadding(), Table.HRuleWidth(),      Table.VRuleWidth()};
  for (const int32_t Width : Widths)
    if (Width < 0 || Width > mvx::MaxTableLength)
      throw EReadError(SBadTableLength);
  const int32_t Spacings[] = {Table.BorderHSpacing(), Table.BorderVSpacing(), Table.CellHSpacing(),
                              Table.CellVSpacing()};
  for (const int32_t Spacing : Spacings)
    if (Spacing < -mvx::MaxTableLength || Spacing > mvx::MaxTableLength)
      throw EReadError(SBadTableLength);
  CheckBestSize(Table.BestWidth());
}

}  // namespace

TMVTableStreamSaveInfo::TMVTableStreamSaveInfo(const TMVTableItemInfo& Table)
    : SaveRowCount(Table.GetRowCount()), SaveColCount(Table.GetColCount()) {}

// --- The component wrappers ------------------------------------------------------------------------

const TTypeInfo& TD::StaticType() {
  return mvx::DefineType<TD, TComponent>("TD", [](auto& B) {
    B.Object("C", [](const TD& Self) -> TPersistent* { return Self.C(); });
  });
}

TMVTableSW::TMVTableSW(TMVTableItemInfo& Table) : FTable(Table), FCellStreamer(std::make_unique<TD>(*this)) {}

TMVTableSW::~TMVTableSW() = default;

const TTypeInfo& TMVTableSW::StaticType() {
  return mvx::DefineType<TMVTableSW, TComponent>("TMVTableSW", [](auto& B) {
    B.Object("T", [](const TMVTableSW& Self) -> TPersistent* { return Self.T(); });
  });
}

TMVTableStreamSaveInfo& TMVTableSW::Info() const { return *FTable.SaveInfo; }

void TMVTableSW::DefineProperties(TFiler& Filer) {
  TComponent::DefineProperties(Filer);
  Filer.DefineProperty(
      "C", [this](TReader& Reader) { ReadCells(Reader); }, [this](TWriter& Writer) { WriteCells(Writer); }, true);
  const std::vector<int32_t> Rows = WrittenRows();
  const TMVTableRows& Grid = *FTable.TableRows;
  const bool AnyVAlign = std::any_of(Rows.begin(), Rows.end(), [&](int32_t R) { return Grid.GetRow(R)->VAlign != mvcTop; });
  const bool AnyBreak = std::any_of(Rows.begin(), Rows.end(), [&](int32_t R) { return Grid.GetRow(R)->PageBreakBefore; });
  Filer.DefineProperty(
      "RowVAlign", [this](TReader& Reader) { ReadRowVAlign(Reader); },
      [this](TWriter& Writer) { WriteRowVAlign(Writer); }, AnyVAlign);
  Filer.DefineProperty(
      "RowPageBreakBefore", [this](TReader& Reader) { ReadRowPageBreaks(Reader); },
      [this](TWriter& Writer) { WriteRowPageBreaks(Writer); }, AnyBreak);
}

std::vector<int32_t> TMVTableSW::WrittenRows() const {
  std::vector<int32_t> Rows;
  if (FTable.SaveInfo == nullptr)
    return Rows;
  const TMVTableStreamSaveInfo& I = Info();
  const int32_t Count = FTable.GetRowCount();
  for (int32_t R = 0; R < HeadingRowsWritten(); ++R)
    Rows.push_back(R);
  for (int32_t R = I.SaveStartRow; R < I.SaveStartRow + I.SaveRowCount && R < Count; ++R)
    if (R >= 0)
      Rows.push_back(R);
  return Rows;
}

int32_t TMVTableSW::HeadingRowsWritten() const {
  if (!Info().SaveHeadingRows)
    return 0;
  return std::clamp(FTable.HeadingRowCount(), 0, FTable.GetRowCount());
}

// --- Writing the cells --------------------------------------------------------------------------------

void TMVTableSW::WriteCells(TWriter& Writer) {
  const TMVTableStreamSaveInfo& I = Info();
  const int32_t Headings = HeadingRowsWritten();
  Writer.WriteInteger(Headings + I.SaveRowCount);
  if (Headings + I.SaveRowCount <= 0)
    return;
  Writer.WriteInteger(I.SaveColCount);
  Writer.WriteListBegin();
  for (int32_t R = 0; R < Headings; ++R)
    WriteRowCells(Writer, R, false, false);
  for (int32_t R = I.SaveStartRow; R < I.SaveStartRow + I.SaveRowCount; ++R)
    WriteRowCells(Writer, R, true, R == I.SaveStartRow);
  Writer.WriteListEnd();
}

void TMVTableSW::WriteRowCells(TWriter& Writer, int32_t Row, bool Body, bool FirstBodyRow) {
  TMVTableStreamSaveInfo& I = Info();
  const int32_t EndCol = I.SaveStartCol + I.SaveColCount;
  // Spans are clipped to the written rectangle: its bottom is the part's last row for body
  // rows, the heading rows' end for heading rows.
  const int32_t EndRow = Body ? I.SaveStartRow + I.SaveRowCount : HeadingRowsWritten();
  for (int32_t Col = I.SaveStartCol; Col < EndCol; ++Col) {
    int32_t MainRow = -1;
    int32_t MainCol = -1;
    TMVTableCellData* Cell = CellWrittenAt(Row, Col, Body, FirstBodyRow, MainRow, MainCol);
    if (Cell == nullptr)
      continue;
    Writer.WriteInteger(std::min(MainCol + Cell->ColSpan, EndCol) - Col);
    Writer.WriteInteger(std::min(MainRow + Cell->RowSpan, EndRow) - Row);
    // A page part shows a cut cell's page of its own, which the cell writes for its document.
    if (I.SavePart != nullptr && Body) {
      const int32_t EndOfCell = std::min(MainRow + Cell->RowSpan, FTable.GetRowCount()) - 1;
      I.SaveCellPage = I.SavePart->CellPageShown(Row - I.SaveStartRow, MainRow, MainCol, EndOfCell);
      I.SaveCellCopy = I.SaveCellPage >= 0 ? I.SavePart->CellCopy(MainRow, MainCol) : nullptr;
    }
    // Saving the selection: a cell outside it is written with its spans and properties only.
    TNoStoreScope NoStore(*Cell, I.SaveSelectionOnly && !IsWrittenAsSelected(FTable, MainRow, MainCol));
    FCellStreamer->SetCell(Cell);
    Writer.WriteComponent(*FCellStreamer);
    FCellStreamer->SetCell(nullptr);
    I.SaveCellCopy = nullptr;
    I.SaveCellPage = 1;
  }
}

TMVTableCellData* TMVTableSW::CellWrittenAt(int32_t Row, int32_t Col, bool Body, bool FirstBodyRow, int32_t& MainRow,
                                            int32_t& MainCol) const {
  const TMVTableStreamSaveInfo& I = Info();
  // A covered slot is written only at the first row or column of the written rectangle (below):
  // the others are passed over without looking for their main cell, which costs a walk over the
  // cell's area, so that a large merged cell is written in time linear in its slots.
  const TMVTableRow* Line = Row >= 0 && Row < FTable.TableRows->Count() ? FTable.TableRows->GetRow(Row) : nullptr;
  if (Line != nullptr && Col >= 0 && Col < Line->SlotCount() && Line->GetCell(Col) == nullptr) {
    if (!Body)
      return nullptr;
    if (I.SavePart != nullptr ? !FirstBodyRow : Row > I.SaveStartRow && Col > I.SaveStartCol)
      return nullptr;
  }
  TMVTableCellData* Cell = FTable.TableRows->GetMainCell(Row, Col, MainRow, MainCol);
  if (Cell == nullptr)
    return nullptr;
  if (MainRow == Row && MainCol == Col)
    return Cell;
  if (!Body)
    return nullptr;
  // A covered slot: the covering cell is written once, at the first slot of the written
  // rectangle it covers, when it begins above or left of that rectangle. A page part starts
  // at its first row and covers every column.
  if (I.SavePart != nullptr)
    return FirstBodyRow && MainRow < Row && MainCol == Col ? Cell : nullptr;
  const int32_t FirstCol = std::max(MainCol, I.SaveStartCol);
  const int32_t FirstRow = std::max(MainRow, I.SaveStartRow);
  return Col == FirstCol && Row == FirstRow ? Cell : nullptr;
}

// --- Reading the cells --------------------------------------------------------------------------------

void TMVTableSW::ReadCells(TReader& Reader) {
  // The edited cell is about to go: its items come back from the editor first.
  FTable.DestroyInplaceEditor(true);
  FTable.Layout->Clear();
  FTable.MarkChanged();
  // A grid read halfway has slots no cell covers: on failure the table keeps its earlier rows.
  TMVTableRows& Rows = *FTable.TableRows;
  std::vector<std::unique_ptr<TMVTableRow>> Earlier;
  while (Rows.Count() > 0)
    Earlier.push_back(Rows.DeleteWithoutFree(Rows.Count() - 1));
  try {
    ReadGrid(Reader);
  } catch (...) {
    Rows.Clear();
    while (!Earlier.empty()) {
      Rows.InsertRowObject(Rows.Count(), std::move(Earlier.back()));
      Earlier.pop_back();
    }
    throw;
  }
}

void TMVTableSW::ReadGrid(TReader& Reader) {
  const int32_t RowCount = Reader.ReadInteger();
  if (RowCount < 0)
    throw EReadError(SBadTableSize);
  if (RowCount == 0) {
    FTable.TableRows->Reset(0, 0);
    return;
  }
  const int32_t ColCount = Reader.ReadInteger();
  // Each row and column needs bytes of its own in a sound stream; the slots are held before
  // the cells are read, so their number is bounded as well.
  const int64_t Left = Reader.Stream().Remaining();
  if (ColCount < 1 || RowCount > Left || ColCount > Left || int64_t(RowCount) * ColCount > mvx::MaxTableSlots)
    throw EReadError(SBadTableSize);
  // The grid starts as empty slots; every cell is made when the stream gives it, so a large
  // merged cell costs one document, not one per slot it covers.
  TMVTableRows& Rows = *FTable.TableRows;
  Rows.Reset(RowCount, 0);
  for (int32_t R = 0; R < RowCount; ++R)
    for (int32_t C = 0; C < ColCount; ++C)
      Rows.GetRow(R)->InsertEmptySlot(C);
  std::vector<bool> Covered(size_t(RowCount) * size_t(ColCount), false);
  Reader.ReadListBegin();
  for (int32_t R = 0; R < RowCount; ++R)
    for (int32_t C = 0; C < ColCount; ++C)
      if (!Covered[size_t(R) * size_t(ColCount) + size_t(C)])
        ReadCell(Reader, R, C, Covered);
  if (!Reader.EndOfList())
    throw EReadError(SWrongEndOfCells);
  Reader.ReadListEnd();
}

void TMVTableSW::ReadCell(TReader& Reader, int32_t Row, int32_t Col, std::vector<bool>& Covered) {
  if (Reader.EndOfList())
    throw EReadError(SWrongEndOfCells);
  const int32_t ColSpan = Reader.ReadInteger();
  const int32_t RowSpan = Reader.ReadInteger();
  if (ColSpan < 1 || RowSpan < 1)
    throw EReadError(SBadCellSpan);
  TMVTableRows& Rows = *FTable.TableRows;
  const int32_t ColCount = Rows.GetColCount();
  // Spans reaching past the grid are cut to it; a span over a slot an earlier cell covers
  // would leave two cells claiming it.
  const int32_t Cols = std::min(ColSpan, ColCount - Col);
  const int32_t Spanned = std::min(RowSpan, Rows.Count() - Row);
  for (int32_t R = Row; R < Row + Spanned; ++R)
    for (int32_t C = Col; C < Col + Cols; ++C) {
      const size_t Slot = size_t(R) * size_t(ColCount) + size_t(C);
      if (Covered[Slot])
        throw EReadError(SBadCellSpan);
      Covered[Slot] = true;
    }
  TMVTableRow& Owner = *Rows.GetRow(Row);
  Owner.SetCell(Col, std::make_unique<TMVTableCellData>(&Owner));
  TMVTableCellData* Cell = Owner.GetCell(Col);
  Cell->ColSpan = Cols;
  Cell->RowSpan = Spanned;
  FCellStreamer->SetCell(Cell);
  try {
    Reader.ReadComponent(*FCellStreamer);
  } catch (...) {
    FCellStreamer->SetCell(nullptr);
    throw;
  }
  FCellStreamer->SetCell(nullptr);
  CheckBestSize(Cell->BestWidth());
  CheckBestSize(Cell->BestHeight());
}

// --- Row alignment and page breaks -----------------------------------------------------------------

template <class TWriteValue>
void TMVTableSW::WriteRowList(TWriter& Writer, TWriteValue WriteValue) {
  Writer.WriteListBegin();
  for (int32_t R : WrittenRows())
    WriteValue(*FTable.TableRows->GetRow(R));
  Writer.WriteListEnd();
}

void TMVTableSW::WriteRowVAlign(TWriter& Writer) {
  WriteRowList(Writer, [&](const TMVTableRow& Row) { Writer.WriteInteger(Row.VAlign); });
}

void TMVTableSW::ReadRowVAlign(TReader& Reader) {
  ReadRowList(Reader, [&](TMVTableRow& Row) {
    const int32_t Value = Reader.ReadInteger();
    if (Value < mvcTop || Value > mvcVDefault)
      throw EReadError(SBadRowVAlign);
    Row.VAlign = TMVCellVAlign(Value);
  });
}

void TMVTableSW::WriteRowPageBreaks(TWriter& Writer) {
  WriteRowList(Writer, [&](const TMVTableRow& Row) { Writer.WriteBoolean(Row.PageBreakBefore); });
}

void TMVTableSW::ReadRowPageBreaks(TReader& Reader) {
  ReadRowList(Reader, [&](TMVTableRow& Row) { Row.PageBreakBefore = Reader.ReadBoolean(); });
}

template <class TReadValue>
void TMVTableSW::ReadRowList(TReader& Reader, TReadValue ReadValue) {
  Reader.ReadListBegin();
  for (int32_t R = Info().SaveStartRow; !Reader.EndOfList(); ++R) {
    if (R < 0 || R >= FTable.GetRowCount())
      throw EReadError(SBadRowList);
    ReadValue(*FTable.TableRows->GetRow(R));
  }
  Reader.ReadListEnd();
}

namespace mvx {

// --- Component streams ---------------------------------------------------------------------------------

void WriteTableComponent(TMVTableItemInfo& Table, TStream& Stream, TMVTableStreamSaveInfo& Info) {
  TSaveInfoGuard Guard(Table, Info);
  TMVTableSW Wrapper(Table);
  TWriter Writer(Stream);
  Writer.WriteRootComponent(Wrapper);
}

void ReadTableComponent(TMVTableItemInfo& Table, TStream& Stream, TMVTableStreamSaveInfo& Info) {
  TSaveInfoGuard Guard(Table, Info);
  TMVTableSW Wrapper(Table);
  TReader Reader(Stream);
  Reader.ReadRootComponent(Wrapper);
  CheckTableLengths(Table);
}

void SaveRowsToStream(TMVTableItemInfo& Table, TMVMemoryStream& Stream, int32_t StartRow, int32_t RowCount) {
  // Rows outside the table would be announced but never written.
  TMVTableStreamSaveInfo Info(Table);
  Info.SaveStartRow = std::clamp(StartRow, 0, Table.GetRowCount());
  Info.SaveRowCount = std::clamp(RowCount, 0, Table.GetRowCount() - Info.SaveStartRow);
  WriteTableComponent(Table, Stream, Info);
}

void LoadRowsFromStream(TMVTableItemInfo& Table, TMVMemoryStream& Stream) {
  TMVTableStreamSaveInfo Info(Table);
  Info.SaveStartRow = 0;
  const TMVTableItemInfo::TPropertyChange Plain(Table);  // setters store without undo
  ReadTableComponent(Table, Stream, Info);
}

// --- The item record ------------------------------------------------------------------------------------

namespace {

std::string ParaReference(TCustomMVData& Data, int32_t ParaNo, bool ContinueLine) {
  if (ContinueLine)
    return "-1";
  auto* Style = dynamic_cast<TMVStyle*>(Data.GetMVStyle());
  if (Style != nullptr && ParaNo >= 0 && ParaNo < Style->ParaStyles().Count() &&
      Data.GetMVFOptions().Contains(mvfoUseStyleNames))
    return MVFQuote(Style->ParaStyles().Items(ParaNo)->StyleName());
  return std::to_string(ParaNo);
}

std::vector<std::string> TableExtraPropertyLines(const TMVTableItemInfo& Table) {
  std::vector<std::string> Lines = MVFItemExtraPropertyLines(Table);
  if (!Table.BackgroundImageFileName().empty())
    Lines.push_back(std::string(GetStrExtraPropName(mvespImageFileName)) + "=" +
                    MVFSingleLine(Table.BackgroundImageFileName()));
  return Lines;
}

// The rows and columns WriteTable covers.
TMVTableStreamSaveInfo RecordSaveInfo(const TMVTableItemInfo& Table, bool SelectionOnly, const TMVTablePrintPart* Part) {
  TMVTableStreamSaveInfo Info(Table);
  if (Part != nullptr) {
    Info.SaveHeadingRows = true;
    Info.SavePart = Part;
    Info.SaveStartRow = Part->GetPageBreakOffset();
    Info.SaveRowCount = Part->RowPositionCount();
  }
  int32_t Top = 0, Left = 0, Cols = 0, Rows = 0;
  if (SelectionOnly && Table.GetNormalizedSelectionBounds(true, Top, Left, Cols, Rows)) {
    Info.SaveSelectionOnly = true;
    Info.SaveStartRow = Top;
    Info.SaveStartCol = Left;
    Info.SaveRowCount = Rows;
    Info.SaveColCount = Cols;
  }
  return Info;
}

}  // namespace

void WriteTable(TStream& Stream, TCustomMVData& Data, int32_t ItemNo, bool SelectionOnly,
                const TMVTablePrintPart* Part, bool ContinueLine) {
  auto& Table = static_cast<TMVTableItemInfo&>(*Data.GetItem(ItemNo));
  // A table split across pages writes the part of the page being saved.
  if (Part == nullptr && !SelectionOnly)
    Part = Table.SavingPagePart;
  // The component is built first: a table that cannot be written leaves nothing behind.
  TMVTableStreamSaveInfo Info = RecordSaveInfo(Table, SelectionOnly, Part);
  TMVMemoryStream Component;
  WriteTableComponent(Table, Component, Info);
  const bool Binary = Data.GetMVFOptions().Contains(mvfoSaveBinary);
  const std::vector<std::string> Extra = TableExtraPropertyLines(Table);
  int32_t Options = Table.ItemOptions & 15;
  if (ContinueLine)
    Options = (Options | mvioSameAsPrev) & ~(mvioPageBreakBefore | mvioBR);
  MVFWriteStringLine(Stream, Format("%d %d %s %d %d %s ", {mvsTable, int32_t(Extra.size()) + 3,
                                                            ParaReference(Data, Table.ParaNo, ContinueLine), Options,
                                                            Binary ? TableStreamMode : 0, MVFTagToText(Table.Tag)}));
  MVFWriteStringLine(Stream, MVFSingleLine(Data.GetItemTextRaw(ItemNo)));
  for (const std::string& Line : Extra)
    MVFWriteStringLine(Stream, Line);
  MVFWriteStringLine(Stream, "1");
  if (Binary)
    MVFWriteBinaryBlock(Stream, Component.Bytes());
  else
    MVFWriteStringLine(Stream, MVFStringToHexText(Component.Bytes()));
}

bool TableMVFLineIsBinary(int32_t SaveFormat, int32_t LineIndex, int32_t Count) {
  return SaveFormat == TableStreamMode && Count >= 3 && LineIndex == Count - 1;
}

bool ReadTableMVFLine(TMVTableItemInfo& Table, std::string_view Line, int32_t LineIndex, int32_t Count,
                      int32_t SaveFormat, TMVFItemReadState& State) {
  if (Count < 3)
    return false;  // no room for the name, the marker and the component
  if (LineIndex == 0) {
    State.Name = std::string(Line);
    return true;
  }
  if (LineIndex == Count - 2)
    return true;  // the marker before the component ("1")
  if (LineIndex < Count - 2) {
    ReadMVFExtraProperty(Table, std::string(Line));
    return true;
  }
  TMVMemoryStream Component;
  if (SaveFormat == TableStreamMode)
    Component.WriteString(std::string(Line));
  else if (!MVFHexTextToStream(Line, Component))
    return false;
  Component.SetPosition(0);
  try {
    TMVTableStreamSaveInfo Info(Table);
    ReadTableComponent(Table, Component, Info);
    return true;
  } catch (const Exception& E) {
    State.Reason = E.Message();
  } catch (const std::exception& E) {
    State.Reason = E.what();
  }
  return false;
}

void RegisterTableNativeFormat() {
  TMVFItemHandler Handler;
  Handler.Save = [](TStream& Stream, TCustomMVData& Data, int32_t ItemNo, bool ContinueLine) {
    WriteTable(Stream, Data, ItemNo, false, nullptr, ContinueLine);
  };
  Handler.SaveSelection = [](TStream& Stream, TCustomMVData& Data, int32_t ItemNo, bool ContinueLine) {
    WriteTable(Stream, Data, ItemNo, true, nullptr, ContinueLine);
  };
  Handler.LineIsBinary = TableMVFLineIsBinary;
  Handler.ReadLine = [](TCustomMVItemInfo& Item, std::string_view Line, int32_t LineIndex, int32_t Count,
                        int32_t SaveFormat, TMVFItemReadState& State) {
    auto* Table = dynamic_cast<TMVTableItemInfo*>(&Item);
    return Table != nullptr && ReadTableMVFLine(*Table, Line, LineIndex, Count, SaveFormat, State);
  };
  SetMVFItemHandler(mvsTable, std::move(Handler));
}

}  // namespace mvx
