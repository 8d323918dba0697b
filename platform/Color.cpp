#include "platform/Color.h"

#include <iterator>
#include <cstdio>
#include <string_view>

#include "platform/Exception.h"
#include "platform/StringList.h"

namespace {

struct TColorIdent {
  TColor Value;
  std::string_view Name;
};

// The identifiers in the platform's order; where two names share a value (clLtGray, clDkGray)
// the first one in this table is the one written.
constexpr TColorIdent ColorIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// The fixed system colours (0x00BBGGRR), indexed by the system's colour number. These are the
// classic desktop scheme, so that output does not depend on the machine's theme.
constexpr int32_t SysColors[] = {
    0xC8D0D4,  // 0 scroll bar
    0xA56E3A,  // 1 desktop background
    0x6A240A,  // 2 active caption
    0x808080,  // 3 inactive caption
    0xC8D0D4,  // 4 menu
    0xFFFFFF,  // 5 window
    0x000000,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0xFFFFFF,  // 9 caption text
    0xC8D0D4,  // 10 active border
    0xC8D0D4,  // 11 inactive border
    0x808080,  // 12 application work space
    0x6A240A,  // 13 highlight
    0xFFFFFF,  // 14 highlighted text
    0xC8D0D4,  // 15 button face
    0x808080,  // 16 button shadow
    0x808080,  // 17 grey text
    0x000000,  // 18 button text
    0xC8D0D4,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x404040,  // 21 3-D dark shadow
    0xC8D0D4,  // 22 3-D light
    0x000000,  // 23 tool-tip text
    0xE1FFFF,  // 24 tool-tip background
    0xB5B5B5,  // 25 (unused by the system)
    0x800000,  // 26 hot-tracked item
    0xF0CAA6,  // 27 gradient of the active caption
    0xC0C0C0,  // 28 gradient of the inactive caption
    0xC56A31,  // 29 menu highlight
    0xC8D0D4,  // 30 menu bar
};

// Parses a whole decimal, "$hex" or "0xhex" integer (optionally signed) into 32 bits.
bool ParseColorNumber(const std::string& Text, TColor& Value) {
  size_t I = 0;
  bool Negative = false;
  if (I < Text.size() && (Text[I] == '-' || Text[I] == '+'))
    Negative = Text[I++] == '-';
  int Base = 10;
  if (I < Text.size() && Text[I] == '$') {
    Base = 16;
    ++I;
  } else if (I + 1 < Text.size() && Text[I] == '0' && (Text[I + 1] == 'x' || Text[I + 1] == 'X')) {
    Base = 16;
    I += 2;
  }
  if (I >= Text.size())
    return false;
  uint64_t Result = 0;
  for (; I < Text.size(); ++I) {
    const char C = Text[I];
    int Digit;
    if (C >= '0' && C <= '9')
      Digit = C - '0';
    else if (Base == 16 && C >= 'a' && C <= 'f')
      Digit = C - 'a' + 10;
    else if (Base == 16 && C >= 'A' && C <= 'F')
      Digit = C - 'A' + 10;
    else
      return false;
    Result = Result * uint64_t(Base) + uint64_t(Digit);
    if (Result > 0xFFFFFFFFull)
      return false;
  }
  // Hexadecimal texts give the 32 bits as written; decimal ones must fit a signed value.
  if (Base == 10 && Result > (Negative ? 0x80000000ull : 0x7FFFFFFFull))
    return false;
  const uint32_t Bits = Negative ? uint32_t(0) - uint32_t(Result) : uint32_t(Result);
  Value = TColor(Bits);
  return true;
}

}  // namespace

bool ColorToIdent(TColor Color, std::string& Ident) {
  for (const auto& Entry : ColorIdents) {
    if (Entry.Value == Color) {
      Ident = std::string(Entry.Name);
      return true;
    }
  }
  return false;
}

bool IdentToColor(const std::string& Ident, TColor& Color) {
  for (const auto& Entry : ColorIdents) {
    if (mvx::SameText(Entry.Name, Ident)) {
      Color = Entry.Value;
      return true;
    }
  }
  return false;
}

std::string ColorToString(TColor Color) {
  std::string Ident;
  if (ColorToIdent(Color, Ident))
    return Ident;
  char Buffer[16];
  std::snprintf(Buffer, sizeof Buffer, "$%.8X", unsigned(uint32_t(Color)));
  return Buffer;
}

TColor StringToColor(const std::string& Text) {
  TColor Color = 0;
  if (IdentToColor(Text, Color))
    return Color;
  if (ParseColorNumber(Text, Color))
    return Color;
  throw EConvertError("'" + Text + "' is not a valid integer value");
}

int32_t GetSysColor(int32_t Index) {
  if (Index < 0 || Index >= int32_t(std::size(SysColors)))
    return 0;
  return SysColors[size_t(Index)];
}

int32_t ColorToRGB(TColor Color) {
  if (Color < 0)
    return GetSysColor(Color & 0xFF);
  return Color;
}
