/*
 * Builds one measuring canvas per text style on first request and serves later requests from the
 * stored entry. The entries point into bitmaps held by this class, so both are created and dropped
 * together.
 */
#include "engine/layout/FontInfoCacheFast.h"

#include "engine/model/MVStyle.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"

TMVFontInfoCacheFast::TMVFontInfoCacheFast(TCustomMVFormattedData* AOwner, TMVStyle& AStyle, TCanvas& ACanvas,
                                           bool ACanvasFlag)
    : TMVFontInfoCache(AOwner, AStyle, ACanvas, ACanvasFlag) {}

// The base destructor can no longer reach this override, so the canvases are released here.
TMVFontInfoCacheFast::~TMVFontInfoCacheFast() { Clear(); }

// Entries go first because they hold plain pointers to the canvases that the bitmaps own.
void TMVFontInfoCacheFast::Clear() {
  TMVFontInfoCache::Clear();
  FCanvases.clear();
}

TMVFontInfoCacheItem* TMVFontInfoCacheFast::GetItem(int32_t StyleNo) {
  if (TMVFontInfoCacheItem* Item = Items(StyleNo); Item != nullptr) {
    // The entry's canvas keeps its font: only a change of direction is applied.
    if (Item->BiDiMode != BiDiMode) {
      Item->FontInfo->ApplyBiDiMode(*Item->Canvas, BiDiMode);
      Item->BiDiMode = BiDiMode;
    }
    return Item;
  }
  auto Bitmap = std::make_unique<TBitmap>(1, 1);
  TCanvas& Own = Bitmap->Canvas();
  Own.Font().SetPixelsPerInch(Canvas->Font().PixelsPerInch());
  auto NewItem = std::make_unique<TMVFontInfoCacheItem>();
  NewItem->Canvas = &Own;
  NewItem->BiDiMode = BiDiMode;
  NewItem->FontInfo = Style->TextStyles().Items(StyleNo);
  // The full-size font first: a sub- or superscript's size and offset come from it.
  Style->ApplyStyle(Own, StyleNo, BiDiMode, CanvasFlag, nullptr, true);
  const TMVSubSuperScriptType Script = NewItem->FontInfo->SubSuperScriptType();
  if (Script != mvsssNormal) {
    MeasureScript(Own, Script, *NewItem);
    Style->ApplyStyle(Own, StyleNo, BiDiMode, CanvasFlag, nullptr, false);
  }
  // Metrics and handle are taken after the last ApplyStyle, so a script entry describes its
  // reduced font.
  FillMetrics(*NewItem, StyleNo);
  NewItem->FontHandle = Own.Font().Handle();
  TMVFontInfoCacheItem* Result = NewItem.get();
  // Moving the pointer leaves the bitmap where it is, so the entry's Canvas stays valid.
  FCanvases[StyleNo] = std::move(Bitmap);
  SetItems(StyleNo, NewItem.release());
  return Result;
}
