// Drawing of the items whose look needs only the canvas: horizontal lines, pictures, controls,
// bullets and hotspots, on screen, on a printer canvas and into the bitmaps printing stretches
// onto the paper.
#include <algorithm>

#include "engine/model/ControlItem.h"
#include "engine/model/FormatServices.h"
#include "engine/model/MVStyle.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "platform/Color.h"
#include "platform/Numbers.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"

namespace {

// The selection colour by focus; clNone without a style sheet.
TColor SelectionColor(const TMVStyle* Style, uint32_t DrawState) {
  // clNone makes OutlineRect draw nothing and keeps a bullet from being blended, so the items need
  // no style check of their own for this.
  if (Style == nullptr)
    return clNone;
  return (DrawState & mvdsControlFocused) != 0 ? Style->SelColor() : Style->InactiveSelColor();
}

TColor CurrentItemColor(const TMVStyle* Style) { return Style == nullptr ? clNone : Style->CurrentItemColor(); }

// A one-pixel solid outline in Color (brush clear), unless Color is clNone.
void OutlineRect(TCanvas& Canvas, TColor Color, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  if (Color == clNone)
    return;
  // Pen and brush keep these settings afterwards; a caller that goes on drawing must set its own.
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetColor(Color);
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Rectangle(Left, Top, Right, Bottom);
}

// The bevel of a three-dimensional bar in Passes passes: First up the left edge and along the
// top, Second down the right edge and back along the bottom, each pass one pixel further in.
// A rectangle lower than the pass count only loses its top and bottom rows per pass.
void DrawFrame(TCanvas& Canvas, TRect R, TColor First, TColor Second, int32_t Passes) {
  Passes = std::max(Passes, 1);
  for (int32_t I = 0; I < Passes; ++I) {
    Canvas.Pen().SetColor(First);
    // The second stroke starts where the first one ends, at the top right corner, so the order of
    // these lines matters.
    Canvas.MoveTo(R.Left, R.Bottom);
    Canvas.LineTo(R.Left, R.Top);
    Canvas.LineTo(R.Right, R.Top);
    // Tested against the height that is left, which drops by 2 per pass. A height of 5 with 3
    // passes draws both colours at heights 5 and 3, then First alone at height 1. The 64-bit
    // difference cannot overflow.
    if (int64_t(R.Bottom) - R.Top >= Passes) {
      Canvas.Pen().SetColor(Second);
      Canvas.LineTo(R.Right, R.Bottom);
      Canvas.LineTo(R.Left, R.Bottom);
      R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    } else {
      R = TRect{R.Left, R.Top + 1, R.Right, R.Bottom - 1};
    }
  }
}

// The dash kind DrawStyledHorzLine draws for a break style: 0 solid, 3 dotted, 4 long dashes.
int32_t LineKindOf(uint8_t BreakStyle) {
  // Styles 1 and 2 are drawn as rectangles by both callers and do not get here; an unknown style
  // is drawn solid.
  switch (BreakStyle) {
  case 3:
    return 1;
  case 4:
    return 3;
  default:
    return 0;
  }
}

bool IsMetafile(const TGraphic& Graphic) { return Graphic.ClassName() == "TMetafile"; }

// The top row of a page part: -PartTop of part PartIndex of a split record, else 0.
int32_t PartTopOffset(const TMVMultiImagePrintInfo* DrawItem, int32_t PartIndex, bool& IsPart) {
  // The sign is tested before the cast, since a negative PartIndex would become a huge size_t. A
  // PartTop of 300 gives -300, which puts row 300 of the picture on the bitmap's first row.
  IsPart = DrawItem != nullptr && PartIndex >= 0 && size_t(PartIndex) < DrawItem->Parts.size();
  return IsPart ? -DrawItem->Parts[size_t(PartIndex)].PartTop : 0;
}

}  // namespace

// Base: nothing to draw ----------------------------------------------------------------------

