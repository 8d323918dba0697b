// The draw items pictures and controls make for themselves when a document is laid out for
// printing (control flag mvflItemsCreateDrawItems): a plain draw item, or one that splits a
// tall picture or control over printed pages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/layout/FormattedData.h"
#include "engine/layout/MultiPageDrawItem.h"
#include "engine/model/PictureItem.h"

class TCustomMVItemInfo;

// The draw item of a picture or control printed through a bitmap with a minimal part height.
// It owns its split record, whose size in device pixels is the draw item's; setting the size
// through the draw item changes nothing. The item is borrowed by the record.
class TMVMultiImageDrawItem : public TMVMultiDrawItemInfo {
public:
  explicit TMVMultiImageDrawItem(std::unique_ptr<TMVMultiImagePrintInfo> Info);

  void SetSize(int32_t /*Width*/, int32_t /*Height*/) override {}
  bool InitSplit(const TMVDeviceResolution& Resolution) override { return FInfo->InitSplit(Resolution); }
  // The picture's rules (TMVMultiImagePrintInfo); its parts hold no footnotes.
  bool CanPlaceFirstPart(int32_t HeightLeft, const TMVDeviceResolution& Resolution, bool FootnotesReduceHeight,
                         bool PageHasFootnotes, bool FirstOnPage) override;
  bool FormatNextPart(int32_t Available, const TMVDeviceResolution& Resolution, bool FootnotesReduceHeight,
                      int32_t& PageHeight, std::unique_ptr<TMVFootnoteRefList>& Footnotes,
                      bool FirstOnPage) override;
  int32_t PartCount() const override { return int32_t(FInfo->Parts.size()); }
  int32_t PartHeight(int32_t Index) const override { return FInfo->Parts[size_t(Index)].Height; }
  // The first picture row the part shows (screen pixels).
  int32_t PartStart(int32_t Index) const override { return FInfo->Parts[size_t(Index)].PartTop; }
  void ClearParts(std::unique_ptr<TMVFootnoteRefList>& Footnotes, int32_t& PageHeight,
                  bool FootnotesReduceHeight) override;
  const TMVMultiImagePrintInfo& Info() const { return *FInfo; }

private:
  std::unique_ptr<TMVMultiImagePrintInfo> FInfo;
};

namespace mvx {

// Item's draw item at (0, 0) for item index ItemNo: a TMVMultiImageDrawItem for a picture or
// control that is split over pages (CreatePrintSplitInfo), else a plain draw item of no size.
std::unique_ptr<TMVDrawLineInfo> CreateItemDrawLineInfo(const TCustomMVItemInfo& Item,
                                                        int32_t ItemNo,
                                                        const TMVDeviceResolution& Resolution);
// The print draw items of an item kind that lives above the layout (tables): asked first by
// CreateItemDrawLineInfo for items of StyleNo; a null answer falls back to the layout's own. An
// empty factory removes it.
using TMVPrintDrawItemFactory = std::function<std::unique_ptr<TMVDrawLineInfo>(
    const TCustomMVItemInfo& Item, int32_t ItemNo, const TMVDeviceResolution& Resolution)>;
void SetPrintDrawItemFactory(int32_t StyleNo, TMVPrintDrawItemFactory Factory);
// The split record of a draw item, or null for a plain one (painting hands it to the items
// drawn through a bitmap).
const TMVMultiImagePrintInfo* PrintSplitInfoOf(const TMVDrawLineInfo& DrawItem);

}  // namespace mvx
