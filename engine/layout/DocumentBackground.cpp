// TMVBackground: queries, the palette copy, and painting behind a view (Draw) or on a printer
// page (Print).
#include "engine/layout/DocumentBackground.h"

#include <algorithm>

#include "engine/layout/FormattedData.h"
#include "platform/Color.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GraphicFactory.h"

namespace mvx {

bool IsGraphicTransparent(const TGraphic& Graphic) {
  const std::string Class = Graphic.ClassName();
  // Classes are told apart by their exact ClassName, so a picture reporting any other name, even
  // one derived from TBitmap, ends at the last line and counts as see-through.
  if (Class == "TJPEGImage")
    return false;
  if (Class == "TBitmap")
    return Graphic.Transparent();
  return true;
}

}  // namespace mvx

namespace {

// These styles place one picture at its own size, so part of the area may stay uncovered; that is
// why Draw and Print fill the colour first for them.
bool IsPositioned(TBackgroundStyle Style) {
  return Style == bsCentered || Style == bsTopLeft || Style == bsTopRight ||
         Style == bsBottomLeft || Style == bsBottomRight;
}

bool IsNonEmpty(const TGraphic* Graphic) {
  return Graphic != nullptr && !Graphic->Empty();
}

// Division rounding towards minus infinity: tile rows and columns of areas left of or above
// the view's corner (a cell scrolled partly out) must still start at a tile covering them.
int32_t FloorDiv(int64_t A, int64_t B) {
  // C++ division truncates towards zero, so the quotient is lowered by one when a remainder is
  // left and the signs differ: -5 / 16 gives 0 and becomes -1, while -32 / 16 stays -2.
  const int64_t Q = A / B;
  return int32_t((A % B != 0 && (A < 0) != (B < 0)) ? Q - 1 : Q);
}

// The top-left corner of a picture placed by a positioned style in an area Width x Height.
TPoint PositionedCorner(TBackgroundStyle Style, int32_t Width, int32_t Height, int32_t W,
                        int32_t H) {
  // A picture larger than the area gets a negative corner and sticks out: with Width 100 and W
  // 140, right alignment gives X = -40 and centring gives -20.
  switch (Style) {
  case bsTopLeft:
    return TPoint{0, 0};
  case bsTopRight:
    return TPoint{Width - W, 0};
  case bsBottomLeft:
    return TPoint{0, Height - H};
  case bsBottomRight:
    return TPoint{Width - W, Height - H};
  default:
    return TPoint{(Width - W) / 2, (Height - H) / 2};
  }
}

// A bitmap holding Graphic: a copy when it is a bitmap, else the graphic drawn onto a bitmap of
// its size.
std::unique_ptr<TBitmap> BitmapOf(TGraphic& Graphic) {
  if (auto* Bitmap = dynamic_cast<TBitmap*>(&Graphic); Bitmap != nullptr) {
    std::unique_ptr<TGraphic> Copy = Bitmap->Clone();
    if (auto* Result = dynamic_cast<TBitmap*>(Copy.get()); Result != nullptr) {
      // Ownership moves to the typed pointer only once the cast has succeeded; otherwise Copy
      // frees the clone and the graphic is drawn onto a new bitmap below.
      Copy.release();
      return std::unique_ptr<TBitmap>(Result);
    }
  }
  auto Result = std::make_unique<TBitmap>(Graphic.Width(), Graphic.Height());
  Result->Canvas().Draw(0, 0, Graphic);
  return Result;
}

// Restores the canvas state saved on construction (also when drawing throws).
class TSavedCanvas {
public:
  explicit TSavedCanvas(TCanvas& Canvas) : FCanvas(Canvas), FSaved(Canvas.SaveDC()) {}
  ~TSavedCanvas() {
    // Zero from SaveDC is taken to mean that nothing was saved, so there is nothing to restore.
    if (FSaved != 0)
      FCanvas.RestoreDC(FSaved);
  }
  // A copy would restore the same saved state a second time.
  TSavedCanvas(const TSavedCanvas&) = delete;
  TSavedCanvas& operator=(const TSavedCanvas&) = delete;

private:
  TCanvas& FCanvas;
  int32_t FSaved;
};

// Moves the canvas's logical origin to (X, Y) of its present coordinates.
void MoveOrigin(TCanvas& Canvas, int32_t X, int32_t Y) {
  // Lowering the window origin shifts the drawing right and down: from origin (0, 0), moving to
  // (30, 20) sets (-30, -20), and a later (0, 0) lands where (30, 20) was.
  const TPoint Org = Canvas.WindowOrg();
  Canvas.SetWindowOrg(Org.X - X, Org.Y - Y);
}

void FillWith(TCanvas& Canvas, const TRect& R, TColor Color) {
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(TColor(ColorToRGB(Color)));
  Canvas.FillRect(R);
}

}  // namespace

