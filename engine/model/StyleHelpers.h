// Colour and size helpers the styles share with the document writers: print colours, grey
// levels, HTML and CSS colour texts, underline thickness and sub/superscript sizes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

class TCanvas;

enum TMVColorMode { mvcmColor, mvcmPrinterColor, mvcmGrayScale, mvcmBlackAndWhite, mvcmBlackOnWhite };

// System colours of window parts as a printer should show them; other colours unchanged.
TColor SysColorToPrintColor(TColor Color);
// The rounded 0.3 R + 0.59 G + 0.11 B.
int32_t ColorLuminance(TColor Color);
// clNone stays; otherwise the grey of the colour's luminance.
TColor ColorToGray(TColor Color);
// "#rrggbb" of the RGB value; empty for clNone; in double quotes when Quoted.
std::string ColorToHTMLColor(TColor Color, bool Quoted = false);
// "transparent" for clNone, else ColorToHTMLColor.
std::string ColorToCSSColor(TColor Color);
// 1 up to 22 points; above, (size - 23) div 15 + 2.
int32_t GetUnderlineThickness(int32_t Size);
// The CSS size of sub- and superscript text (10 gives 7, 12 gives 8).
int32_t GetSubSuperscriptSize(int32_t Size);
// A horizontal line Thickness thick centred on Y from Left to Right, by Kind (0 solid, 2 to 5
// dashed kinds with Period pixels at 96 dpi). Changes the canvas's pen and brush.
void DrawStyledHorzLine(TCanvas& Canvas, TColor Color, int32_t Kind, int32_t Period, int32_t Left,
                        int32_t Right, int32_t Y, int32_t Thickness);
