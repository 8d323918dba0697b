// Drawing states of text pieces, and the routines that put a text style onto a canvas: its
// font, direction, colours, and a piece of text with its background, underlines, overline and
// marks of special characters. The members live on TCustomMVFontInfo and TMVStyle; the
// definitions are in TextStyleRendering.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Set.h"

class TCanvas;

enum TMVTextDrawState {
  mvtsSelected,
  mvtsHover,
  mvtsItemStart,
  mvtsItemEnd,
  mvtsDrawItemStart,
  mvtsDrawItemEnd,
  mvtsControlFocused,
  mvtsSpecialCharacters
};
using TMVTextDrawStates = TSet<TMVTextDrawState>;

// Draws Text (single-byte, or UTF-16 item bytes when Unicode) at (Left + SpaceBefore, Top)
// with explicit advances: with Justify the advances are widened to fill Width - SpaceBefore,
// otherwise each grows by Extra. False, drawing nothing, for fewer than two characters and for
// a justified text that already has the width.
bool DrawTextPositioned(const std::string& Text, TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Width,
                        int32_t SpaceBefore, int32_t Extra, bool Justify, bool Unicode);
