// TPNGObject: a PNG picture (libpng), kept decoded as 8-bit RGB or RGBA pixels.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Graphic.h"

class TBitmap;

// Holds the decoded pixels in a bitmap (pf32bit keeping the alpha channel when the file has
// one, including a tRNS chunk, else pf24bit). Transparent() answers whether the pixels have an
// alpha channel; drawing blends it. Saving writes a new PNG of the pixels.
class TPNGObject : public TGraphic {
public:
  TPNGObject();
  ~TPNGObject() override;

  std::string ClassName() const override { return "TPNGObject"; }
  int32_t Width() const override;
  int32_t Height() const override;
  // Sizes keep the pixels that still fit; new pixels are white.
  void SetWidth(int32_t Value) override;
  void SetHeight(int32_t Value) override;
  bool Empty() const override;
  bool Transparent() const override;

  // Raises EInvalidGraphic SInvalidPNG (or SImageTooLarge) and leaves the picture empty.
  void LoadFromStream(TStream& Stream) override;
  void LoadFromBytes(const void* Data, int64_t Size);
  void SaveToStream(TStream& Stream) override;

  std::string DefaultExtension() const override { return "png"; }
  std::unique_ptr<TGraphic> Clone() const override;
  // From another PNG, or from a TBitmap (whose transparency becomes the alpha channel).
  void Assign(const TPersistent* Source) override;
  void Draw(TCanvas& Canvas, const TRect& Rect) override;

  // The decoded pixels (borrowed; valid while the picture lives).
  const TBitmap& Bitmap() const { return *FBitmap; }

protected:
  // To a TBitmap: a pf32bit copy with the alpha channel (pf24bit without one).
  void AssignTo(TPersistent& Dest) const override;

private:
  std::unique_ptr<TBitmap> FBitmap;
};
