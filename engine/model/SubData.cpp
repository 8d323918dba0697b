#include "engine/model/SubData.h"

#include "engine/model/NativeDocument.h"

namespace {
// Sub-documents read their settings at the root of the tree; bit 10 makes them measure with
// the style sheet's own resolution.
constexpr uint32_t SubDataState = 1042;
}  // namespace

TMVSubData::TMVSubData(TCustomMVItemInfo* Owner, TCustomMVData* MainDocument)
    : FOwner(Owner), FMainDocument(MainDocument ? MainDocument->GetAbsoluteRootData() : nullptr) {
  SetState(State() | SubDataState);
}

TMVSubData::~TMVSubData() { Clear(); }

uint16_t TMVSubData::GetControlFlags() const { return FMainDocument ? FMainDocument->GetControlFlags() : 0; }

IMVStyleSheet* TMVSubData::GetMVStyle() const { return FMainDocument ? FMainDocument->GetMVStyle() : nullptr; }

void TMVSubData::SetMainDocument(TCustomMVData* Document) {
  TCustomMVData* Root = Document ? Document->GetAbsoluteRootData() : nullptr;
  FMainDocument = Root == this ? nullptr : Root;
}

bool TMVSubData::LoadFromMVFStream(TStream& Stream) {
  Clear();
  TColor Color = clNone;
  return mvx::LoadMVFFromStream(*this, Stream, Color, nullptr, nullptr);
}

bool TMVSubData::SaveToMVFStream(TStream& Stream) {
  return mvx::SaveMVFToStream(*this, Stream, false, clNone, nullptr, nullptr);
}

void TMVSubData::MovingToUndoList() {
  for (int32_t I = 0; I < GetItemCount(); ++I)
    GetItem(I)->MovingToUndoList(I, this);
}

void TMVSubData::MovingFromUndoList() {
  for (int32_t I = 0; I < GetItemCount(); ++I)
    GetItem(I)->MovingFromUndoList(I, this);
}
