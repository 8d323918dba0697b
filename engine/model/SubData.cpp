#include "engine/model/SubData.h"

#include "engine/model/NativeDocument.h"

TMVSubData::TMVSubData(TCustomMVItemInfo* Owner, TCustomMVData* MainDocument)
    : FOwner(Owner), FMainDocument(MainDocument ? MainDocument->GetAbsoluteRootData() : nullptr) {}

TMVSubData::~TMVSubData() { Clear(); }

void TMVSubData::FreeMVFReadMaps(TMVFReadMaps& Maps, bool Own) {
  if (Own) {
    Maps.Free();
    return;
  }
  if (FMainDocument != nullptr && FMainDocument != this)
    FMainDocument->FreeMVFReadMaps(Maps, Own);
}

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
  // Written as a document of its own, with the table of the text styles its items use: a note
  // read into another document (another style sheet) finds them there. The writer writes that
  // table for a main document only.
  struct TFlagsScope {
    uint16_t& Flags;
    const uint16_t Saved;
    ~TFlagsScope() { Flags = Saved; }
  } Scope{FFlags, FFlags};
  FFlags = uint16_t(FFlags | mvflRoot);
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