TMVBackground::TMVBackground(bool CreateImage) {
  if (CreateImage)
    Picture = std::make_unique<TBitmap>();
}

// Several document styles share one item style, so the answer loses detail: every corner style
// reads as mvbsCentered, and scrolled tiling reads as plain tiling.
TMVItemBackgroundStyle TMVBackground::GetItemBackgroundStyle() const {
  switch (Style) {
  case bsNoBitmap:
    return mvbsColor;
  case bsStretched:
    return mvbsStretched;
  case bsTiled:
  case bsTiledAndScrolled:
    return mvbsTiled;
  case bsCentered:
  case bsTopLeft:
  case bsTopRight:
  case bsBottomLeft:
  case bsBottomRight:
    return mvbsCentered;
  }
  return mvbsColor;
}

// Writing back a value just read can change Style: bsTopLeft reads as mvbsCentered and is stored
// as bsCentered, and bsTiledAndScrolled comes back as bsTiled.
void TMVBackground::SetItemBackgroundStyle(TMVItemBackgroundStyle Value) {
  switch (Value) {
  case mvbsColor:
    Style = bsNoBitmap;
    return;
  case mvbsStretched:
    Style = bsStretched;
    return;
  case mvbsCentered:
    Style = bsCentered;
    return;
  case mvbsTiled:
    break;
  }
  Style = bsTiled;
}

// Not the opposite of HasImage: a loaded picture under bsNoBitmap, or a tiled style without a
// picture, makes both answer false.
bool TMVBackground::IsEmpty() const {
  return Style == bsNoBitmap && !IsNonEmpty(Picture.get());
}

bool TMVBackground::HasImage() const {
  return Style != bsNoBitmap && IsNonEmpty(Picture.get());
}

// Scrolled tiling is the one style for which Draw uses the scroll position; with the others the
// picture stays in place while the text moves.
bool TMVBackground::IsFixedToView() const {
  return IsNonEmpty(Picture.get()) && Style != bsNoBitmap && Style != bsTiledAndScrolled;
}

// Tells whether colour can show through or around the picture: an opaque JPEG gives true when
// centred and false when tiled or stretched. Without a picture the answer is false.
bool TMVBackground::NeedsColorFill() const {
  return IsNonEmpty(Picture.get()) && (mvx::IsGraphicTransparent(*Picture) || IsPositioned(Style));
}

void TMVBackground::FreeImages() {
  Picture.reset();
  ImageCopy.reset();
}

void TMVBackground::AssignImage(std::unique_ptr<TGraphic> Graphic,
                                const TCustomMVFormattedData* MVData, bool Copy) {
  // Two unique_ptrs holding the same object would delete it twice, so the parameter lets go of it;
  // the palette copy is left as it is too.
  if (Graphic != nullptr && Graphic.get() == Picture.get()) {
    Graphic.release();  // already ours
    return;
  }
  if (Copy) {
    // Freed before the null test, so copying from null clears the background. The graphic passed
    // in is destroyed on return, since only its copy is kept.
    FreeImages();
    if (Graphic != nullptr) {
      Picture = CreateGraphic(Graphic->ClassName());
      if (Picture != nullptr)
        Picture->Assign(Graphic.get());
      else
        Picture = Graphic->Clone();
    }
  } else {
    Picture = std::move(Graphic);
  }
  // Draw prefers ImageCopy to Picture, so after a change of picture the copy must be rebuilt or
  // dropped, or the old picture would still be shown.
  if (MVData != nullptr)
    UpdatePaletteCopy(MVData->GetDoInPaletteMode(), MVData->GetMVPalette());
  else
    ImageCopy.reset();
}

