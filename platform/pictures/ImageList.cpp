/*
 * Keeps a list of equally sized small pictures and paints them through a canvas. Add and AddMasked
 * each work out which pixels are transparent, and AddTiles cuts the bitmap into images with that
 * knowledge stored in the alpha byte. Drawing makes a recoloured copy with Drawn and leaves the
 * stored image alone, so the colours under transparent pixels survive for GetBitmap. Operations
 * that alter the list report it through Changed, which calls OnChange when one is set.
 */
#include "platform/pictures/ImageList.h"

#include "platform/pictures/Bitmap.h"
#include "platform/pictures/PictureErrors.h"

#include "platform/Exception.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>

namespace {

constexpr TColor clNone = 0x1FFFFFFF;

// TColor has red in its lowest byte and ARGB has it in bits 16 to 23, so red and blue trade
// places: 0x0000FF becomes 0xFFFF0000.
uint32_t ToArgb(TColor C) {
  return 0xFF000000u | (uint32_t(C & 0xFF) << 16) | (uint32_t(C) & 0xFF00) |
         ((uint32_t(C) >> 16) & 0xFF);
}

// The image as it is drawn: transparent pixels with alpha 0, the others changed by Paint.
template <typename TPaint>
TImageBits Drawn(const TImageBits& Image, TPaint Paint) {
  // Works on a copy. The result is either fully transparent or fully opaque: alpha 0 gives 0, and
  // any other alpha is raised to 255.
  TImageBits Out = Image;
  Out.HasAlpha = true;
  for (uint32_t& P : Out.Pixels)
    P = (P >> 24) == 0 ? 0u : (0xFF000000u | Paint(P));
  return Out;
}

}  // namespace

TCustomImageList::TCustomImageList(int32_t Width, int32_t Height)
    : FWidth(std::max(Width, 1)), FHeight(std::max(Height, 1)) {}
TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Changed() {
  if (OnChange)
    OnChange(*this);
}

void TCustomImageList::SetSize(int32_t Width, int32_t Height) {
  // Sides of at least 1 keep the tile division in AddTiles from dividing by zero.
  Width = std::max(Width, 1);
  Height = std::max(Height, 1);
  // Checked before any field changes, so a refused size leaves the list as it was.
  mvx::CheckPictureSize(Width, Height, mvx::SInvalidImage);
  if (Width == FWidth && Height == FHeight)
    return;
  FWidth = Width;
  FHeight = Height;
  FImages.clear();
  Changed();
}

// Transparent must hold one flag for each pixel of Colors, in the same row order.
int32_t TCustomImageList::AddTiles(const TImageBits& Colors, const std::vector<bool>& Transparent) {
  if (Colors.Width <= 0 || Colors.Height <= 0)
    return -1;
  const int32_t First = Count();
  // With images 16 wide, a bitmap 40 wide gives two tiles and its last 8 columns are dropped; one
  // 10 wide gives a single tile padded on the right.
  const int32_t Tiles = std::max(1, Colors.Width / FWidth);
  for (int32_t T = 0; T < Tiles; ++T) {
    TImageBits Image;
    Image.Width = FWidth;
    Image.Height = FHeight;
    Image.HasAlpha = true;
    // Starts fully transparent, so whatever a small bitmap does not cover stays that way. Rows
    // below FHeight are cut off.
    Image.Pixels.assign(size_t(FWidth) * size_t(FHeight), 0u);
    for (int32_t Y = 0; Y < std::min(FHeight, Colors.Height); ++Y)
      for (int32_t X = 0; X < FWidth; ++X) {
        const int32_t SourceX = T * FWidth + X;
        if (SourceX >= Colors.Width)
          break;
        const size_t From = size_t(Y) * size_t(Colors.Width) + size_t(SourceX);
        // The colour is stored even for a transparent pixel; its alpha byte of 0 alone marks it.
        const uint32_t Rgb = Colors.Pixels[From] & 0xFFFFFFu;
        Image.Pixels[size_t(Y) * size_t(FWidth) + size_t(X)] =
            Transparent[From] ? Rgb : (Rgb | 0xFF000000u);
      }
    FImages.push_back(std::move(Image));
  }
  Changed();
  return First;
}

