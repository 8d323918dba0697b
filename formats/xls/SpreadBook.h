// The spreadsheet book: sheets of cells with their values, formulas and formats, the fonts and
// cell formats they share, and the layout of each sheet (merges, sizes, hidden lines, the print
// area). The formula engine and the .xls reader and writer work on this model.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exception.h"

// A load or save of a book failed. Message() is "Invalid data in file NAME"; Reason() says what
// was wrong in words a user can act on.
class ESpreadSheetError : public Exception {
public:
  ESpreadSheetError(std::string Message, std::string Reason)
      : Exception(std::move(Message)), FReason(std::move(Reason)) {}
  const std::string& Reason() const { return FReason; }

private:
  std::string FReason;
};

namespace mvx::xls {
inline constexpr const char* SInvalidDataInFile = "Invalid data in file %s";

// The limits of the file format, which the book keeps too.
inline constexpr int32_t MaxRows = 65536;
inline constexpr int32_t MaxColumns = 256;
}  // namespace mvx::xls

// The error values a cell can hold, with the codes the file uses.
enum TSpreadError : uint8_t {
  seNull = 0x00,
  seDiv0 = 0x07,
  seValue = 0x0F,
  seRef = 0x17,
  seName = 0x1D,
  seNum = 0x24,
  seNA = 0x2A,
};
// "#DIV/0!" and the others; "#VALUE!" for a code the file format does not define.
const char* SpreadErrorText(TSpreadError Error);

// A value as cells hold it and formulas compute it.
struct TSpreadValue {
  enum TKind : uint8_t { svEmpty, svNumber, svString, svBoolean, svError };
  TKind Kind = svEmpty;
  double Number = 0;  // the number, or 1/0 for a boolean
  std::string Text;   // UTF-8
  TSpreadError Error = seValue;

  static TSpreadValue OfNumber(double Value) { return {svNumber, Value, {}, seValue}; }
  static TSpreadValue OfString(std::string Value) { return {svString, 0, std::move(Value), seValue}; }
  static TSpreadValue OfBoolean(bool Value) { return {svBoolean, Value ? 1.0 : 0.0, {}, seValue}; }
  static TSpreadValue OfError(TSpreadError Value) { return {svError, 0, {}, Value}; }
  bool operator==(const TSpreadValue&) const = default;
};

// A font of the book.
struct TSpreadFont {
  std::string Name = "Arial";
  int32_t HeightTwips = 200;  // 1/20 point
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  uint16_t ColorIndex = 0x7FFF;  // the palette index; 0x7FFF is the automatic colour
  bool operator==(const TSpreadFont&) const = default;
};

enum TSpreadHorzAlign : uint8_t { haGENERAL, haLEFT, haCENTER, haRIGHT, haFILL, haJUSTIFY };

// Border line styles by the file's codes (0 none, 1 thin, 2 medium, 5 thick, 6 double, ...).
enum TSpreadLineStyle : uint8_t { lsNoLine = 0, lsThin = 1, lsMedium = 2, lsDashed = 3, lsDotted = 4,
                                  lsThick = 5, lsDouble = 6 };

struct TSpreadBorders {
  uint8_t Left = lsNoLine, Right = lsNoLine, Top = lsNoLine, Bottom = lsNoLine;
  bool operator==(const TSpreadBorders&) const = default;
};

// A cell format: the font, the number format, alignment and borders.
struct TSpreadStyle {
  int32_t Font = 0;           // index into the book's fonts
  uint16_t NumberFormat = 0;  // a built-in format number or one of the book's own
  TSpreadHorzAlign HorzAlign = haGENERAL;
  bool WrapText = false;
  TSpreadBorders Borders;
  bool operator==(const TSpreadStyle&) const = default;
};

// A rectangle of cells, both corners included, zero-based.
struct TSpreadRange {
  int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
  bool operator==(const TSpreadRange&) const = default;
  bool Contains(int32_t Row, int32_t Col) const {
    return Row >= Top && Row <= Bottom && Col >= Left && Col <= Right;
  }
};

struct TSpreadCell {
  TSpreadValue Value;    // the constant, or the formula's last result
  std::string Formula;   // "=..." in the A1 style, empty for a constant
  int32_t Style = 0;     // index into the book's styles
};

class TSpreadSheet {
public:
  explicit TSpreadSheet(std::string Name) : FName(std::move(Name)) {}

  const std::string& Name() const { return FName; }
  void SetName(std::string Name) { FName = std::move(Name); }

  // The cell at Row, Col, or null when nothing was ever set there.
  const TSpreadCell* Cell(int32_t Row, int32_t Col) const;
  // The cell at Row, Col, made when missing. Raises ERangeError outside the format's limits.
  TSpreadCell& EnsureCell(int32_t Row, int32_t Col);
  void RemoveCell(int32_t Row, int32_t Col);
  // Every cell, ordered by row, then column; the key is Row * MaxColumns + Col.
  const std::map<int32_t, TSpreadCell>& Cells() const { return FCells; }
  std::map<int32_t, TSpreadCell>& Cells() { return FCells; }
  static int32_t Key(int32_t Row, int32_t Col) { return Row * mvx::xls::MaxColumns + Col; }

  // The smallest range holding every cell that was set; nullopt for an empty sheet.
  std::optional<TSpreadRange> UsedRange() const;

  std::vector<TSpreadRange> Merges;
  // Widths in 1/256 of the default font's zero-digit width; heights in twips. Missing: default.
  std::map<int32_t, int32_t> ColumnWidths;
  std::map<int32_t, int32_t> RowHeights;
  std::map<int32_t, bool> HiddenColumns;
  std::map<int32_t, bool> HiddenRows;
  std::optional<TSpreadRange> PrintArea;
  bool ShowGrid = true;
  int32_t DefaultColumnWidth = 8;  // in characters
  int32_t DefaultRowHeight = 255;  // twips

private:
  std::string FName;
  std::map<int32_t, TSpreadCell> FCells;
};

// The whole book. Sheets, fonts and styles are owned here; styles refer to fonts by index and
// cells to styles by index.
class TSpreadBook {
public:
  TSpreadBook();
  TSpreadBook(const TSpreadBook&) = delete;
  TSpreadBook& operator=(const TSpreadBook&) = delete;

  // One empty sheet "Sheet1" with the default font and style.
  void Clear();

  int32_t SheetCount() const { return int32_t(FSheets.size()); }
  TSpreadSheet& Sheet(int32_t Index) { return *FSheets.at(size_t(Index)); }
  const TSpreadSheet& Sheet(int32_t Index) const { return *FSheets.at(size_t(Index)); }
  TSpreadSheet& AddSheet(std::string Name);
  void DeleteSheet(int32_t Index);
  // The index of the sheet named Name (compared without regard to case), or -1.
  int32_t SheetIndex(const std::string& Name) const;
  void ClearSheets() { FSheets.clear(); }

  // Adds a font or style unless an equal one exists; returns its index.
  int32_t AddFont(const TSpreadFont& Font);
  int32_t AddStyle(const TSpreadStyle& Style);

  std::vector<TSpreadFont> Fonts;
  std::vector<TSpreadStyle> Styles;
  // The book's own number formats by their number (164 and up in files).
  std::map<uint16_t, std::string> NumberFormats;
  // The format code of a number format: the book's own, or the built-in one; "General" when
  // the number is unknown.
  std::string NumberFormatCode(uint16_t Number) const;
  // Serial numbers count from 1904-01-01 instead of 1899-12-31.
  bool Date1904 = false;

private:
  std::vector<std::unique_ptr<TSpreadSheet>> FSheets;
};
