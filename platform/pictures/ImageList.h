// Image lists: a row of equally sized small pictures (bullets, hotspots, toolbar glyphs), each
// with its own transparency, drawn by index.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Types.h"
#include "platform/graphics/Graphic.h"

class TBitmap;
class TCanvas;

// Every image is Width x Height pixels. Adding a bitmap wider than Width adds one image per
// Width-wide tile (a narrower or lower one is padded with transparent pixels). An image keeps
// the colours it was added with, masked pixels included, so GetBitmap gives them back. A
// component of the form: what refers to it asks to be told when it goes (FreeNotification).
class TCustomImageList : public TComponent {
public:
  explicit TCustomImageList(int32_t Width = 16, int32_t Height = 16);
  ~TCustomImageList() override;

  std::string ClassName() const override { return "TCustomImageList"; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // A new size removes every image, as the platform does.
  void SetWidth(int32_t Value) { SetSize(Value, FHeight); }
  void SetHeight(int32_t Value) { SetSize(FWidth, Value); }
  void SetSize(int32_t Width, int32_t Height);
  int32_t Count() const { return int32_t(FImages.size()); }

  // Adds the images of Image; Mask (may be null) marks transparent pixels by any colour other
  // than black. Returns the index of the first image added, -1 for an empty bitmap.
  int32_t Add(const TBitmap& Image, const TBitmap* Mask);
  // The same, pixels of MaskColor being transparent.
  int32_t AddMasked(const TBitmap& Image, TColor MaskColor);
  // Raise EListError SImageIndexError for an index outside 0..Count-1.
  void Delete(int32_t Index);
  void Clear();

  // Draws image Index with its transparency at (X, Y); disabled images are drawn greyed.
  // An index outside the list draws nothing.
  void Draw(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Index, bool Enabled = true) const;
  // Draws image Index with its opaque pixels blended half and half with BlendColor (how a
  // selected bullet is shown); clNone draws it plainly.
  void DrawBlended(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Index, TColor BlendColor) const;
  // Gives Bitmap the image's colours (pf24bit, Width x Height); false for a bad index.
  bool GetBitmap(int32_t Index, TBitmap& Bitmap) const;

  void Assign(const TPersistent* Source) override;

  std::function<void(TCustomImageList&)> OnChange;

private:
  void Changed();
  int32_t AddTiles(const TImageBits& Colors, const std::vector<bool>& Transparent);

  int32_t FWidth = 16;
  int32_t FHeight = 16;
  // Pixels with alpha 0 are transparent; their colour bytes are the colours added.
  std::vector<TImageBits> FImages;
};

class TImageList : public TCustomImageList {
public:
  using TCustomImageList::TCustomImageList;
  std::string ClassName() const override { return "TImageList"; }
};
