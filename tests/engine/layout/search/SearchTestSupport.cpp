/*
 * Builds documents for search tests and prints their selection, and lets one item hold further
 * documents as cells. A test adds its items and then calls Format, since the selection is read by
 * draw item number. TCellsItem owns its cells and hands them out one at a time: the caller keeps a
 * position object that tells where the walk stands, and Chosen remembers the cell picked for
 * editing.
 */
#include "SearchTestSupport.h"

#include "engine/model/TextItem.h"

namespace mvx::searchtest {

namespace {

class TCellPosition : public TMVSubDataPosition {
public:
  explicit TCellPosition(int32_t Index) : Index(Index) {}
  int32_t Index;
};

}  // namespace

TSearchDocument::TSearchDocument() {
  Sheet.TextStyles().Items(UnicodeStyleNo)->SetUnicode(true);
  Doc.ClientWidth = 400;
  Doc.ClientHeight = 400;
}

void TSearchDocument::Add(const std::string& Text, bool SameLine, int32_t StyleNo) {
  Doc.AddTextNoTag(Text, StyleNo, SameLine ? -1 : 0);
}

void TSearchDocument::AddWide(const std::u16string& Text, bool SameLine) {
  Doc.AddTextW(Text, UnicodeStyleNo, SameLine ? -1 : 0, int32_t(0));
}

void TSearchDocument::AddTab() {
  auto Tab = std::make_unique<TMVTabItemInfo>(&Doc);
  // -1 puts the tab on the line of the item before it.
  Tab->ParaNo = -1;
  Doc.AddItem("", std::move(Tab));
}

void TSearchDocument::Format(int32_t Width) {
  Doc.ClientWidth = Width;
  Doc.Format(false);
}

std::string TSearchDocument::Selection() const {
  return SelectionOf(Doc);
}

std::unique_ptr<TSearchData> TSearchDocument::NewCell() const {
  auto Cell =
      std::make_unique<TSearchData>(const_cast<TMVStyle*>(&Sheet), const_cast<TQtCanvas*>(&Canvas));
  Cell->ClientWidth = 200;
  Cell->ClientHeight = 400;
  return Cell;
}

std::string SelectionOf(const TCustomMVFormattedData& Doc) {
  if (Doc.SelStartDrawNo < 0 || Doc.SelEndDrawNo < 0)
    return "none";
  int32_t StartNo = -1, EndNo = -1, StartOffs = 0, EndOffs = 0;
  Doc.GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
  return std::to_string(StartNo) + ":" + std::to_string(StartOffs) + "-" + std::to_string(EndNo) +
         ":" + std::to_string(EndOffs);
}

TCellsItem::TCellsItem(TCustomMVData* Document, std::vector<std::unique_ptr<TSearchData>> Cells)
    : TMVFullLineItemInfo(Document), Cells(std::move(Cells)) {
  StyleNo = -60;
}

TCustomMVData* TCellsItem::GetSubMVData(std::unique_ptr<TMVSubDataPosition>& Position,
                                        TMVSubDataKind Kind) {
  const int32_t Count = int32_t(Cells.size());
  int32_t Index = -1;
  switch (Kind) {
  case mvsdFirst:
    Index = 0;
    break;
  case mvsdLast:
    Index = Count - 1;
    break;
  case mvsdSelectionStart:
  case mvsdSelectionEnd:
    Index = Chosen;
    break;
  case mvsdNext:
  case mvsdPrev: {
    // Stepping needs the position from an earlier call; an empty one, or one of another type,
    // gives null.
    auto* Cell = dynamic_cast<TCellPosition*>(Position.get());
    if (Cell == nullptr)
      return nullptr;
    Index = Cell->Index + (Kind == mvsdNext ? 1 : -1);
    break;
  }
  }
  // Ends the walk in both directions. It also covers no chosen cell (-1) and an empty list, where
  // first gives 0 >= 0 and last gives -1. Position stays as it was.
  if (Index < 0 || Index >= Count)
    return nullptr;
  if (Kind == mvsdNext || Kind == mvsdPrev)
    static_cast<TCellPosition&>(*Position).Index = Index;
  else
    Position = std::make_unique<TCellPosition>(Index);
  return Cells[size_t(Index)].get();
}

void TCellsItem::ChooseSubMVData(const TMVSubDataPosition& Position) {
  // The cast isn't checked, so Position must be one that GetSubMVData made.
  Chosen = static_cast<const TCellPosition&>(Position).Index;
}

}  // namespace mvx::searchtest
