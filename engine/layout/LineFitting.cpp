#include "engine/layout/LineFitting.h"

#include <algorithm>
#include <vector>

#include "engine/model/TextPrimitives.h"
#include "platform/Unicode.h"
#include "platform/graphics/Canvas.h"

namespace {

constexpr char16_t SoftHyphen = 0x00AD;
constexpr char16_t ZeroWidthSpace = 0x200B;

// A soft hyphen hidden in the display text: where it ends a line, a hyphen is shown.
bool IsHiddenSoftHyphen(std::u16string_view Display, std::u16string_view Stored, int32_t Index) {
  return Index >= 0 && size_t(Index) < Stored.size() && Stored[size_t(Index)] == SoftHyphen &&
         Display[size_t(Index)] == ZeroWidthSpace;
}

// The interpolation search between a fitting prefix (Lo) and a non-fitting one (Hi). Every
// probe lies strictly between them, so each round narrows the range even when both widths are
// equal (zero-width characters); the product is taken in 64 bits because a long run without a
// break may hold millions of characters and pixels.
template <class TMeasure>
int32_t InterpolateFit(int32_t Lo, int32_t LoWidth, int32_t Hi, int32_t HiWidth, int32_t Width,
                       const TMeasure& Measure, int32_t& FitWidth) {
  while (Lo + 1 < Hi) {
    if (HiWidth <= LoWidth)
      HiWidth = LoWidth + 1;
    int64_t Probe = Lo + int64_t(Width - LoWidth) * (Hi - Lo) / (HiWidth - LoWidth);
    if (Probe <= Lo)
      Probe = Lo + 1;
    if (Probe >= Hi)
      Probe = Hi - 1;
    const int32_t C = int32_t(Probe);
    const int32_t W = Measure(C);
    if (W == Width) {
      FitWidth = W;
      return C;
    }
    if (W < Width && W > 0) {
      Lo = C;
      LoWidth = W;
    } else {
      Hi = C;
      HiWidth = W;
    }
  }
  FitWidth = LoWidth;
  return Lo;
}

// The longest prefix of Count characters whose width fits. A long paragraph is not measured
// whole for every line: prefixes grow from a guess of what a line holds (four pixels a
// character), doubling until one is too wide, and the search runs below it. For widths that
// grow with the count the answer is the one a search over the whole run gives.
template <class TMeasure>
int32_t FitPrefix(int32_t Count, int32_t Width, const TMeasure& Measure, int32_t& FitWidth) {
  FitWidth = 0;
  if (Count == 0)
    return 0;
  if (Width < 0)
    Width = 0;
  int32_t Lo = 0, LoWidth = 0;
  int64_t Probe = std::max(16, Width / 4);
  while (Probe < Count) {
    const int32_t W = Measure(int32_t(Probe));
    if (W > Width)
      return InterpolateFit(Lo, LoWidth, int32_t(Probe), W, Width, Measure, FitWidth);
    if (W > 0) {
      Lo = int32_t(Probe);
      LoWidth = W;
    }
    Probe *= 2;
  }
  const int32_t Full = Measure(Count);
  if (Full <= Width && Full >= 0) {
    FitWidth = Full;
    return Count;
  }
  return InterpolateFit(Lo, LoWidth, Count, Full, Width, Measure, FitWidth);
}

int32_t WideWidth(const TCanvas& Canvas, std::u16string_view Text, int32_t Count) {
  TSize Size;
  GetWideTextExtent(Canvas, Text.data(), Count, Size);
  return Size.cx;
}

}  // namespace

TMVTextPiece TMVTextPiece::From(int32_t Skip) const {
  TMVTextPiece Result = *this;
  if (Unicode) {
    Result.WideDisplay.remove_prefix(size_t(Skip));
    Result.WideStored.remove_prefix(size_t(Skip));
  } else {
    Result.Display.remove_prefix(size_t(Skip));
    Result.Stored.remove_prefix(size_t(Skip));
  }
  return Result;
}

int32_t MeasurePieceWidth(const TCanvas& Canvas, const TMVTextPiece& Piece, int32_t Count) {
  if (Count <= 0)
    return 0;
  if (Piece.Unicode)
    return WideWidth(Canvas, Piece.WideDisplay, Count);
  return Canvas.TextExtent(Piece.Display.substr(0, size_t(Count))).cx;
}

TSize MeasurePieceExtent(const TCanvas& Canvas, const TMVTextPiece& Piece, int32_t Count) {
  if (Piece.Unicode) {
    TSize Size;
    GetWideTextExtent(Canvas, Piece.WideDisplay.data(), Count, Size);
    return Size;
  }
  return Canvas.TextExtent(Piece.Display.substr(0, size_t(Count)));
}

