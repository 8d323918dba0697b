// TIcon: an icon picture read from and written to ICO files.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Graphic.h"

class TBitmap;

// Of the images an ICO file holds, the largest (then the deepest) is shown; its AND mask or
// its alpha channel gives the transparent pixels. Images may be DIBs (1, 4, 8, 24, 32 bits) or
// PNG. The file read is written back unchanged; an icon assigned from a bitmap is written as one
// 32-bit image with its mask. An icon is always drawn transparent and its size cannot be set.
class TIcon : public TGraphic {
public:
  TIcon();
  ~TIcon() override;

  std::string ClassName() const override { return "TIcon"; }
  int32_t Width() const override;
  int32_t Height() const override;
  // Raise EInvalidGraphicOperation SChangeIconSize.
  void SetWidth(int32_t Value) override;
  void SetHeight(int32_t Value) override;
  bool Empty() const override;
  bool Transparent() const override { return true; }

  // Raises EInvalidGraphic SInvalidIcon (or SImageTooLarge) and leaves the icon empty.
  void LoadFromStream(TStream& Stream) override;
  void LoadFromBytes(const void* Data, int64_t Size);
  void SaveToStream(TStream& Stream) override;

  std::string DefaultExtension() const override { return "ico"; }
  std::unique_ptr<TGraphic> Clone() const override;
  // From another icon, or from a TBitmap (its transparency becomes the mask).
  void Assign(const TPersistent* Source) override;
  void Draw(TCanvas& Canvas, const TRect& Rect) override;

  // The shown image, pf32bit with alpha (borrowed).
  const TBitmap& Bitmap() const { return *FBitmap; }

protected:
  void AssignTo(TPersistent& Dest) const override;

private:
  void Clear();
  std::string Encode() const;

  std::string FData;
  std::unique_ptr<TBitmap> FBitmap;
};
