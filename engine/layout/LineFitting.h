// How many characters of a piece of item text fit in a width, and where a line may break
// inside it. Pure measuring over a canvas with the piece's text style selected; line breaking
// (LineBreaking.cpp) applies the results to the line state.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Types.h"

class TCanvas;

// One piece of an item's text: the characters as shown (capitals, soft hyphens hidden as
// U+200B) and as stored, the same count of each. Single-byte text uses the narrow views,
// UTF-16 text the wide ones.
struct TMVTextPiece {
  bool Unicode = false;
  std::string_view Display;
  std::string_view Stored;
  std::u16string_view WideDisplay;
  std::u16string_view WideStored;

  int32_t Count() const { return int32_t(Unicode ? WideDisplay.size() : Display.size()); }
  bool IsSpaceAt(int32_t Index) const {
    return Unicode ? WideStored[size_t(Index)] == u' ' : Stored[size_t(Index)] == ' ';
  }
  // The piece without its first Skip characters.
  TMVTextPiece From(int32_t Skip) const;
};

// Extent width of the first Count characters as drawn: the single-byte extent, or the UTF-16
// extent without the zero-width characters U+200B, U+200D and U+2060; and the whole extent.
int32_t MeasurePieceWidth(const TCanvas& Canvas, const TMVTextPiece& Piece, int32_t Count);
TSize MeasurePieceExtent(const TCanvas& Canvas, const TMVTextPiece& Piece, int32_t Count);

// The number of leading characters whose extent fits in Width (below 0 counts as 0): all of
// them when the whole piece fits, else found by interpolating between a fitting and a
// non-fitting prefix. May be 0; the caller decides whether a line takes one character anyway.
// FitWidth, when given, receives the extent width of the answer, so that it need not be
// measured again (-1: not known).
int32_t FitCharsA(const TCanvas& Canvas, std::string_view Display, int32_t Width,
                  int32_t* FitWidth = nullptr);
// The same for UTF-16 text. A probe ending in a soft hyphen (stored U+00AD, shown U+200B)
// counts HyphenWidth more, since the line would end with a visible hyphen; an answer right
// before a soft hyphen gives up one character.
int32_t FitCharsW(const TCanvas& Canvas, std::u16string_view Display, std::u16string_view Stored,
                  int32_t Width, int32_t HyphenWidth, int32_t* FitWidth = nullptr);
// The fit from the canvas's extent-ex call (printers, and UTF-16 text without the wide calls),
// with the same soft-hyphen corrections.
int32_t FitCharsEx(const TCanvas& Canvas, const TMVTextPiece& Piece, int32_t Width,
                   int32_t HyphenWidth);
// Fit moved forward to the next character start (never inside a surrogate pair or cluster).
int32_t AdjustToCharStart(std::u16string_view Stored, int32_t Fit);
// Fit, or, when those characters no longer fit in Width, the start of the character before it.
int32_t RemeasureFitCount(const TCanvas& Canvas, std::u16string_view Display,
                          std::u16string_view Stored, int32_t Fit, int32_t Width);

// Where a line that fits Fit characters of Piece (0 < Fit < Count) may end.
struct TMVBreakSearch {
  bool Trim = false;               // spaces at line breaks are dropped
  bool NextItemContinues = false;  // the next item continues this line
};
struct TMVBreakResult {
  bool Found = false;
  int32_t Count = 0;          // characters the line takes
  bool SpaceDropped = false;  // the space after them belongs to no line
};
TMVBreakResult FindPieceBreak(const TMVTextPiece& Piece, int32_t Fit, const TMVBreakSearch& Search);
