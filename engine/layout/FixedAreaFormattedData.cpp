#include "engine/layout/FixedAreaFormattedData.h"

#include "engine/model/MVStyle.h"

TMVFixedAreaFormattedData::TMVFixedAreaFormattedData(TMVStyle* Style, TCanvas* Canvas)
    : FStyle(Style), FCanvas(Canvas) {}

TMVFixedAreaFormattedData::~TMVFixedAreaFormattedData() {
  // The items may ask the document's settings while they go; clear while those still answer.
  DrawItems.Clear();
  TCustomMVData::Clear();
}

IMVStyleSheet* TMVFixedAreaFormattedData::GetMVStyle() const { return FStyle; }

void TMVFixedAreaFormattedData::SetDocumentAreaSize(int32_t Width, int32_t Height, bool) {
  AreaWidth = Width;
  AreaHeight = Height;
  ++AreaSizeCalls;
  if (OnSetDocumentAreaSize)
    OnSetDocumentAreaSize(*this, Width, Height);
}

void TMVFixedAreaFormattedData::ScrollTo(int32_t Y, bool) { VScrollPos = Y; }