int32_t FitCharsA(const TCanvas& Canvas, std::string_view Display, int32_t Width,
                  int32_t* FitWidth) {
  int32_t Measured = 0;
  const int32_t Fit = FitPrefix(
      int32_t(Display.size()), Width,
      [&](int32_t C) { return Canvas.TextExtent(Display.substr(0, size_t(C))).cx; }, Measured);
  if (FitWidth)
    *FitWidth = Measured;
  return Fit;
}

int32_t FitCharsW(const TCanvas& Canvas, std::u16string_view Display, std::u16string_view Stored,
                  int32_t Width, int32_t HyphenWidth, int32_t* FitWidth) {
  const int32_t Count = int32_t(Display.size());
  int32_t Measured = 0;
  int32_t Fit = FitPrefix(
      Count, Width,
      [&](int32_t C) {
        const int32_t W = WideWidth(Canvas, Display, C);
        // The whole piece is measured as it is: it does not end the line.
        return C < Count && IsHiddenSoftHyphen(Display, Stored, C - 1) ? W + HyphenWidth : W;
      },
      Measured);
  // Only the whole piece was measured without a hyphen's width.
  if (FitWidth)
    *FitWidth = Fit == Count ? Measured : -1;
  if (Fit == Count)
    return Fit;
  if (Fit >= 1 && Fit <= Count - 1 && Stored[size_t(Fit)] == SoftHyphen)
    --Fit;
  return Fit;
}

int32_t FitCharsEx(const TCanvas& Canvas, const TMVTextPiece& Piece, int32_t Width,
                   int32_t HyphenWidth) {
  const int32_t Count = Piece.Count();
  if (Count == 0)
    return 0;
  if (Width < 0)
    Width = 0;
  int32_t Fit = 0;
  TSize Size;
  const void* Chars =
      Piece.Unicode ? static_cast<const void*>(Piece.WideDisplay.data()) : Piece.Display.data();
  GetTextExtentExCore(Canvas, Chars, Count, Width, Fit, nullptr, Piece.Unicode ? mvioUnicode : 0,
                      Size);
  if (Fit > Count)
    Fit = Count;
  if (Fit < 0)
    Fit = 0;
  if (!Piece.Unicode)
    return Fit;
  if (Fit > 0 && IsHiddenSoftHyphen(Piece.WideDisplay, Piece.WideStored, Fit - 1) &&
      WideWidth(Canvas, Piece.WideDisplay, Fit) + HyphenWidth > Width)
    --Fit;
  if (Fit >= 1 && Fit <= Count - 1 && Piece.WideStored[size_t(Fit)] == SoftHyphen)
    --Fit;
  return Fit;
}

int32_t AdjustToCharStart(std::u16string_view Stored, int32_t Fit) {
  if (Fit <= 0 || size_t(Fit) >= Stored.size() || mvx::WideIsCharStart(Stored, size_t(Fit)))
    return Fit;
  return int32_t(mvx::WideNextCharIndex(Stored, size_t(Fit)));
}

int32_t RemeasureFitCount(const TCanvas& Canvas, std::u16string_view Display,
                          std::u16string_view Stored, int32_t Fit, int32_t Width) {
  if (Fit <= 0 || WideWidth(Canvas, Display, Fit) <= Width)
    return Fit;
  return int32_t(mvx::WidePrevCharIndex(Stored, size_t(Fit)));
}

TMVBreakResult FindPieceBreak(const TMVTextPiece& Piece, int32_t Fit,
                              const TMVBreakSearch& Search) {
  const int32_t Count = Piece.Count();
  TMVBreakResult Result;
  if (Fit <= 0 || Fit >= Count)
    return Result;
  // The break character: the last one that stays on the line (a space there may be dropped).
  int32_t Break = -1;
  if (Piece.Unicode) {
    Break = FindLineBreakBefore(Piece.WideStored.data(), Fit, Fit == Count - 1);
  } else {
    // The space at Fit itself counts only when another character follows it.
    for (int32_t I = Count - Fit >= 2 ? Fit : Fit - 1; I >= 0; --I)
      if (Piece.Display[size_t(I)] == ' ') {
        Break = I;
        break;
      }
  }
  if (Break < 0 && Search.Trim && (Count - Fit >= 2 || Search.NextItemContinues) &&
      Piece.IsSpaceAt(Fit))
    Break = Fit;
  if (Break < 0)
    return Result;
  Result.Found = true;
  if (Search.Trim && Piece.IsSpaceAt(Break)) {
    // A piece never becomes empty: a space that starts it stays.
    if (Break == 0) {
      Result.Count = 1;
    } else {
      Result.Count = Break;
      Result.SpaceDropped = true;
    }
  } else {
    Result.Count = Break + 1;
  }
  return Result;
}