void TMVBackground::UpdatePaletteCopy(TMVPaletteAction Action, uintptr_t LogPalette) {
  // Dropped first, so that each early return below leaves no copy and Draw falls back to Picture.
  ImageCopy.reset();
  if (Picture == nullptr)
    return;
  switch (Action) {
  case mvpaDoNothing:
  case mvpaAssignPalette:
    // This platform's pictures keep their own colours; a palette handed to the picture
    // changes nothing that is drawn.
    return;
  case mvpaCreateCopies:
  case mvpaCreateCopiesEx:
    break;
  }
  if (LogPalette == 0 || Picture->Empty())
    return;
  // Only this action turns a JPEG into a bitmap; in the remaining cases the copy is a clone of the
  // picture's own kind.
  if (Action == mvpaCreateCopiesEx && Picture->ClassName() == "TJPEGImage") {
    std::unique_ptr<TBitmap> Copy = BitmapOf(*Picture);
    Copy->SetIgnorePalette(false);
    ImageCopy = std::move(Copy);
    return;
  }
  ImageCopy = Picture->Clone();
  if (auto* Bitmap = dynamic_cast<TBitmap*>(ImageCopy.get()); Bitmap != nullptr)
    Bitmap->SetIgnorePalette(false);
}

void TMVBackground::Draw(TCanvas& Canvas, const TRect& R, int32_t HScroll, int32_t VScroll,
                         int32_t XOffset, int32_t YOffset, int32_t Width, int32_t Height,
                         TColor Color, bool Clip, bool PrintMode) const {
  // The palette copy, when there is one, stands in for the picture on screen; Print works from
  // Picture itself.
  TGraphic* Shown = ImageCopy != nullptr ? ImageCopy.get() : Picture.get();
  // Declared outside the if so that the canvas is restored when the function ends, on every return
  // path. Without Clip the origin is not moved, and the caller must already have it at R's corner.
  std::unique_ptr<TSavedCanvas> Saved;
  if (Clip) {
    Saved = std::make_unique<TSavedCanvas>(Canvas);
    Canvas.IntersectClipRect(R.Left, R.Top, R.Right, R.Bottom);
    MoveOrigin(Canvas, R.Left, R.Top);
  }
  // R measured from the view's corner: R.Left 50 with XOffset 20 gives Area.Left 30, so R begins
  // 30 pixels into the view.
  const TRect Area{R.Left - XOffset, R.Top - YOffset, R.Right - XOffset, R.Bottom - YOffset};
  const bool HasPicture = IsNonEmpty(Shown);
  if (Color != clNone && (!HasPicture || mvx::IsGraphicTransparent(*Shown) || Style == bsNoBitmap ||
                          IsPositioned(Style)))
    FillWith(Canvas, TRect{0, 0, Area.Width(), Area.Height()}, Color);
  if (!HasPicture || Style == bsNoBitmap)
    return;

  const int32_t W = Shown->Width();
  const int32_t H = Shown->Height();
  auto* Bitmap = dynamic_cast<TBitmap*>(Shown);
  // An opaque bitmap is copied as raster; a transparent one is drawn so that the colour filled
  // under it shows through.
  const bool Blit = Bitmap != nullptr && !PrintMode && !Bitmap->Transparent();
  // Filled when the first tile is placed and reused for the rest, so a tiled picture is converted
  // once per call.
  std::unique_ptr<TBitmap> PrintCopy;
  auto PlaceAt = [&](int32_t X, int32_t Y) {
    // X and Y count from the view's corner, but the canvas origin is at R's corner: a picture at X
    // = 0 with Area.Left 30 is drawn from -30.
    const int32_t DX = X - Area.Left;
    const int32_t DY = Y - Area.Top;
    if (Blit) {
      Canvas.CopyRect(TRect{DX, DY, DX + W, DY + H}, Bitmap->Canvas(), TRect{0, 0, W, H});
    } else if (PrintMode) {
      if (PrintCopy == nullptr)
        PrintCopy = BitmapOf(*Shown);
      Canvas.Draw(DX, DY, *PrintCopy);
    } else {
      Canvas.Draw(DX, DY, *Shown);
    }
  };

  switch (Style) {
  case bsStretched: {
    // The whole view as seen from R's corner, so each part of it shows its own share of one
    // stretched picture: Width 200 and Area.Left 30 span -30 to 170.
    const TRect Dest{-Area.Left, -Area.Top, Width - Area.Left, Height - Area.Top};
    if (PrintMode) {
      PrintCopy = BitmapOf(*Shown);
      Canvas.StretchDraw(Dest, *PrintCopy);
    } else {
      Canvas.StretchDraw(Dest, *Shown);
    }
    return;
  }
  case bsTiled:
  case bsTiledAndScrolled: {
    const int32_t SX = Style == bsTiledAndScrolled ? HScroll : 0;
    const int32_t SY = Style == bsTiledAndScrolled ? VScroll : 0;
    // With H 40, Area.Top 50 and SY 100, the first row is 150 / 40 = 3; it lies at 3 * 40 - 100 =
    // 20 in the view and covers 20 to 60, so the top edge at 50 is reached.
    const int32_t FirstRow = FloorDiv(int64_t(Area.Top) + SY, H);
    const int32_t LastRow = FloorDiv(int64_t(Area.Bottom) + SY, H);
    const int32_t FirstCol = FloorDiv(int64_t(Area.Left) + SX, W);
    const int32_t LastCol = FloorDiv(int64_t(Area.Right) + SX, W);
    for (int32_t J = FirstRow; J <= LastRow; ++J)
      for (int32_t I = FirstCol; I <= LastCol; ++I)
        PlaceAt(int32_t(int64_t(I) * W - SX), int32_t(int64_t(J) * H - SY));
    return;
  }
  default: {
    const TPoint Corner = PositionedCorner(Style, Width, Height, W, H);
    PlaceAt(Corner.X, Corner.Y);
    return;
  }
  }
}

