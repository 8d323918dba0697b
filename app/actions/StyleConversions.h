// The two style conversions of the editor's style-conversion events: subscript and superscript
// on a text style, and the block indent on a paragraph style. Each answers the style number to
// use: an equal style of the sheet when there is one, else a new one appended.
#pragma once

class TMVStyle;

namespace mvx::app {

// The user data of the conversions.
inline constexpr int mvscSubscript = 9;
inline constexpr int mvscSuperscript = 10;
inline constexpr int mvscIndentIncrease = 2;
inline constexpr int mvscIndentDecrease = 3;

int ConvertSubSuperscript(TMVStyle& Style, int TextStyleNo, int UserData);
int ConvertBlockIndent(TMVStyle& Style, int ParaStyleNo, int UserData);

}  // namespace mvx::app