int32_t TCustomImageList::Add(const TBitmap& Image, const TBitmap* Mask) {
  const TImageBits Colors = Image.ImageBits();
  std::vector<bool> Transparent(Colors.Pixels.size(), false);
  // A mask smaller than the image covers its upper left part; pixels beyond it stay opaque.
  if (Mask != nullptr && !Mask->Empty())
    for (int32_t Y = 0; Y < std::min(Colors.Height, Mask->Height()); ++Y)
      for (int32_t X = 0; X < std::min(Colors.Width, Mask->Width()); ++X)
        Transparent[size_t(Y) * size_t(Colors.Width) + size_t(X)] = Mask->Pixel(X, Y) != 0;
  return AddTiles(Colors, Transparent);
}

int32_t TCustomImageList::AddMasked(const TBitmap& Image, TColor MaskColor) {
  const TImageBits Colors = Image.ImageBits();
  const uint32_t Key = ToArgb(MaskColor);
  std::vector<bool> Transparent(Colors.Pixels.size(), false);
  // Alpha is forced to 255 on the picture's side as it is in Key, so the comparison looks at the
  // colours alone.
  for (size_t I = 0; I < Colors.Pixels.size(); ++I)
    Transparent[I] = (Colors.Pixels[I] | 0xFF000000u) == Key;
  return AddTiles(Colors, Transparent);
}

void TCustomImageList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count())
    throw EListError(mvx::SImageIndexError);
  FImages.erase(FImages.begin() + Index);
  Changed();
}

void TCustomImageList::Clear() {
  // Clearing an empty list changes nothing and therefore does not notify.
  if (FImages.empty())
    return;
  FImages.clear();
  Changed();
}

void TCustomImageList::Draw(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Index,
                            bool Enabled) const {
  if (Index < 0 || Index >= Count())
    return;
  const TImageBits& Image = FImages[size_t(Index)];
  const TRect Dest{X, Y, X + FWidth, Y + FHeight};
  const TRect Source{0, 0, FWidth, FHeight};
  if (Enabled) {
    Canvas.DrawImageBits(Dest, Drawn(Image, [](uint32_t P) { return P & 0xFFFFFFu; }), Source);
    return;
  }
  // Greyed: the luminance, lightened half way to white.
  Canvas.DrawImageBits(Dest, Drawn(Image, [](uint32_t P) {
                         // Integer weights in hundredths, with 50 added to round: pure red gives
                         // (255 * 30 + 50) / 100 = 77, which is lightened to (77 + 255) / 2 = 166.
                         const uint32_t L = (((P >> 16) & 0xFF) * 30 + ((P >> 8) & 0xFF) * 59 +
                                             (P & 0xFF) * 11 + 50) / 100;
                         const uint32_t V = (L + 255) / 2;
                         return (V << 16) | (V << 8) | V;
                       }),
                       Source);
}

void TCustomImageList::DrawBlended(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Index,
                                   TColor BlendColor) const {
  // Must be tested before the colour is converted: ToArgb reads just the low three bytes and would
  // take clNone for white.
  if (BlendColor == clNone) {
    Draw(Canvas, X, Y, Index);
    return;
  }
  if (Index < 0 || Index >= Count())
    return;
  const uint32_t Blend = ToArgb(BlendColor);
  Canvas.DrawImageBits(TRect{X, Y, X + FWidth, Y + FHeight},
                       Drawn(FImages[size_t(Index)],
                             [Blend](uint32_t P) {
                               // Each channel is averaged by itself, rounding down: 200 with 101
                               // gives 150.
                               uint32_t Out = 0;
                               for (int Shift : {0, 8, 16})
                                 Out |= ((((P >> Shift) & 0xFF) + ((Blend >> Shift) & 0xFF)) / 2)
                                        << Shift;
                               return Out;
                             }),
                       TRect{0, 0, FWidth, FHeight});
}

bool TCustomImageList::GetBitmap(int32_t Index, TBitmap& Bitmap) const {
  if (Index < 0 || Index >= Count())
    return false;
  TImageBits Colors = FImages[size_t(Index)];
  // Without the alpha flag the masked pixels come back in the colours they were added with.
  Colors.HasAlpha = false;
  Bitmap.SetImageBits(Colors);
  Bitmap.SetPixelFormat(pf24bit);
  return true;
}

void TCustomImageList::Assign(const TPersistent* Source) {
  if (const auto* List = dynamic_cast<const TCustomImageList*>(Source)) {
    if (List == this)
      return;
    // Size and images are copied together, because each image must measure FWidth x FHeight.
    // OnChange is not taken over; this list's own handler is told.
    FWidth = List->FWidth;
    FHeight = List->FHeight;
    FImages = List->FImages;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}