void TMVBackground::Print(
    TCanvas& Canvas, const TRect& R, const TRect& Area, const TMVDeviceResolution& Scale,
    TColor Color, bool /*Stretch*/, uintptr_t /*LogPalette*/,
    const std::function<void(TCanvas& Canvas, const TRect& DeviceRect)>& PageBackground) const {
  TSavedCanvas Saved(Canvas);
  MoveOrigin(Canvas, R.Left, R.Top);
  // Coordinates from here on count from R's corner, and these two offsets lead back to Area's
  // corner: Area.Left 100 and R.Left 250 give 150.
  const int32_t InAreaX = R.Left - Area.Left;  // where R lies inside Area
  const int32_t InAreaY = R.Top - Area.Top;
  const TRect Local{0, 0, R.Width(), R.Height()};
  TGraphic* Image = Picture.get();
  const bool HasPicture = IsNonEmpty(Image);
  // Unlike in Draw, a see-through picture that is tiled or stretched is not a reason to fill here,
  // because MakeTile puts the colour into the tile itself.
  if (Color != clNone && (!HasPicture || Style == bsNoBitmap || IsPositioned(Style)))
    FillWith(Canvas, Local, Color);
  if (!HasPicture || Style == bsNoBitmap)
    return;

  const bool Transparent = mvx::IsGraphicTransparent(*Image);
  // With no colour to put under a see-through picture, the page has to show through, so the tile
  // stays blank and PrintTile draws the picture straight onto the canvas.
  const bool NeedsPage = Transparent && Color == clNone;
  // The tile: the picture in screen pixels over the colour, stretched to TW x TH device pixels.
  auto MakeTile = [&](int32_t Width, int32_t Height, bool Stretched) {
    auto Tile = std::make_unique<TBitmap>(std::max(Width, 1), std::max(Height, 1));
    if (Color != clNone)
      FillWith(Tile->Canvas(), TRect{0, 0, Tile->Width(), Tile->Height()}, Color);
    if (!NeedsPage) {
      if (Stretched)
        Tile->Canvas().StretchDraw(TRect{0, 0, Tile->Width(), Tile->Height()}, *Image);
      else
        Tile->Canvas().Draw(0, 0, *Image);
    }
    return Tile;
  };
  // Draws a tile at device (X, Y) of size TW x TH, cut to R.
  auto PrintTile = [&](TBitmap& Tile, int32_t X, int32_t Y, int32_t TW, int32_t TH) {
    const TRect Dest{X, Y, X + TW, Y + TH};
    // The part of the tile inside R; tiles wholly outside it are skipped.
    const TRect Visible{std::max(Dest.Left, Local.Left), std::max(Dest.Top, Local.Top),
                        std::min(Dest.Right, Local.Right), std::min(Dest.Bottom, Local.Bottom)};
    if (Visible.IsEmpty())
      return;
    if (NeedsPage) {
      // The page under the tile first, then the picture over it, both at device size.
      if (PageBackground)
        PageBackground(Canvas, Visible);
      // The clip is saved and restored for each tile because IntersectClipRect can only shrink it:
      // left in place, it would cut away the tiles that follow.
      const int32_t Clip = Canvas.SaveDC();
      Canvas.IntersectClipRect(Visible.Left, Visible.Top, Visible.Right, Visible.Bottom);
      Canvas.StretchDraw(Dest, *Image);
      Canvas.RestoreDC(Clip);
      return;
    }
    const int32_t Clip = Canvas.SaveDC();
    Canvas.IntersectClipRect(Visible.Left, Visible.Top, Visible.Right, Visible.Bottom);
    Canvas.StretchDraw(Dest, Tile);
    Canvas.RestoreDC(Clip);
  };

  // At least one device pixel, since the tiling loops advance by TW and TH and would never end
  // with a step of zero.
  const int32_t TW = std::max(ScreenToDeviceX(Image->Width(), Scale), 1);
  const int32_t TH = std::max(ScreenToDeviceY(Image->Height(), Scale), 1);
  switch (Style) {
  case bsStretched: {
    // Built at the area's size in screen pixels and brought to device size only when PrintTile
    // stretches it.
    std::unique_ptr<TBitmap> Tile =
        MakeTile(DeviceToScreenX(Area.Width(), Scale), DeviceToScreenY(Area.Height(), Scale), true);
    // The tile spans all of Area and so starts left of and above R by the offsets; the clip in
    // PrintTile keeps just R's share.
    PrintTile(*Tile, -InAreaX, -InAreaY, Area.Width(), Area.Height());
    return;
  }
  case bsTiled:
  case bsTiledAndScrolled: {
    std::unique_ptr<TBitmap> Tile = MakeTile(Image->Width(), Image->Height(), false);
    // Both tiled styles print alike, as no scroll position is passed in. Tiles start at R's
    // corner: with R 250 wide and TW 100 they begin at 0, 100 and 200, the last cut to 50. The
    // 64-bit counters cannot overflow on the final step.
    for (int64_t Y = 0; Y < Local.Bottom; Y += TH)
      for (int64_t X = 0; X < Local.Right; X += TW)
        PrintTile(*Tile, int32_t(X), int32_t(Y), TW, TH);
    return;
  }
  default: {
    std::unique_ptr<TBitmap> Tile = MakeTile(Image->Width(), Image->Height(), false);
    // The corner is found inside Area in device pixels, using the scaled size TW x TH, and then
    // moved to R's coordinates by the offsets.
    const TPoint Corner = PositionedCorner(Style, Area.Width(), Area.Height(), TW, TH);
    PrintTile(*Tile, Corner.X - InAreaX, Corner.Y - InAreaY, TW, TH);
    return;
  }
  }
}