void TCustomMVItemInfo::Draw(TCanvas&, int32_t, int32_t, const TMVStyle*, uint32_t) {}
void TCustomMVItemInfo::PaintLineWide(TCanvas&, int32_t, int32_t, int32_t, const TMVStyle*, uint32_t) {}
void TCustomMVItemInfo::DrawOnPrinter(TCanvas&, int32_t, int32_t, int32_t, TMVColorMode, const TMVDeviceResolution&,
                                      const TMVStyle*) {}
// False tells the caller that nothing was put into the bitmap.
bool TCustomMVItemInfo::DrawToBitmapForPrint(TBitmap&, bool, int32_t, const TMVMultiImagePrintInfo*) {
  return false;
}

// Horizontal line ------------------------------------------------------------------------------

void TMVBreakItemInfo::PaintLineWide(TCanvas& Canvas, int32_t Left, int32_t Right, int32_t Top, const TMVStyle* Style,
                                     uint32_t DrawState) {
  const TColor Color = GetActualColor(Style);
  Canvas.Pen().SetColor(Color);
  Canvas.Pen().SetStyle(psInsideFrame);
  Canvas.Brush().SetStyle(bsClear);
  // The line keeps 5 pixels from both ends, and Y is its centre row. With Top 10 and W 3 the
  // rectangle of style 1 runs from 14 to 17; W - W / 2 instead of W / 2 keeps the full width when
  // W is odd.
  const int32_t L = Left + 5;
  const int32_t R = Right - 5;
  const int32_t Y = Top + 5;
  const int32_t W = LineWidth;
  switch (BreakStyle) {
  case 1:
    Canvas.Pen().SetWidth(1);
    Canvas.Rectangle(L, Y - W / 2, R, Y + W - W / 2);
    break;
  case 2:
    Canvas.Pen().SetWidth(1);
    // DrawFrame draws on its right and bottom coordinates themselves, hence one less than for
    // Rectangle.
    DrawFrame(Canvas, TRect{L, Y - W / 2, R - 1, Y + W - W / 2 - 1}, clBtnShadow, clBtnFace, 1);
    break;
  default:
    DrawStyledHorzLine(Canvas, Color, LineKindOf(BreakStyle), 0, L, R, Y, W);
    break;
  }
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetWidth(1);
  Canvas.Brush().SetStyle(bsClear);
  // The outline goes one pixel beyond the line at top and bottom, so that it frames the line
  // instead of covering it.
  if ((DrawState & mvdsSelected) != 0)
    OutlineRect(Canvas, SelectionColor(Style, DrawState), L, Y - W / 2 - 1, R, Y + W - W / 2 + 1);
}

void TMVBreakItemInfo::DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Right, TMVColorMode ColorMode,
                                     const TMVDeviceResolution& Resolution, const TMVStyle* Style) {
  const TColor Color = ApplyColorModeToTextColor(GetActualColor(Style), ColorMode);
  Canvas.Pen().SetStyle(psInsideFrame);
  Canvas.Pen().SetMode(pmCopy);
  Canvas.Pen().SetColor(Color);
  // The layout is that of PaintLineWide, scaled from screen pixels with each axis using its own
  // resolution: from 96 to 600 dots per inch a margin of 5 becomes about 31.
  const int32_t E = ScreenToDeviceY(5, Resolution);
  const int32_t F = ScreenToDeviceX(5, Resolution);
  const int32_t G = ScreenToDeviceY(LineWidth, Resolution);
  const int32_t Top = Y + E - G / 2;
  const int32_t L = X + F;
  const int32_t R = Right - F;
  switch (BreakStyle) {
  case 1:
    Canvas.Pen().SetWidth(ScreenToDeviceY(1, Resolution));
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Rectangle(L, Top, R, Top + G);
    break;
  case 2: {
    Canvas.Pen().SetWidth(1);
    // One pass for each device pixel that a screen pixel covers: 600 / 96 is 6.25, so 6 passes.
    // The test avoids a division by zero and falls back to one pass.
    const int32_t Passes =
        Resolution.ScreenPixelsPerInchY > 0 ? Round(double(Resolution.DevicePixelsPerInchY) / Resolution.ScreenPixelsPerInchY) : 1;
    DrawFrame(Canvas, TRect{L, Top, R - 1, Top + G - 1}, ApplyColorModeToTextColor(clBtnShadow, ColorMode),
              ApplyColorModeToTextColor(clBtnHighlight, ColorMode), Passes);
    break;
  }
  default:
    // The line is centred where the rectangle of the outlined styles is.
    DrawStyledHorzLine(Canvas, Color, LineKindOf(BreakStyle), 0, L, R, Y + E, G);
    break;
  }
  Canvas.Pen().SetStyle(psSolid);
}

