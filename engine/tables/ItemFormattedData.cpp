/*
 * Links a sub-document to the document around it. Parent and root are looked up through the owner
 * list on each call, so they follow any change of that list, and without a parent the data is its
 * own root. Scrolling and cursor requests are passed on to the root.
 */
#include "engine/tables/ItemFormattedData.h"

#include "engine/model/MarrowViewError.h"
#include "engine/tables/TableStorage.h"

namespace {
// The formatted root of Data, when it is another document than Data.
TCustomMVFormattedData* FormattedRootOf(const TCustomMVData& Data) {
  auto* Root = dynamic_cast<TCustomMVFormattedData*>(Data.GetRootData());
  // Without this test a detached document would find itself as root, and the forwarding methods
  // below would call themselves without end.
  return Root == &Data ? nullptr : Root;
}
}  // namespace

TMVItemFormattedData::TMVItemFormattedData(TMVDataList* OwnerList) : FOwnerList(OwnerList) {}

uint16_t TMVItemFormattedData::GetControlFlags() const {
  return FOwnerList ? FOwnerList->StateFlags : 0;
}

void TMVItemFormattedData::SetControlFlags(uint16_t) {
  throw EMarrowViewError("This method is not supported for TMVItemFormattedData");
}

TCustomMVData* TMVItemFormattedData::GetParentData() const {
  return FOwnerList ? FOwnerList->GetOwnerMVData() : nullptr;
}

TCustomMVData* TMVItemFormattedData::GetAbsoluteParentData() const {
  return GetParentData();
}

TCustomMVData* TMVItemFormattedData::GetRootData() const {
  TCustomMVData* Parent = GetParentData();
  // Climbs one parent at a time, so nested sub-documents reach the outermost root.
  return Parent ? Parent->GetRootData() : const_cast<TMVItemFormattedData*>(this);
}

TCustomMVData* TMVItemFormattedData::GetAbsoluteRootData() const {
  TCustomMVData* Parent = GetAbsoluteParentData();
  return Parent ? Parent->GetAbsoluteRootData() : const_cast<TMVItemFormattedData*>(this);
}

void TMVItemFormattedData::ShowRectangle(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  TCustomMVFormattedData* Root = FormattedRootOf(*this);
  if (Root == nullptr)
    return;
  int32_t X = 0;
  int32_t Y = 0;
  // The rectangle arrives in this document's coordinates: Left 10 with an origin X of 30 becomes
  // 40.
  GetOrigin(X, Y);
  Root->ShowRectangle(Left + X, Top + Y, Width, Height);
}

TCursor TMVItemFormattedData::GetNormalCursor() {
  TCustomMVFormattedData* Root = FormattedRootOf(*this);
  return Root ? Root->GetNormalCursor() : crDefault;
}

void TMVItemFormattedData::SetCursor(TCursor Cursor) {
  if (TCustomMVFormattedData* Root = FormattedRootOf(*this))
    Root->SetCursor(Cursor);
}
