#include "formats/xls/SpreadBook.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Unicode.h"

using mvx::Utf8ToWide;
using mvx::WideUpperCase;

const char* SpreadErrorText(TSpreadError Error) {
  switch (Error) {
    case seNull: return "#NULL!";
    case seDiv0: return "#DIV/0!";
    case seValue: return "#VALUE!";
    case seRef: return "#REF!";
    case seName: return "#NAME?";
    case seNum: return "#NUM!";
    case seNA: return "#N/A";
  }
  return "#VALUE!";
}

const TSpreadCell* TSpreadSheet::Cell(int32_t Row, int32_t Col) const {
  if (Row < 0 || Row >= mvx::xls::MaxRows || Col < 0 || Col >= mvx::xls::MaxColumns)
    return nullptr;
  const auto It = FCells.find(Key(Row, Col));
  return It == FCells.end() ? nullptr : &It->second;
}

TSpreadCell& TSpreadSheet::EnsureCell(int32_t Row, int32_t Col) {
  if (Row < 0 || Row >= mvx::xls::MaxRows || Col < 0 || Col >= mvx::xls::MaxColumns)
    throw ERangeError("Cell position out of range");
  return FCells[Key(Row, Col)];
}

void TSpreadSheet::RemoveCell(int32_t Row, int32_t Col) {
  if (Row >= 0 && Row < mvx::xls::MaxRows && Col >= 0 && Col < mvx::xls::MaxColumns)
    FCells.erase(Key(Row, Col));
}

std::optional<TSpreadRange> TSpreadSheet::UsedRange() const {
  if (FCells.empty())
    return std::nullopt;
  TSpreadRange Range{mvx::xls::MaxRows, mvx::xls::MaxColumns, -1, -1};
  for (const auto& [Key, Cell] : FCells) {
    const int32_t Row = Key / mvx::xls::MaxColumns, Col = Key % mvx::xls::MaxColumns;
    Range.Top = std::min(Range.Top, Row);
    Range.Bottom = std::max(Range.Bottom, Row);
    Range.Left = std::min(Range.Left, Col);
    Range.Right = std::max(Range.Right, Col);
  }
  return Range;
}

TSpreadBook::TSpreadBook() { Clear(); }

void TSpreadBook::Clear() {
  FSheets.clear();
  Fonts.assign(1, TSpreadFont{});
  Styles.assign(1, TSpreadStyle{});
  NumberFormats.clear();
  Date1904 = false;
  AddSheet("Sheet1");
}

TSpreadSheet& TSpreadBook::AddSheet(std::string Name) {
  FSheets.push_back(std::make_unique<TSpreadSheet>(std::move(Name)));
  return *FSheets.back();
}

void TSpreadBook::DeleteSheet(int32_t Index) {
  if (Index < 0 || Index >= SheetCount())
    throw ERangeError("Sheet index out of range");
  FSheets.erase(FSheets.begin() + Index);
}

int32_t TSpreadBook::SheetIndex(const std::string& Name) const {
  const WideString Wanted = WideUpperCase(Utf8ToWide(Name));
  for (int32_t I = 0; I < SheetCount(); ++I)
    if (WideUpperCase(Utf8ToWide(FSheets[size_t(I)]->Name())) == Wanted)
      return I;
  return -1;
}

int32_t TSpreadBook::AddFont(const TSpreadFont& Font) {
  const auto It = std::find(Fonts.begin(), Fonts.end(), Font);
  if (It != Fonts.end())
    return int32_t(It - Fonts.begin());
  Fonts.push_back(Font);
  return int32_t(Fonts.size()) - 1;
}

int32_t TSpreadBook::AddStyle(const TSpreadStyle& Style) {
  const auto It = std::find(Styles.begin(), Styles.end(), Style);
  if (It != Styles.end())
    return int32_t(It - Styles.begin());
  Styles.push_back(Style);
  return int32_t(Styles.size()) - 1;
}

namespace {
// The formats every file knows by number without writing them down.
constexpr std::pair<uint16_t, const char*> BuiltInFormats[] = {
    {0, "General"},       {1, "0"},
    {2, "0.00"},          {3, "#,##0"},
    {4, "#,##0.00"},      {9, "0%"},
    {10, "0.00%"},        {11, "0.00E+00"},
    {12, "# ?/?"},        {13, "# ?\?/??"},
    {14, "M/D/YYYY"},     {15, "D-MMM-YY"},
    {16, "D-MMM"},        {17, "MMM-YY"},
    {18, "h:mm AM/PM"},   {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},         {21, "h:mm:ss"},
    {22, "M/D/YYYY h:mm"}, {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"},
    {46, "[h]:mm:ss"},    {47, "mm:ss.0"},
    {48, "##0.0E+0"},     {49, "@"},
};
}  // namespace

std::string TSpreadBook::NumberFormatCode(uint16_t Number) const {
  if (const auto It = NumberFormats.find(Number); It != NumberFormats.end())
    return It->second;
  for (const auto& [Id, Code] : BuiltInFormats)
    if (Id == Number)
      return Code;
  return "General";
}