// Pictures -------------------------------------------------------------------------------------

void TMVGraphicItemInfo::Draw(TCanvas& Canvas, int32_t X, int32_t Y, const TMVStyle* Style, uint32_t DrawState) {
  const int32_t W = GetImageWidth(Style);
  const int32_t H = GetImageHeight(Style);
  const int32_t PX = X + Spacing;
  const int32_t PY = Y + Spacing;
  const bool Sized = ImageWidth > 0 || ImageHeight > 0;
  // The order of choice is the animator, a copy that is a bitmap, another kind of copy, and the
  // original only when there is no copy.
  if (Animator) {
    Animator->Draw(Canvas, PX, PY);
  } else if (auto* Copy = dynamic_cast<TBitmap*>(ImageCopy.get()); Copy != nullptr) {
    // Palette-mode copies are copied as raster, never blended.
    const TRect Whole{0, 0, Copy->Width(), Copy->Height()};
    Canvas.CopyRect(Sized ? TRect{PX, PY, PX + W, PY + H} : TRect{PX, PY, PX + Copy->Width(), PY + Copy->Height()},
                    Copy->Canvas(), Whole);
  } else if (TGraphic* Source = ImageCopy ? ImageCopy.get() : Graphic.get(); Source != nullptr) {
    // A metafile may draw outside its frame; it is clipped to the place it is shown in.
    int32_t Saved = 0;
    const bool Meta = IsMetafile(*Source);
    try {
      if (Sized) {
        if (Meta) {
          Saved = Canvas.SaveDC();
          Canvas.IntersectClipRect(PX, PY, PX + W, PY + H);
        }
        Canvas.StretchDraw(TRect{PX, PY, PX + W, PY + H}, *Source);
      } else {
        if (Meta) {
          Saved = Canvas.SaveDC();
          Canvas.IntersectClipRect(PX, PY, PX + Source->Width(), PY + Source->Height());
        }
        Canvas.Draw(PX, PY, *Source);
      }
    } catch (...) {
      // A picture that cannot be drawn shows nothing.
    }
    // Standing after the catch, this undoes the clipping of a failed drawing too. It has to come
    // before the outlines, which can lie outside the clip rectangle. 0 means no state was saved.
    if (Saved != 0)
      Canvas.RestoreDC(Saved);
  }
  // The selection frame takes in Spacing on all sides; the current item's frame lies one pixel
  // further out, so both can show at once.
  if ((DrawState & mvdsSelected) != 0)
    OutlineRect(Canvas, SelectionColor(Style, DrawState), X, Y, PX + W + Spacing, PY + H + Spacing);
  if ((DrawState & mvdsCurrent) != 0)
    OutlineRect(Canvas, CurrentItemColor(Style), X - 1, Y - 1, PX + W + Spacing + 1, PY + H + Spacing + 1);
}

