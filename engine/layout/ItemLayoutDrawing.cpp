// Draw items that pictures and controls make for printing.
#include "engine/layout/ItemLayoutDrawing.h"

#include "engine/model/ItemInfo.h"

TMVMultiImageDrawItem::TMVMultiImageDrawItem(std::unique_ptr<TMVMultiImagePrintInfo> Info)
    : FInfo(std::move(Info)) {
  Width = FInfo->Width;
  Height = FInfo->Height;
}

namespace mvx {

std::unique_ptr<TMVDrawLineInfo> CreateItemDrawLineInfo(const TCustomMVItemInfo& Item,
                                                        int32_t ItemNo,
                                                        const TMVDeviceResolution& Resolution) {
  std::unique_ptr<TMVDrawLineInfo> DrawItem;
  if (const auto* Rect = dynamic_cast<const TMVRectItemInfo*>(&Item); Rect != nullptr)
    if (std::unique_ptr<TMVMultiImagePrintInfo> Info = CreatePrintSplitInfo(*Rect, Resolution))
      DrawItem = std::make_unique<TMVMultiImageDrawItem>(std::move(Info));
  if (DrawItem == nullptr)
    DrawItem = std::make_unique<TMVDrawLineInfo>();
  DrawItem->ItemNo = ItemNo;
  return DrawItem;
}

const TMVMultiImagePrintInfo* PrintSplitInfoOf(const TMVDrawLineInfo& DrawItem) {
  const auto* Multi = dynamic_cast<const TMVMultiImageDrawItem*>(&DrawItem);
  return Multi != nullptr ? &Multi->Info() : nullptr;
}

}  // namespace mvx
