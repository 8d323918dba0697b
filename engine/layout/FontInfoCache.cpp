/*
 * Keeps the font metrics of each requested text style, so that asking again costs no new
 * measurement. The entries share one canvas, so a request must also leave that canvas set to the
 * right font and direction. CurrentStyleNo and the entry's BiDiMode tell whether anything has to
 * be reapplied. An entry's canvas therefore suits its style just until another style is requested.
 */
#include "engine/layout/FontInfoCache.h"

#include <cstdlib>

#include "engine/model/MVStyle.h"
#include "platform/Numbers.h"
#include "platform/graphics/Canvas.h"

TMVFontInfoCache::TMVFontInfoCache(TCustomMVFormattedData* AOwner, TMVStyle& AStyle, TCanvas& ACanvas,
                                   bool ACanvasFlag)
    : Canvas(&ACanvas), Style(&AStyle), CanvasFlag(ACanvasFlag), Owner(AOwner) {
  const int32_t Styles = AStyle.TextStyles().Count();
  SetCapacity(Styles);
  // Null marks a style not yet requested; the slots must exist beforehand because GetItem reads
  // and fills them by style number.
  for (int32_t I = 0; I < Styles; ++I)
    TList::Add(nullptr);
}

void TMVFontInfoCache::ApplyStyle(int32_t StyleNo, bool IgnoreSubSuperScript) {
  Style->ApplyStyle(*Canvas, StyleNo, BiDiMode, CanvasFlag, nullptr, IgnoreSubSuperScript);
  CurrentStyleNo = StyleNo;
}

void TMVFontInfoCache::MeasureScript(TCanvas& Canvas, TMVSubSuperScriptType Script, TMVFontInfoCacheItem& Item) {
  TOutlineTextMetric Outline;
  if (Canvas.GetOutlineTextMetrics(Outline)) {
    if (Script == mvsssSubscript) {
      Item.ScriptHeight = Outline.otmptSubscriptSize.Y;
      Item.VerticalOffset = -Outline.otmptSubscriptOffset.Y;
    } else {
      Item.ScriptHeight = Outline.otmptSuperscriptSize.Y;
      Item.VerticalOffset = Outline.otmTextMetrics.tmAscent - Outline.otmptSuperscriptOffset.Y;
    }
    return;
  }
  // Without outline metrics the sizes come from the font height, whose sign is dropped: a height
  // of -12 gives a script height of 8 and an offset of -3 for subscript or 5 for superscript.
  const double FontHeight = Canvas.Font().Height();
  Item.ScriptHeight = std::abs(int32_t(Round(FontHeight * 2 / 3)));
  const int32_t Offset = std::abs(int32_t(Round(FontHeight * (Script == mvsssSubscript ? 0.25 : 0.45))));
  Item.VerticalOffset = Script == mvsssSubscript ? -Offset : Offset;
}

void TMVFontInfoCache::FillMetrics(TMVFontInfoCacheItem& Item, int32_t StyleNo) {
  TCanvas& C = *Item.Canvas;
  C.GetTextMetrics(Item.TextMetric);
  // Added to what MeasureScript stored, so that has to run first; a tmHeight of 20 with a VShift
  // of 25 adds 5 pixels.
  Item.VerticalOffset += MulDiv(Item.TextMetric.tmHeight, Item.FontInfo->VShift(), 100);
  const TSize Hyphen = C.TextExtent(std::string_view("-"));
  Item.HyphenWidth = Hyphen.cx;
  Item.HyphenHeight = Hyphen.cy;
  (void)StyleNo;
}

TMVFontInfoCacheItem* TMVFontInfoCacheLowResource::GetItem(int32_t StyleNo) {
  TMVFontInfoCacheItem* Item = Items(StyleNo);
  if (Item != nullptr) {
    if (StyleNo == CurrentStyleNo && Item->BiDiMode == BiDiMode)
      return Item;
    if (Item->FontHandle && !Style->OnApplyStyle) {
      // The font realised for the style the first time, and the direction: what applying the
      // style again would give, without looking the font up again.
      Canvas->Font().SetHandle(Item->FontHandle);
      Item->FontInfo->ApplyBiDiMode(*Canvas, BiDiMode);
      CurrentStyleNo = StyleNo;
    } else {
      ApplyStyle(StyleNo, false);
    }
    Item->BiDiMode = BiDiMode;
    return Item;
  }
  auto NewItem = std::make_unique<TMVFontInfoCacheItem>();
  NewItem->Canvas = Canvas;
  NewItem->BiDiMode = BiDiMode;
  NewItem->FontInfo = Style->TextStyles().Items(StyleNo);
  const TMVSubSuperScriptType Script = NewItem->FontInfo->SubSuperScriptType();
  if (Script == mvsssNormal) {
    ApplyStyle(StyleNo, false);
  } else {
    // The script's size and offset come from the full-size font; the entry then keeps the
    // reduced font the text is drawn with.
    ApplyStyle(StyleNo, true);
    MeasureScript(*Canvas, Script, *NewItem);
    ApplyStyle(StyleNo, false);
  }
  FillMetrics(*NewItem, StyleNo);
  // Taken after the last ApplyStyle, so for a script style this is the reduced font, which a later
  // request selects again.
  NewItem->FontHandle = Canvas->Font().Handle();
  Item = NewItem.get();
  SetItems(StyleNo, NewItem.release());
  return Item;
}