void TMVGraphicItemInfo::DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t, TMVColorMode,
                                       const TMVDeviceResolution& Resolution, const TMVStyle* Style) {
  if (!Graphic)
    return;
  // Printing uses Graphic even when there is an ImageCopy. A width of 100 pixels at 96 dots per
  // inch becomes 625 at 600.
  const int32_t W = MulDiv(GetImageWidth(Style), Resolution.DevicePixelsPerInchX, Resolution.ScreenPixelsPerInchX);
  const int32_t H = MulDiv(GetImageHeight(Style), Resolution.DevicePixelsPerInchY, Resolution.ScreenPixelsPerInchY);
  const int32_t SX = MulDiv(Spacing, Resolution.DevicePixelsPerInchX, Resolution.ScreenPixelsPerInchX);
  const int32_t SY = MulDiv(Spacing, Resolution.DevicePixelsPerInchY, Resolution.ScreenPixelsPerInchY);
  const TRect Dest{X + SX, Y + SY, X + SX + W, Y + SY + H};
  // Any picture is clipped here, not just a metafile. The matching restore stands after the catch,
  // so it runs even when StretchDraw throws.
  const int32_t Saved = Canvas.SaveDC();
  Canvas.IntersectClipRect(Dest.Left, Dest.Top, Dest.Right, Dest.Bottom);
  try {
    Canvas.StretchDraw(Dest, *Graphic);
  } catch (...) {
    // Printed as nothing, as on screen.
  }
  Canvas.RestoreDC(Saved);
}

bool TMVGraphicItemInfo::DrawToBitmapForPrint(TBitmap& Bitmap, bool Preview, int32_t PartIndex,
                                              const TMVMultiImagePrintInfo* DrawItem) {
  if (!Graphic)
    return false;
  bool IsPart = false;
  const int32_t Top = PartTopOffset(DrawItem, PartIndex, IsPart);
  TGraphic* Shown = Preview && ImageCopy ? ImageCopy.get() : Graphic.get();
  if (ImageWidth <= 0 && ImageHeight <= 0) {
    Bitmap.Canvas().Draw(0, Top, *Shown);
    return true;
  }
  // The rectangle spans the whole picture, not just the part; what falls outside the bitmap is cut
  // off. With a height of 500 and a PartTop of 300 it runs from -300 to 200.
  const TRect Dest{0, Top, Bitmap.Width(), Top + GetImageHeight(nullptr)};
  // A part must not reach the last branch, which would resize the bitmap to the height of the
  // whole picture.
  if (Preview && ImageCopy) {
    Bitmap.Canvas().StretchDraw(Dest, *ImageCopy);
  } else if (IsPart || (GetImageWidth(nullptr) == Graphic->Width() && GetImageHeight(nullptr) == Graphic->Height())) {
    Bitmap.Canvas().StretchDraw(Dest, *Graphic);
  } else {
    // A scaled picture printed whole is drawn at its own size; the printer's stretching of the
    // bitmap scales it. What lies under a transparent picture is scaled to the new size first.
    std::unique_ptr<TGraphic> Under;
    // The clone must be taken before SetSize changes the bitmap. An opaque picture covers what
    // lies under it and needs none.
    if (Graphic->Transparent())
      Under = Bitmap.Clone();
    Bitmap.SetSize(Graphic->Width(), Graphic->Height());
    if (Under)
      Bitmap.Canvas().StretchDraw(TRect{0, 0, Bitmap.Width(), Bitmap.Height()}, *Under);
    Bitmap.Canvas().Draw(0, Top, *Graphic);
  }
  return true;
}

// Controls -------------------------------------------------------------------------------------

void TMVControlItemInfo::Draw(TCanvas& Canvas, int32_t X, int32_t Y, const TMVStyle* Style, uint32_t DrawState) {
  // Only the outlines are drawn here, nothing of the control itself.
  if (!Visible || !Control)
    return;
  // The sums are made in 64 bits, so that adding the size and twice Spacing cannot overflow on the
  // way.
  const int64_t W = Control->Width();
  const int64_t H = Control->Height();
  const int64_t S2 = 2 * int64_t(Spacing);
  if ((DrawState & mvdsCurrent) != 0)
    OutlineRect(Canvas, CurrentItemColor(Style), X - 1, Y - 1, int32_t(X + W + S2 + 1), int32_t(Y + H + S2 + 1));
  if ((DrawState & mvdsSelected) != 0)
    OutlineRect(Canvas, SelectionColor(Style, DrawState), X, Y, int32_t(X + W + S2), int32_t(Y + H + S2));
}

