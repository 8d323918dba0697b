// Picture items (a picture shown inline, optionally sized) and hyperlink pictures, with the
// arithmetic that splits a tall picture or control over printed pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/EditServices.h"
#include "engine/model/FormatServices.h"
#include "engine/model/ItemInfo.h"
#include "platform/graphics/Graphic.h"

// Picture (StyleNo -3). Owns its picture, the palette-mode copy and the animator.
class TMVGraphicItemInfo : public TMVRectItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVGraphicItemInfo(TCustomMVData* Document);
  TMVGraphicItemInfo(TCustomMVData* Document, std::unique_ptr<TGraphic> Picture, TMVVAlign VAlign);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  TGraphic* GetGraphic() const override { return Graphic.get(); }
  // ImageWidth / ImageHeight when above 0, else the picture's own size (0 without a picture).
  int32_t GetImageWidth(const IMVStyleSheet* Style) const override;
  int32_t GetImageHeight(const IMVStyleSheet* Style) const override;
  int32_t GetItemWidth(const IMVStyleSheet* Style) const override;
  int32_t GetItemHeight(const IMVStyleSheet* Style) const override;
  int32_t GetMinWidth(const TMVDeviceResolution* Resolution) const override;
  bool GetBoolProperty(TMVItemQuery Query) const override;
  bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const override;
  // Copies the fields and a copy of Source's picture (never shares it).
  void AssignProperties(const TCustomMVItemInfo& Source) override;
  void TakeOverAnimation(TCustomMVItemInfo& Source, TCustomMVData* Document) override;
  void MovingToUndoList(int32_t ItemNo, TCustomMVData* Document) override;
  // The animator follows the item (mvx::AnimatorFactory).
  void UpdateForDocument(TCustomMVData* Document) override;
  // Palette mode: mvpaCreateCopies and mvpaCreateCopiesEx (given a palette) keep a copy of the
  // picture in ImageCopy (a bitmap for a JPEG picture with mvpaCreateCopiesEx; a bitmap copy
  // ignores its palette); any other action, a forced recreation or no palette drops it first.
  // mvpaAssignPalette leaves the picture as it is: it is drawn in true colour.
  void UpdatePaletteInfo(TMVPaletteAction Action, bool ForceRecreate, uintptr_t Palette) override;
  bool SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const override;
  bool SetExtraStrProperty(TMVExtraItemStrProperty Prop, const std::string& Value) override;
  bool GetExtraStrProperty(TMVExtraItemStrProperty Prop, std::string& Value) const override;
  // The picture (or its animation frame) at (X, Y) inside the spacing, shown size, with the
  // selection and current-item frames. A picture that fails to draw shows nothing.
  void Draw(TCanvas& Canvas, int32_t X, int32_t Y, const TMVStyle* Style, uint32_t DrawState) override;
  // Metafiles: stretched to the shown size scaled to the device, clipped to it.
  void DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Right, TMVColorMode ColorMode,
                     const TMVDeviceResolution& Resolution, const TMVStyle* Style) override;
  bool DrawToBitmapForPrint(TBitmap& Bitmap, bool Preview, int32_t PartIndex,
                            const TMVMultiImagePrintInfo* DrawItem) override;

  std::unique_ptr<TMVAnimator> Animator;
  bool Resizable = true;
  std::unique_ptr<TGraphic> Graphic;
  std::unique_ptr<TGraphic> ImageCopy;
  int32_t ImageWidth = 0;
  int32_t ImageHeight = 0;
  int32_t AnimationInterval = 0;
  bool NoHTMLImageSize = false;
  std::string AltText;
  std::string ImageFileName;

private:
  bool IsBitmap() const;
};

// A picture that is a hyperlink (StyleNo -10).
class TMVHotGraphicItemInfo : public TMVGraphicItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVHotGraphicItemInfo(TCustomMVData* Document);
  TMVHotGraphicItemInfo(TCustomMVData* Document, std::unique_ptr<TGraphic> Picture, TMVVAlign VAlign);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }
  bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const override;
  // Jumps: Document's DoJump with the view's FirstJumpNo added to the item's id.
  void ExecuteHyperlink(TCustomMVData* Document) override;
};

// One page part of a split picture or control.
struct TMVImagePrintPart {
  int32_t Height = 0;      // device pixels, spacing included
  int32_t PartTop = 0;     // first row shown, screen pixels
  int32_t PartHeight = 0;  // rows shown
};

// The split protocol for a picture or control printed over several pages. All heights given
// and kept in parts are device pixels except PartTop and PartHeight (screen pixels). The item
// is borrowed and must outlive this record.
class TMVMultiImagePrintInfo {
public:
  explicit TMVMultiImagePrintInfo(const TMVRectItemInfo& Item) : FItem(Item) {}

  // One whole part; false when the item has no minimal part height (never split).
  bool InitSplit(const TMVDeviceResolution& Resolution);
  // Whether the item may begin in Available device pixels (a first part of at least the
  // minimal height, leaving at least that much), or fits there whole.
  bool CanPlaceFirstPart(int32_t Available, const TMVDeviceResolution& Resolution) const;
  // Cuts the last part to Available and appends the rest as a new part; false when it cannot be
  // cut. No parts: EMarrowViewError "Internal printing error".
  bool FormatNextPart(int32_t Available, const TMVDeviceResolution& Resolution);

  std::vector<TMVImagePrintPart> Parts;
  int32_t Width = 0;
  int32_t Height = 0;

private:
  const TMVRectItemInfo& FItem;
};

// The multi-page record a picture or control needs when printed through a bitmap with a
// minimal part height (a picture only when it is not shown scaled taller or shorter); null
// means a plain draw item.
std::unique_ptr<TMVMultiImagePrintInfo> CreatePrintSplitInfo(const TMVRectItemInfo& Item,
                                                             const TMVDeviceResolution& Resolution);
