// Draw items that pictures and controls make for printing.
#include "engine/layout/ItemLayoutDrawing.h"

#include <map>

#include "engine/model/ItemInfo.h"

// Picks the draw item for a non-text item laid out for printing and lets a tall picture or control
// run over several pages. A factory registered for the item's style number is asked first, then
// the split record of a rectangle item, and a plain draw item is the last resort, so the caller
// never gets null. A split item forwards part placing to its record, which PrintSplitInfoOf later
// hands to painting.
TMVMultiImageDrawItem::TMVMultiImageDrawItem(std::unique_ptr<TMVMultiImagePrintInfo> Info)
    : FInfo(std::move(Info)) {
  // Read through FInfo because Info is already moved from; the record must not be null.
  Width = FInfo->Width;
  Height = FInfo->Height;
}

bool TMVMultiImageDrawItem::CanPlaceFirstPart(int32_t HeightLeft, const TMVDeviceResolution& Resolution, bool, bool,
                                              bool) {
  return FInfo->CanPlaceFirstPart(HeightLeft, Resolution);
}

bool TMVMultiImageDrawItem::FormatNextPart(int32_t Available, const TMVDeviceResolution& Resolution, bool, int32_t&,
                                           std::unique_ptr<TMVFootnoteRefList>&, bool) {
  return FInfo->FormatNextPart(Available, Resolution);
}

// Only the parts go; the record and its size stay, and the footnote list and page height are left
// untouched.
void TMVMultiImageDrawItem::ClearParts(std::unique_ptr<TMVFootnoteRefList>&, int32_t&, bool) { FInfo->Parts.clear(); }

namespace {

std::map<int32_t, mvx::TMVPrintDrawItemFactory>& PrintDrawItemFactories() {
  // Built on first call, so a factory can be registered during static initialization of another
  // source file.
  static std::map<int32_t, mvx::TMVPrintDrawItemFactory> Factories;
  return Factories;
}

}  // namespace

namespace mvx {

void SetPrintDrawItemFactory(int32_t StyleNo, TMVPrintDrawItemFactory Factory) {
  // Registering a StyleNo again replaces its factory; empty ones are never stored, so a found
  // entry can be called unchecked.
  if (Factory)
    PrintDrawItemFactories()[StyleNo] = std::move(Factory);
  else
    PrintDrawItemFactories().erase(StyleNo);
}

std::unique_ptr<TMVDrawLineInfo> CreateItemDrawLineInfo(const TCustomMVItemInfo& Item,
                                                        int32_t ItemNo,
                                                        const TMVDeviceResolution& Resolution) {
  std::unique_ptr<TMVDrawLineInfo> DrawItem;
  if (const auto& Factories = PrintDrawItemFactories(); !Factories.empty())
    if (const auto Found = Factories.find(Item.StyleNo); Found != Factories.end())
      DrawItem = Found->second(Item, ItemNo, Resolution);
  if (DrawItem != nullptr) {
    // Overwrites whatever index the factory set.
    DrawItem->ItemNo = ItemNo;
    return DrawItem;
  }
  if (const auto* Rect = dynamic_cast<const TMVRectItemInfo*>(&Item); Rect != nullptr)
    if (std::unique_ptr<TMVMultiImagePrintInfo> Info = CreatePrintSplitInfo(*Rect, Resolution))
      DrawItem = std::make_unique<TMVMultiImageDrawItem>(std::move(Info));
  if (DrawItem == nullptr)
    DrawItem = std::make_unique<TMVDrawLineInfo>();
  DrawItem->ItemNo = ItemNo;
  return DrawItem;
}

const TMVMultiImagePrintInfo* PrintSplitInfoOf(const TMVDrawLineInfo& DrawItem) {
  // The result points into DrawItem and dies with it.
  const auto* Multi = dynamic_cast<const TMVMultiImageDrawItem*>(&DrawItem);
  return Multi != nullptr ? &Multi->Info() : nullptr;
}

}  // namespace mvx