bool TMVControlItemInfo::DrawToBitmapForPrint(TBitmap& Bitmap, bool, int32_t PartIndex,
                                              const TMVMultiImagePrintInfo* DrawItem) {
  if (!Visible || !Control)
    return false;
  // The image belongs to this call and is freed on return. Without a hook it is null, and
  // DrawImageForPrint then returns false.
  const std::unique_ptr<TGraphic> Image = mvx::GetControlImage(*Control);
  return DrawImageForPrint(Bitmap, Image.get(), PartIndex, DrawItem);
}

bool TMVControlItemInfo::DrawImageForPrint(TBitmap& Bitmap, TGraphic* Image, int32_t PartIndex,
                                           const TMVMultiImagePrintInfo* DrawItem) const {
  if (!Visible || !Image)
    return false;
  bool IsPart = false;
  const int32_t Top = PartTopOffset(DrawItem, PartIndex, IsPart);
  // With MinHeightOnPage set, the image goes to the left edge at the part's offset and the bitmap
  // keeps its size; otherwise the offset is not used and the image is centred.
  if (MinHeightOnPage > 0) {
    Bitmap.Canvas().Draw(0, Top, *Image);
    return true;
  }
  // The bitmap only grows, so the centring offsets cannot be negative. A 120 by 50 bitmap and a
  // 100 by 60 image give 120 by 60, with the image at 10, 0.
  if (Bitmap.Width() < Image->Width() || Bitmap.Height() < Image->Height())
    Bitmap.SetSize(std::max(Bitmap.Width(), Image->Width()), std::max(Bitmap.Height(), Image->Height()));
  Bitmap.Canvas().Draw((Bitmap.Width() - Image->Width()) / 2, (Bitmap.Height() - Image->Height()) / 2, *Image);
  return true;
}

// Bullets and hotspots --------------------------------------------------------------------------

void TMVBulletItemInfo::Draw(TCanvas& Canvas, int32_t X, int32_t Y, const TMVStyle* Style, uint32_t DrawState) {
  if (ImageList == nullptr)
    return;
  // Selection tints the image instead of framing it; without a style sheet Blend is clNone and the
  // image is drawn plain.
  const TColor Blend = (DrawState & mvdsSelected) != 0 ? SelectionColor(Style, DrawState) : clNone;
  const int32_t Index = GetImageIndex((DrawState & mvdsHover) != 0);
  if (Blend != clNone)
    ImageList->DrawBlended(Canvas, X + Spacing, Y + Spacing, Index, TColor(ColorToRGB(Blend)));
  else
    ImageList->Draw(Canvas, X + Spacing, Y + Spacing, Index);
  if ((DrawState & mvdsCurrent) != 0)
    OutlineRect(Canvas, CurrentItemColor(Style), X, Y, X + ImageList->Width() + 2 * Spacing,
                Y + ImageList->Height() + 2 * Spacing);
}

bool TMVBulletItemInfo::DrawToBitmapForPrint(TBitmap& Bitmap, bool, int32_t, const TMVMultiImagePrintInfo*) {
  if (ImageList == nullptr)
    return false;
  // Drawn in the corner without Spacing, and with ImageIndex itself, since hovering has no meaning
  // on paper.
  ImageList->Draw(Bitmap.Canvas(), 0, 0, ImageIndex, true);
  return true;
}

// The control-image hook ---------------------------------------------------------------------

namespace mvx {
namespace {
// Created on first use, so a hook can be set during static initialisation, whatever its order.
TMVControlImageHook& ControlImageHook() {
  static TMVControlImageHook Hook;
  return Hook;
}
}  // namespace

void SetControlImageHook(TMVControlImageHook Hook) { ControlImageHook() = std::move(Hook); }

std::unique_ptr<TGraphic> GetControlImage(IMVControl& Control) {
  // A missing hook is no error: the null result makes the control print as nothing.
  if (!ControlImageHook())
    return nullptr;
  return ControlImageHook()(Control);
}
}  // namespace mvx
