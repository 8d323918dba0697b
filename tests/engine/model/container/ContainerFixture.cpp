/*
 * Builds the small documents the container tests run on and turns a finished document into plain
 * strings and numbers that a test can compare. A cell reaches its parent and root through the
 * table item it refers to, whose Owner is the document holding the table. Sub-documents are walked
 * with a position object that the caller keeps between calls.
 */
#include "ContainerFixture.h"

#include "engine/model/TextItem.h"

namespace mvx::test {

namespace {
std::unique_ptr<TCustomMVItemInfo> MakeTable(TCustomMVData* D) { return std::make_unique<TTestTableItem>(D); }

class TTablePosition : public TMVSubDataPosition {
public:
  size_t Cell = 0;
};
}  // namespace

const TMVItemClass TTestTableItem::ClassInfo = {"TTestTableItem", &TMVFullLineItemInfo::ClassInfo, MakeTable};

std::unique_ptr<TTestStyleSheet> TTestStyleSheet::Make(int32_t Text, int32_t Para, int32_t List) {
  auto Sheet = std::make_unique<TTestStyleSheet>();
  // The order must match the values of mvskText, mvskPara and mvskList, because Styles is indexed
  // by kind.
  const int32_t Counts[3] = {Text, Para, List};
  const char Prefix[3] = {'T', 'P', 'L'};
  for (int Kind = 0; Kind < 3; ++Kind)
    for (int32_t I = 0; I < Counts[Kind]; ++I) {
      TTestStyle Style;
      Style.Name = std::string(1, Prefix[Kind]) + std::to_string(I);
      Sheet->Styles[Kind].push_back(Style);
    }
  return Sheet;
}

TCustomMVData* TTestCellData::GetParentData() const { return FTable.Owner; }
TCustomMVData* TTestCellData::GetRootData() const { return FTable.Owner->GetRootData(); }
TCustomMVData* TTestCellData::GetAbsoluteRootData() const { return FTable.Owner->GetAbsoluteRootData(); }

int32_t TTestCellData::GetParentInfo(std::unique_ptr<TMVParentLocation>& Location) const {
  Location = std::make_unique<TTestCellLocation>(FCell);
  // The item number is looked up on each call, not stored in the cell.
  return FTable.Owner->GetItemNo(&FTable);
}

// With two cells, mvsdFirst gives cell 0, the next call cell 1, and the one after moves to 2,
// where 2 < 2 fails and nullptr ends the walk. The position must come from this method, since the
// cast is unchecked.
TCustomMVData* TTestTableItem::GetSubMVData(std::unique_ptr<TMVSubDataPosition>& Position, TMVSubDataKind Kind) {
  if (Kind == mvsdFirst) {
    Position = std::make_unique<TTablePosition>();
  } else if (Kind == mvsdNext && Position) {
    ++static_cast<TTablePosition&>(*Position).Cell;
  } else {
    return nullptr;
  }
  const size_t Cell = static_cast<TTablePosition&>(*Position).Cell;
  return Cell < Cells.size() ? Cells[Cell].get() : nullptr;
}

std::string Texts(const TCustomMVData& Document) {
  std::string Result;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I) {
    if (I > 0)
      Result += "|";
    // A marker shows as "#" whatever its text is.
    Result += Document.GetItem(I)->StyleNo == mvsListMarker ? "#" : Document.GetItemTextRaw(I);
  }
  return Result;
}

std::vector<int> Options(const TCustomMVData& Document) {
  std::vector<int> Result;
  for (int32_t I = 0; I < Document.GetItemCount(); ++I)
    Result.push_back(Document.GetItemOptions(I));
  return Result;
}

std::unique_ptr<TCustomMVItemInfo> MakeMarker(TCustomMVData* Document) {
  auto Marker = std::make_unique<TMVRectItemInfo>(Document);
  Marker->StyleNo = mvsListMarker;
  return Marker;
}

std::unique_ptr<TCustomMVItemInfo> MakeText(TCustomMVData* Document, int32_t StyleNo, int32_t ParaNo, uint8_t Opts) {
  auto Item = std::make_unique<TMVTextItemInfo>(Document);
  Item->StyleNo = StyleNo;
  Item->ParaNo = ParaNo;
  Item->ItemOptions = Opts;
  return Item;
}

}  // namespace mvx::test
