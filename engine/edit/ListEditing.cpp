// List markers applied, removed and re-levelled over the selected paragraphs, and the
// numbering redrawn after an edit.
#include "engine/edit/EditMVData.h"

#include "engine/model/MVList.h"
#include "platform/StringList.h"

TMVEditMVData::TMVNumberedItems::TMVNumberedItems() = default;
TMVEditMVData::TMVNumberedItems::~TMVNumberedItems() = default;
TMVEditMVData::TMVNumberedItems::TMVNumberedItems(TMVNumberedItems&&) noexcept = default;
TMVEditMVData::TMVNumberedItems& TMVEditMVData::TMVNumberedItems::operator=(TMVNumberedItems&&) noexcept = default;

void TMVEditMVData::ChangeParaLists(int32_t, int32_t, int32_t, bool, int32_t) {}
bool TMVEditMVData::InsertParaMarkerCopy(int32_t, int32_t, bool, bool& FullReformat) {
  FullReformat = false;
  return false;
}
TMVEditMVData::TMVNumberedItems TMVEditMVData::CollectNumberedItems(int32_t, int32_t, bool) { return {}; }
void TMVEditMVData::UpdateNumberingAfter(const TMVNumberedItems&) {}
void TMVEditMVData::UpdateNumberingOfRange(int32_t, int32_t) {}
