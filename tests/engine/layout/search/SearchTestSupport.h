// Shared by the search and copy suites: a formatted document on the fixed-metrics test font,
// and a table stand-in whose cells are documents of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/model/ItemInfo.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::searchtest {

inline constexpr int32_t UnicodeStyleNo = 1;  // text style 1 holds UTF-16 text

// A document that answers the item holding the selection as the viewer's data does when a
// table's cell is being edited.
class TSearchData : public TMVFixedAreaFormattedData {
public:
  using TMVFixedAreaFormattedData::TMVFixedAreaFormattedData;
  TCustomMVItemInfo* GetSelectionItem() const override { return SelectionItem; }
  TCustomMVFormattedData* GetSelectionSubData() const override { return SelectionSubData; }
  std::string GetDelimiters() const override { return " .;,:"; }
  TCustomMVItemInfo* SelectionItem = nullptr;
  TCustomMVFormattedData* SelectionSubData = nullptr;
};

class TSearchDocument : public mvx::test::TFixedFontDocument<TSearchData> {
public:
  TSearchDocument();
  // Appends text in style StyleNo; SameLine continues the paragraph of the item before.
  void Add(const std::string& Text, bool SameLine = false, int32_t StyleNo = 0);
  void AddWide(const std::u16string& Text, bool SameLine = false);
  void AddTab();
  void Format(int32_t Width = 400);
  // The selection as "item:offset-item:offset", anchor first; "none" without one.
  std::string Selection() const;
  // A new formatted document on the same style sheet and canvas (a table cell).
  std::unique_ptr<TSearchData> NewCell() const;
};

std::string SelectionOf(const TCustomMVFormattedData& Doc);

// Stands in for a table: a full-line item whose cells are given documents, answering
// sub-document requests and recording the cells chosen for editing.
class TCellsItem : public TMVFullLineItemInfo {
public:
  TCellsItem(TCustomMVData* Document, std::vector<std::unique_ptr<TSearchData>> Cells);
  int32_t GetItemHeight(const IMVStyleSheet*) const override { return 20; }
  TCustomMVData* GetSubMVData(std::unique_ptr<TMVSubDataPosition>& Position,
                              TMVSubDataKind Kind) override;
  void ChooseSubMVData(const TMVSubDataPosition& Position) override;

  std::vector<std::unique_ptr<TSearchData>> Cells;
  int32_t Chosen = -1;  // the cell being edited
};

}  // namespace mvx::searchtest
