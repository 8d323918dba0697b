// The font information cache of a formatting run: per text style, the measuring canvas with the
// style's font, its metrics, the script height and baseline shift, and the size of "-". One
// cache per formatting canvas serves a whole document tree.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/model/FontInfo.h"
#include "engine/model/MVList.h"
#include "engine/model/StyleSeam.h"
#include "platform/graphics/Font.h"

class TCanvas;
class TCustomMVFormattedData;
class TMVStyle;

// The entry of one text style; owned by the cache.
struct TMVFontInfoCacheItem {
  TMVBiDiMode BiDiMode = mvbdUnspecified;  // the mode last applied to Canvas
  TCanvas* Canvas = nullptr;               // borrowed: the cache's canvas or one of its own
  TTextMetric TextMetric;
  int32_t ScriptHeight = 0;                // font height of a sub- or superscript style, else 0
  TFontInfo* FontInfo = nullptr;           // the text style (the style sheet's)
  int32_t VerticalOffset = 0;              // baseline shift in pixels, up positive
  int32_t HyphenHeight = 0;
  int32_t HyphenWidth = 0;
  // Keeps the realised font alive, so that selecting the style again finds it made.
  std::shared_ptr<TFontHandle> FontHandle;
};

// One slot per text style of the sheet at creation, filled on first request. The cache owns its
// items; Canvas, Style and Owner are borrowed. Only Owner frees the cache
// (TCustomMVFormattedData::DestroyFontInfoCache).
class TMVFontInfoCache : public TMVList<TMVFontInfoCacheItem> {
public:
  TMVFontInfoCache(TCustomMVFormattedData* Owner, TMVStyle& Style, TCanvas& Canvas, bool CanvasFlag);
  ~TMVFontInfoCache() override = default;

  // The entry of text style StyleNo (a valid index at the cache's creation), made on first
  // request; its canvas has the style's font selected in the mode of BiDiMode.
  virtual TMVFontInfoCacheItem* GetItem(int32_t StyleNo) = 0;
  int32_t SlotCount() const { return Count(); }
  // Whether slot StyleNo has been filled (for inspection).
  bool HasItem(int32_t StyleNo) const { return Items(StyleNo) != nullptr; }

  TCanvas* Canvas;
  TMVStyle* Style;
  bool CanvasFlag;                 // control flag bit 10, handed to every ApplyStyle
  TCustomMVFormattedData* Owner;
  TMVBiDiMode BiDiMode = mvbdUnspecified;  // set by the user before asking for items
  int32_t CurrentStyleNo = -1;     // the style last applied to the shared canvas

protected:
  // Steps 2-5 of filling an entry whose canvas already has the style's font: the metrics, the
  // script height and offset, the VShift share and the hyphen's extent.
  void FillMetrics(TMVFontInfoCacheItem& Item, int32_t StyleNo);
  // The script height and baseline shift of a sub- or superscript Script, from the full-size
  // font selected on Canvas: the font's outline metrics, else two thirds of its height and a
  // quarter (subscript) or 0.45 (superscript) of it.
  static void MeasureScript(TCanvas& Canvas, TMVSubSuperScriptType Script, TMVFontInfoCacheItem& Item);
  void ApplyStyle(int32_t StyleNo, bool IgnoreSubSuperScript);
};

// Every entry shares the cache's canvas: a style is applied again whenever another was applied
// since or the wanted direction changed.
class TMVFontInfoCacheLowResource : public TMVFontInfoCache {
public:
  using TMVFontInfoCache::TMVFontInfoCache;
  TMVFontInfoCacheItem* GetItem(int32_t StyleNo) override;
};
