// TGraphic: the abstract picture every concrete picture class (bitmap, JPEG, PNG, GIF, icon,
// metafile) derives from, and TImageBits, the plain pixel block through which pictures are
// drawn onto any canvas back end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Persistent.h"
#include "platform/Types.h"

class TCanvas;
class TStream;

// Rows of 32-bit pixels, top row first, each pixel 0xAARRGGBB (not premultiplied). When HasAlpha
// is false the alpha byte is ignored and the pixels are opaque.
struct TImageBits {
  int32_t Width = 0;
  int32_t Height = 0;
  bool HasAlpha = false;
  std::vector<uint32_t> Pixels;  // Width * Height entries

  uint32_t Pixel(int32_t X, int32_t Y) const { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
};

class TGraphic : public TPersistent {
public:
  ~TGraphic() override = default;

  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual void SetWidth(int32_t Value) = 0;
  virtual void SetHeight(int32_t Value) = 0;
  virtual bool Empty() const = 0;
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value) { FTransparent = Value; }
  // A palette handle, or 0 when the picture has none.
  virtual uintptr_t Palette() const { return 0; }

  // Raise EInvalidGraphic (or EReadError from the stream) on data that is not such a picture;
  // the picture is then left empty, never half-read.
  virtual void LoadFromStream(TStream& Stream) = 0;
  virtual void SaveToStream(TStream& Stream) = 0;
  void LoadFromFile(const std::string& FileName);
  // Writes through a temporary file renamed over FileName.
  void SaveToFile(const std::string& FileName);

  // "bmp", "jpg", "png", "gif", "ico", "emf", ...
  virtual std::string DefaultExtension() const = 0;
  // A new picture of the same class holding a copy of this one.
  virtual std::unique_ptr<TGraphic> Clone() const = 0;

  // Draws the picture stretched into Rect of Canvas. TCanvas::StretchDraw and TCanvas::Draw
  // call this; pictures made of pixels hand them to TCanvas::DrawImageBits.
  virtual void Draw(TCanvas& Canvas, const TRect& Rect) = 0;

  // Called when the picture changes, when set.
  std::function<void(TGraphic&)> OnChange;

protected:
  void Changed() {
    if (OnChange)
      OnChange(*this);
  }
  bool FTransparent = false;
};
