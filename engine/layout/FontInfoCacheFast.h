// TMVFontInfoCacheFast: the font information cache that gives every text style a measuring
// canvas of its own, so that a style asked for again needs no font selected anew (only its
// direction, when another is asked). Views with fast formatting use it; the others share one
// canvas (TMVFontInfoCacheLowResource).
#pragma once

#include <map>
#include <memory>

#include "engine/layout/FontInfoCache.h"

class TBitmap;

// Each entry's canvas is that of a small bitmap the cache owns, with the cache canvas's pixels
// per inch; the canvases go with the cache.
class TMVFontInfoCacheFast : public TMVFontInfoCache {
public:
  TMVFontInfoCacheFast(TCustomMVFormattedData* Owner, TMVStyle& Style, TCanvas& Canvas, bool CanvasFlag);
  ~TMVFontInfoCacheFast() override;
  TMVFontInfoCacheItem* GetItem(int32_t StyleNo) override;
  // Frees the entries' canvases with the entries.
  void Clear() override;

private:
  std::map<int32_t, std::unique_ptr<TBitmap>> FCanvases;  // by style
};
