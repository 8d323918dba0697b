/*
 * Turns style colours and sizes into values for printing, HTML, CSS and the canvas. The channel
 * code relies on ColorToRGB to resolve a colour first and reads red from the low byte; the grey
 * and text functions test for clNone before that. The drawing function builds its line patterns
 * from clipped segments. Nothing is kept between calls, apart from the canvas settings that
 * drawing changes.
 */
#include "engine/model/StyleHelpers.h"

#include <algorithm>
#include <cstdio>

#include "platform/Color.h"
#include "platform/Numbers.h"
#include "platform/graphics/Canvas.h"

TColor SysColorToPrintColor(TColor Color) {
  switch (Color) {
    case clScrollBar:
    case clBtnFace: return 0xC0C0C0;
    case clWindow:
    case clBtnHighlight: return clWhite;
    case clWindowText: return clBlack;
    case clBtnShadow: return 0x808080;
    default: return Color;
  }
}

int32_t ColorLuminance(TColor Color) {
  const uint32_t Rgb = uint32_t(ColorToRGB(Color));
  const double R = Rgb & 0xFF;
  const double G = (Rgb >> 8) & 0xFF;
  const double B = (Rgb >> 16) & 0xFF;
  return int32_t(Round(0.3 * R + 0.59 * G + 0.11 * B));
}

TColor ColorToGray(TColor Color) {
  if (Color == clNone)
    return clNone;
  // The weights add up to 1, so white gives 255. A value above that would spill into the next
  // channel.
  const int32_t L = std::min(ColorLuminance(Color), 255);
  return TColor(L | (L << 8) | (L << 16));
}

std::string ColorToHTMLColor(TColor Color, bool Quoted) {
  if (Color == clNone)
    return "";
  const uint32_t Rgb = uint32_t(ColorToRGB(Color));
  char Text[16];
  std::snprintf(Text, sizeof Text, "#%02x%02x%02x", unsigned(Rgb & 0xFF), unsigned((Rgb >> 8) & 0xFF),
                unsigned((Rgb >> 16) & 0xFF));
  return Quoted ? "\"" + std::string(Text) + "\"" : std::string(Text);
}

std::string ColorToCSSColor(TColor Color) { return Color == clNone ? "transparent" : ColorToHTMLColor(Color); }

// Size 22 gives 1, 23 to 37 give 2, and 38 gives 3.
int32_t GetUnderlineThickness(int32_t Size) { return Size <= 22 ? 1 : (Size - 23) / 15 + 2; }

// Two thirds of the size in whole numbers: 11 takes the second branch, 12 / 3 * 2 - 1 = 7.
int32_t GetSubSuperscriptSize(int32_t Size) {
  if (Size % 3 == 0)
    return Size / 3 * 2;
  if ((Size + 1) % 3 == 0)
    return (Size + 1) / 3 * 2 - 1;
  return (Size + 2) / 3 * 2 - 1;
}

void DrawStyledHorzLine(TCanvas& Canvas, TColor Color, int32_t Kind, int32_t Period, int32_t Left,
                        int32_t Right, int32_t Y, int32_t Thickness) {
  if (Right < Left)
    std::swap(Left, Right);
  Thickness = std::max(Thickness, 1);
  const int32_t Top = Y - Thickness / 2;
  const int32_t Ppi = Canvas.Font().PixelsPerInch() > 0 ? Canvas.Font().PixelsPerInch() : 96;
  // Two pixels at least, so that half a period is still a dash and the loop moves on.
  Period = Period > 0 ? std::max(MulDiv(Period, Ppi, 96), 2) : 0;
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetColor(Color);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Color);
  // Cuts a dash at Right, so the last period cannot overrun the line.
  auto Segment = [&](int32_t From, int32_t To) {
    To = std::min(To, Right);
    if (To <= From)
      return;
    if (Thickness == 1) {
      Canvas.MoveTo(From, Y);
      Canvas.LineTo(To, Y);
    } else {
      Canvas.FillRect(Rect(From, Top, To, Top + Thickness));
    }
  };
  if (Kind == 0) {
    Segment(Left, Right);
    return;
  }
  // Kind 1 ignores the given Period: at thickness 2 its squares repeat every 4 pixels. Other kinds
  // without a period repeat every 12.
  if (Kind == 1 || Period == 0)
    Period = 2 * Thickness * (Kind == 1 ? 1 : 3);
  for (int32_t X = Left; X < Right; X += Period) {
    switch (Kind) {
      case 1: Segment(X, X + Thickness); break;
      case 2: Segment(X, X + Period / 2); break;
      case 3: Segment(X, X + Period * 2 / 3); break;
      case 4: {  // dash, dot
        // A period of 14 gives units of 2: dash 0 to 8, dot 10 to 12.
        const int32_t Unit = std::max(Period / 7, 1);
        Segment(X, X + 4 * Unit);
        Segment(X + 5 * Unit, X + 6 * Unit);
        break;
      }
      default: {  // dash, dot, dot
        const int32_t Unit = std::max(Period / 8, 1);
        Segment(X, X + 4 * Unit);
        Segment(X + 5 * Unit, X + 6 * Unit);
        Segment(X + 7 * Unit, X + 8 * Unit);
        break;
      }
    }
  }
}
