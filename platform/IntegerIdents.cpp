/*
 * Converts integer values to identifier names and back for character sets, cursors and colours.
 * Character sets and cursors are looked up in the constant tables here, through ToIdent and
 * FromIdent; colours are passed on to ColorToIdent and IdentToColor. The functions return false
 * when there is no match, so the caller can treat the value or text in another way.
 */
#include "platform/IntegerIdents.h"

#include <string_view>

#include "platform/Color.h"
#include "platform/PropertyRegistry.h"

namespace {

struct TIdentEntry {
  int64_t Value;
  std::string_view Name;
};

// Each value and each name occurs once, so every entry converts both ways without loss.
constexpr TIdentEntry Charsets[] = {
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};

// Where two names share a value (crSize and crSizeAll are both -22) the first is written.
constexpr TIdentEntry Cursors[] = {
    {0, "crDefault"},     {-1, "crNone"},       {-2, "crArrow"},    {-3, "crCross"},
    {-4, "crIBeam"},      {-22, "crSize"},      {-6, "crSizeNESW"}, {-7, "crSizeNS"},
    {-8, "crSizeNWSE"},   {-9, "crSizeWE"},     {-10, "crUpArrow"}, {-11, "crHourGlass"},
    {-12, "crDrag"},      {-13, "crNoDrop"},    {-14, "crHSplit"},  {-15, "crVSplit"},
    {-16, "crMultiDrag"}, {-17, "crSQLWait"},   {-18, "crNo"},      {-19, "crAppStart"},
    {-20, "crHelp"},      {-21, "crHandPoint"}, {-22, "crSizeAll"},
};

// Scans from the top and stops at the first match, so the order of a table decides which name is
// written: -22 gives "crSize". Ident is left alone when nothing matches.
template <size_t N> bool ToIdent(const TIdentEntry (&Table)[N], int64_t Value, std::string& Ident) {
  for (const auto& Entry : Table) {
    if (Entry.Value == Value) {
      Ident = std::string(Entry.Name);
      return true;
    }
  }
  return false;
}

template <size_t N>
bool FromIdent(const TIdentEntry (&Table)[N], const std::string& Ident, int64_t& Value) {
  // Goes by name, so "crSize" and "crSizeAll" both give -22. Value is set only on a match.
  for (const auto& Entry : Table) {
    if (mvx::SameIdent(std::string(Entry.Name), Ident)) {
      Value = Entry.Value;
      return true;
    }
  }
  return false;
}

}  // namespace

namespace mvx {

bool CharsetToIdent(int64_t Charset, std::string& Ident) {
  return ToIdent(Charsets, Charset, Ident);
}
bool IdentToCharset(const std::string& Ident, int64_t& Charset) {
  return FromIdent(Charsets, Ident, Charset);
}
bool CursorToIdent(int64_t Cursor, std::string& Ident) {
  return ToIdent(Cursors, Cursor, Ident);
}
bool IdentToCursor(const std::string& Ident, int64_t& Cursor) {
  return FromIdent(Cursors, Ident, Cursor);
}

bool ColorValueToIdent(int64_t Color, std::string& Ident) {
  return ColorToIdent(TColor(Color), Ident);
}

bool IdentToColorValue(const std::string& Ident, int64_t& Color) {
  // IdentToColor fills a TColor, so a local takes the result and is then widened to int64_t; Color
  // keeps its old value on failure.
  TColor Value = 0;
  if (!IdentToColor(Ident, Value))
    return false;
  Color = Value;
  return true;
}

}  // namespace mvx
