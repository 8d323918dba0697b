// TMVItemFormattedData: a formatted document owned by an item through a data list (a table
// cell, held by its row). It has no control of its own: no scroll bars, no margins, no events;
// it finds its parent and root through the list that holds it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/layout/FormattedData.h"

class TMVDataList;

// Borrows its owner list (the list owns the data). The list may be cleared (a detached cell)
// while the data lives on in an undo record; it then answers no parent and no root but itself.
class TMVItemFormattedData : public TCustomMVFormattedData {
public:
  explicit TMVItemFormattedData(TMVDataList* OwnerList);
  std::string ClassName() const override { return "TMVItemFormattedData"; }

  TMVDataList* OwnerList() const { return FOwnerList; }
  void SetOwnerList(TMVDataList* Value) { FOwnerList = Value; }

  // The owner list's state word (1042); 0 without an owner list.
  uint16_t GetControlFlags() const override;
  // EMarrowViewError "This method is not supported for TMVItemFormattedData".
  void SetControlFlags(uint16_t Value) override;

  // Parent: the document data that holds the owning item; root: the parent's root.
  TCustomMVData* GetParentData() const override;
  TCustomMVData* GetAbsoluteParentData() const override;
  TCustomMVData* GetRootData() const override;
  TCustomMVData* GetAbsoluteRootData() const override;

  // No view of its own.
  int32_t GetAreaWidth() override { return 0; }
  int32_t GetAreaHeight() override { return 0; }
  int32_t GetLeftMargin() override { return 0; }
  int32_t GetRightMargin() override { return 0; }
  int32_t GetTopMargin() override { return 0; }
  int32_t GetBottomMargin() override { return 0; }
  int32_t GetMinTextWidth() override { return 0; }
  int32_t GetMaxTextWidth() override { return 0; }
  int32_t GetWidth() override { return GetAreaWidth(); }
  int32_t GetHeight() override { return GetAreaHeight(); }
  void SetDocumentAreaSize(int32_t, int32_t, bool) override {}
  void AdjustVSmallStep() override {}
  void ScrollTo(int32_t, bool) override {}
  void HScrollTo(int32_t) override {}
  int32_t GetVSmallStep() override { return 0; }
  TMVBackground* GetBackground() override { return nullptr; }
  // No events of its own.
  void DoControlAction(TMVControlAction, TCustomMVItemInfo*, int32_t) override {}
  void DoControlAction(TMVControlAction, TCustomMVItemInfo*, int32_t, TCustomMVData&) override {}
  // The root viewer scrolls: the rectangle shifted by this document's origin (nothing when the
  // root is not formatted).
  void ShowRectangle(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
  // The root viewer shows the cursor: asked of it and set on it.
  TCursor GetNormalCursor() override;
  void SetCursor(TCursor Cursor) override;
  // The whole sub-document counts as visible.
  int32_t GetFirstVisibleItemNo() override { return 0; }
  int32_t GetLastVisibleItemNo() override { return GetItemCount() - 1; }

private:
  TMVDataList* FOwnerList;  // borrowed; null while detached
};
