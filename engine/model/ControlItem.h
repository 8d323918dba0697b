// Inline rectangle items that hold a window control, show an image of an image list (bullet),
// or show such an image as a hyperlink with a second image while hovered (hotspot).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/EditServices.h"
#include "engine/model/FormatServices.h"
#include "engine/model/ItemInfo.h"

class TCustomImageList;

// Control (StyleNo -5). Owns its control.
class TMVControlItemInfo : public TMVRectItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVControlItemInfo(TCustomMVData* Document);
  TMVControlItemInfo(TCustomMVData* Document, std::unique_ptr<IMVControl> Control, TMVVAlign VAlign);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  int32_t GetImageWidth(const IMVStyleSheet* Style) const override;
  int32_t GetImageHeight(const IMVStyleSheet* Style) const override;
  int32_t GetItemWidth(const IMVStyleSheet* Style) const override;
  int32_t GetItemHeight(const IMVStyleSheet* Style) const override;
  int32_t GetMinWidth(const TMVDeviceResolution* Resolution) const override;
  bool GetBoolProperty(TMVItemQuery Query) const override;
  bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const override;
  // PercentWidth, Resizable and Visible, never the control itself.
  void AssignProperties(const TCustomMVItemInfo& Source) override;
  void PlaceAt(int32_t X, int32_t Y, bool Update) override;
  // The control's width for document width DocWidth when PercentWidth is 1..100 (unless
  // KeepSize); answers the draw item's width and height and the descent.
  void CalcSizeForDocWidth(int32_t DocWidth, bool KeepSize, const TMVDeviceResolution& Resolution,
                           int32_t& DrawWidth, int32_t& DrawHeight, int32_t& Descent);
  void Inserting(TCustomMVData* Document, std::string& Text, bool Detached) override;
  void MovingToUndoList(int32_t ItemNo, TCustomMVData* Document) override;
  void MovingFromUndoList(int32_t ItemNo, TCustomMVData* Document) override;
  void FocusControl() override;
  bool OwnsControl(const void* Candidate) const override { return Candidate != nullptr && Candidate == Control.get(); }
  bool SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const override;
  // The control paints itself; the item draws the current-item and selection frames around it
  // (nothing while hidden).
  void Draw(TCanvas& Canvas, int32_t X, int32_t Y, const TMVStyle* Style, uint32_t DrawState) override;
  // The control's image (mvx::GetControlImage), at the part's top for a split control, else
  // centred in the bitmap enlarged to hold it. False while hidden or without an image.
  bool DrawToBitmapForPrint(TBitmap& Bitmap, bool Preview, int32_t PartIndex,
                            const TMVMultiImagePrintInfo* DrawItem) override;
  // Places Image, the picture printed for the control, as DrawToBitmapForPrint places the
  // control's own; false while hidden or without an image.
  bool DrawImageForPrint(TBitmap& Bitmap, TGraphic* Image, int32_t PartIndex,
                         const TMVMultiImagePrintInfo* DrawItem) const;

  bool Resizable = false;
  bool Visible = true;
  std::unique_ptr<IMVControl> Control;
  int32_t PercentWidth = 0;  // 1..100: percent of the document width

private:
  bool HasPercentWidth() const { return PercentWidth >= 1 && PercentWidth <= 100; }
};

// Bullet (StyleNo -6): one image of an image list, which it borrows.
class TMVBulletItemInfo : public TMVRectItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVBulletItemInfo(TCustomMVData* Document);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  int32_t GetImageWidth(const IMVStyleSheet* Style) const override;
  int32_t GetImageHeight(const IMVStyleSheet* Style) const override;
  int32_t GetItemWidth(const IMVStyleSheet* Style) const override;
  int32_t GetItemHeight(const IMVStyleSheet* Style) const override;
  int32_t GetMinWidth(const TMVDeviceResolution* Resolution) const override;
  virtual int32_t GetImageIndex(bool Hot) const { return ImageIndex; }
  bool GetBoolProperty(TMVItemQuery Query) const override;
  bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const override;
  void AssignProperties(const TCustomMVItemInfo& Source) override;
  bool SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const override;
  bool SetExtraStrProperty(TMVExtraItemStrProperty Prop, const std::string& Value) override;
  bool GetExtraStrProperty(TMVExtraItemStrProperty Prop, std::string& Value) const override;
  // The image (the hot one while hovered) inside the spacing, blended with the selection colour
  // when selected, and the current-item frame.
  void Draw(TCanvas& Canvas, int32_t X, int32_t Y, const TMVStyle* Style, uint32_t DrawState) override;
  // ImageIndex at the bitmap's top-left corner; false without an image list.
  bool DrawToBitmapForPrint(TBitmap& Bitmap, bool Preview, int32_t PartIndex,
                            const TMVMultiImagePrintInfo* DrawItem) override;

  TCustomImageList* ImageList = nullptr;  // borrowed; must outlive the item
  int32_t ImageIndex = 0;
  bool NoHTMLImageSize = false;
  std::string AltText;
};

// Hotspot (StyleNo -4): a bullet that is a hyperlink.
class TMVHotspotItemInfo : public TMVBulletItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVHotspotItemInfo(TCustomMVData* Document);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  int32_t GetImageIndex(bool Hot) const override { return Hot ? HotImageIndex : ImageIndex; }
  bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const override;
  void AssignProperties(const TCustomMVItemInfo& Source) override;
  // Jumps: Document's DoJump with the view's FirstJumpNo added to the item's id.
  void ExecuteHyperlink(TCustomMVData* Document) override;

  int32_t HotImageIndex = 0;
};
