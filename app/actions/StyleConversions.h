// Style conversions of the editor's style-conversion events: subscript and superscript on a text
// style, the block indent on a paragraph style, and the general form the other text and
// paragraph commands use. Each answers the style number to use: an equal style of the sheet when
// there is one, else the changed copy appended (not a standard style).
#pragma once

#include <functional>

class TFontInfo;
class TMVStyle;
class TParaInfo;

namespace mvx::app {

// The user data of the two conversions.
inline constexpr int mvscIndentIncrease = 2;
inline constexpr int mvscIndentDecrease = 3;
inline constexpr int mvscSubscript = 9;
inline constexpr int mvscSuperscript = 10;

// The vertical shifts of subscript and superscript text, in percent of the line.
inline constexpr int SubscriptShift = -25;
inline constexpr int SuperscriptShift = 45;
// The most the block indent reaches, and its step, in pixels.
inline constexpr int BlockIndentMax = 192;
inline constexpr int BlockIndentStep = 48;

// Text style TextStyleNo shifted up (UserData 10) or down (9). A style already shifted that way
// goes back to the line at one and a half times its size; one not shifted the other way is
// reduced to two thirds first. The result is a Unicode style. Other user data: TextStyleNo.
int ConvertSubSuperscript(TMVStyle& Style, int TextStyleNo, int UserData);
// Paragraph style ParaStyleNo with its left indent one step in (2) or out (3), kept between 0
// and BlockIndentMax; the right indent follows the left one. Other user data: ParaStyleNo.
int ConvertBlockIndent(TMVStyle& Style, int ParaStyleNo, int UserData);

// Text style StyleNo after Change (on a copy): an equal style of the sheet, else the copy
// appended.
int TextStyleLike(TMVStyle& Style, int StyleNo, const std::function<void(TFontInfo&)>& Change);
int ParaStyleLike(TMVStyle& Style, int ParaNo, const std::function<void(TParaInfo&)>& Change);

}  // namespace mvx::app
