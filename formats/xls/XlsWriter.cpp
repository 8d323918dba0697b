// Writing .xls files: the book as a BIFF8 workbook stream inside a compound file.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "formats/xls/BiffRecords.h"
#include "formats/xls/CompoundFile.h"
#include "formats/xls/XlsFile.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"

namespace mvx::xls {
namespace {
// Largest payload WriteSst puts in one record; longer string data goes on in CONTINUE records.
constexpr size_t MaxRecordData = 8224;
// Style formats come first, as readers expect; the book's cell formats follow.
constexpr uint16_t StyleXfCount = 15;

// Gathers the fields of one record at a time. The header needs the data length, so nothing reaches
// the stream until End, which also empties the buffer for the next record. One instance can
// therefore serve a whole workbook, provided each record is ended before another is begun.
class TRecordWriter {
public:
  void Put8(uint8_t V) { FData += char(V); }
  // Low byte first, as BIFF requires: 0x1234 goes out as 34 12. Put32 and PutDouble are built on
  // this, so the byte order does not depend on the host.
  void Put16(uint16_t V) { Put8(uint8_t(V)), Put8(uint8_t(V >> 8)); }
  void Put32(uint32_t V) { Put16(uint16_t(V)), Put16(uint16_t(V >> 16)); }
  void PutDouble(double V) {
    uint64_t Bits = 0;
    // The bit pattern is copied rather than the value converted, then written low half first,
    // which gives the eight bytes of a little-endian IEEE double.
    std::memcpy(&Bits, &V, 8);
    Put32(uint32_t(Bits)), Put32(uint32_t(Bits >> 32));
  }
  void PutBytes(const std::string& Bytes) { FData += Bytes; }
  // A string with its character count (of CountBytes bytes) and flags, always as UTF-16.
  void PutString(const std::string& Text, int CountBytes, size_t MaxChars) {
    // Length is measured in UTF-16 units after conversion, not in UTF-8 bytes: "é" takes two bytes
    // in Text but counts as 1. Cutting to MaxChars comes before the count is written, so count and
    // characters agree. With CountBytes 1, MaxChars must stay at or below 255 or the count would
    // wrap.
    WideString Wide = Utf8ToWide(Text);
    if (Wide.size() > MaxChars)
      Wide.resize(MaxChars);
    CountBytes == 1 ? Put8(uint8_t(Wide.size())) : Put16(uint16_t(Wide.size()));
    Put8(0x01);
    for (const char16_t C : Wide)
      Put16(uint16_t(C));
  }
  // Ends the record: header and data go to the stream.
  void End(uint16_t Type, std::string& Stream) {
    // The header is four bytes, two of type and two of data length, both low byte first.
    // WriteGlobals relies on this size when it notes where a sheet offset lies.
    Stream += char(Type & 0xFF);
    Stream += char(Type >> 8);
    Stream += char(FData.size() & 0xFF);
    Stream += char(FData.size() >> 8);
    Stream += FData;
    FData.clear();
  }
  size_t Size() const { return FData.size(); }

private:
  std::string FData;
};

// Builds the workbook stream in one pass: the globals first, then the sheets in book order. An
// instance is good for a single Write, since the stream and the string table only grow.
class TXlsWriter {
public:
  explicit TXlsWriter(const TSpreadBook& Book) : FBook(Book) {}

  std::string Write() {
    // The strings must be known before the globals, because the shared string table is part of
    // them and the cells written later refer to it by index.
    CollectStrings();
    WriteGlobals();
    for (int32_t I = 0; I < FBook.SheetCount(); ++I) {
      // A sheet's offset is known only once everything before it is in the stream, so the four
      // zero bytes left by WriteGlobals are overwritten here, low byte first.
      const uint32_t Offset = uint32_t(FStream.size());
      for (size_t B = 0; B < 4; ++B)
        FStream[FSheetOffsetAt[size_t(I)] + B] = char((Offset >> (8 * B)) & 0xFF);
      WriteSheet(FBook.Sheet(I), I);
    }
    return FStream;
  }

private:
  TTokenContext Context(int32_t Row, int32_t Col) const {
    TTokenContext C;
    C.Row = Row;
    C.Col = Col;
    // The sheet's own index serves as the reference entry because WriteGlobals writes exactly one
    // entry per sheet, in book order. An unknown name throws, and Tokens turns that into "no
    // formula".
    C.EntryOfSheet = [this](const std::string& Name) -> uint16_t {
      const int32_t Index = FBook.SheetIndex(Name);
      if (Index < 0)
        throw EBiffUnsupported("a formula names a sheet that is not in the book");
      return uint16_t(Index);
    };
    return C;
  }

  // The tokens of a cell's formula, or nothing when it cannot be written as one.
  std::optional<std::string> Tokens(const TSpreadCell& Cell, int32_t Row, int32_t Col) const {
    if (Cell.Formula.empty())
      return std::nullopt;
    // Both a formula that does not parse and one that BIFF cannot express end as nullopt; the cell
    // is then written with its plain value. Other exceptions pass through.
    try {
      const TFormulaTree Tree = ParseFormula(Cell.Formula, Row, Col);
      return EncodeFormula(*Tree, Context(Row, Col));
    } catch (const EFormulaSyntax&) {
    } catch (const EBiffUnsupported&) {
    }
    return std::nullopt;
  }

  // Gives each distinct text one index, in order of first appearance. Strings whose formula can be
  // encoded are left out, since WriteCell stores their text beside the formula. This test must
  // stay the same as the one in WriteCell: a string that is skipped here but written as a plain
  // cell there would make the index lookup throw.
  void CollectStrings() {
    for (int32_t I = 0; I < FBook.SheetCount(); ++I)
      for (const auto& [Key, Cell] : FBook.Sheet(I).Cells())
        if (Cell.Value.Kind == TSpreadValue::svString &&
            !Tokens(Cell, Key / MaxColumns, Key % MaxColumns) &&
            FStringIndex.emplace(Cell.Value.Text, uint32_t(FStrings.size())).second)
          FStrings.push_back(Cell.Value.Text);
  }

  void WriteBof(uint16_t Kind) {
    R.Put16(0x0600);
    R.Put16(Kind);
    R.Put16(0x0DBB);  // build
    R.Put16(0x07CC);  // year
    R.Put32(0);
    R.Put32(0x06);
    R.End(brBof, FStream);
  }

  void WriteFont(const TSpreadFont& Font) {
    // Heights are in twips, twenty to a point, so the limits are 1 and 409 points.
    R.Put16(uint16_t(std::clamp(Font.HeightTwips, 20, 8180)));
    R.Put16(uint16_t((Font.Italic ? 0x02 : 0) | (Font.StrikeOut ? 0x08 : 0)));
    R.Put16(Font.ColorIndex);
    R.Put16(Font.Bold ? 700 : 400);
    R.Put16(0);
    R.Put8(Font.Underline ? 1 : 0);
    R.Put8(0);
    R.Put8(0);
    R.Put8(0);
    R.PutString(Font.Name, 1, 31);
    R.End(brFont, FStream);
  }

  void WriteXf(const TSpreadStyle& Style, bool IsStyle) {
    // Book font N is file font N below 4 and N + 1 from there: the file has no font 4.
    const int32_t Font = Style.Font < 0 || Style.Font >= int32_t(FBook.Fonts.size()) ? 0 : Style.Font;
    // A font number outside the book falls back to font 0. Otherwise 3 stays 3, while 4 becomes 5
    // and 5 becomes 6.
    R.Put16(uint16_t(Font < 4 ? Font : Font + 1));
    R.Put16(Style.NumberFormat);
    R.Put16(IsStyle ? 0xFFF5 : 0x0001);
    R.Put8(uint8_t(uint8_t(Style.HorzAlign) | (Style.WrapText ? 0x08 : 0) | 0x20));
    R.Put8(0);
    R.Put8(0);
    R.Put8(IsStyle ? 0x00 : 0xFC);
    const TSpreadBorders& B = Style.Borders;
    // A side with a line gets colour index 8 and a side without one gets 0.
    auto Colour = [](uint8_t Line) -> uint32_t { return Line ? 8 : 0; };
    // Line styles take four bits each from bit 0, and the left and right colours start at bits 16
    // and 23. Left 1 and right 1 with no other side give 0x04080011. The colours of top and bottom
    // go into the next field, at bits 0 and 7.
    R.Put32(uint32_t(B.Left & 0xF) | uint32_t(B.Right & 0xF) << 4 | uint32_t(B.Top & 0xF) << 8 |
            uint32_t(B.Bottom & 0xF) << 12 | Colour(B.Left) << 16 | Colour(B.Right) << 23);
    R.Put32(Colour(B.Top) | Colour(B.Bottom) << 7);
    R.Put16(0x20C0);
    R.End(brXf, FStream);
  }

  void WriteGlobals() {
    WriteBof(0x0005);
    R.Put16(1200);
    R.End(brCodePage, FStream);
    R.Put16(0), R.Put16(0), R.Put16(0x4000), R.Put16(0x2000), R.Put16(0x0038);
    R.Put16(0), R.Put16(0), R.Put16(1), R.Put16(0x0258);
    R.End(brWindow1, FStream);
    R.Put16(FBook.Date1904 ? 1 : 0);
    R.End(brDateMode, FStream);

    const TSpreadFont Default = FBook.Fonts.empty() ? TSpreadFont{} : FBook.Fonts.front();
    // At least four fonts are written, padded with the first book font or a default one. That
    // keeps file fonts 0 to 3 present, so the fifth book font really is the one numbered 5.
    const size_t FontCount = std::max<size_t>(FBook.Fonts.size(), 4);
    for (size_t I = 0; I < FontCount; ++I)
      WriteFont(I < FBook.Fonts.size() ? FBook.Fonts[I] : Default);
    for (const auto& [Number, Code] : FBook.NumberFormats) {
      R.Put16(Number);
      R.PutString(Code, 2, 255);
      R.End(brFormat, FStream);
    }
    for (uint16_t I = 0; I < StyleXfCount; ++I)
      WriteXf(TSpreadStyle{}, true);
    // A book without styles still gets one cell format, because XfOf answers StyleXfCount for
    // every cell then.
    if (FBook.Styles.empty())
      WriteXf(TSpreadStyle{}, false);
    for (const TSpreadStyle& Style : FBook.Styles)
      WriteXf(Style, false);
    R.Put16(0x8000);
    R.Put8(0);
    R.Put8(0xFF);
    R.End(brStyle, FStream);

    for (int32_t I = 0; I < FBook.SheetCount(); ++I) {
      // Position of the offset field: the record starts at the current end of the stream, and its
      // four header bytes come before the data.
      FSheetOffsetAt.push_back(FStream.size() + 4);
      R.Put32(0);  // the sheet's offset, filled in when it is written
      R.Put8(0);
      R.Put8(0);
      R.PutString(FBook.Sheet(I).Name(), 1, 31);
      R.End(brBoundSheet, FStream);
    }

    // Formulas name sheets through entries of the list of sheet references, one per sheet.
    R.Put16(uint16_t(FBook.SheetCount()));
    R.Put16(0x0401);
    R.End(brSupBook, FStream);
    R.Put16(uint16_t(FBook.SheetCount()));
    for (int32_t I = 0; I < FBook.SheetCount(); ++I)
      R.Put16(0), R.Put16(uint16_t(I)), R.Put16(uint16_t(I));
    R.End(brExternSheet, FStream);

    for (int32_t I = 0; I < FBook.SheetCount(); ++I) {
      const std::optional<TSpreadRange>& Area = FBook.Sheet(I).PrintArea;
      if (!Area)
        continue;
      R.Put16(0x0020);  // built-in name
      R.Put8(0);
      R.Put8(1);
      // Length of the tokens that follow the name: one byte for 0x3B, two for the sheet entry and
      // four times two for the area, 11 in all.
      R.Put16(11);
      R.Put16(0);
      // Sheets count from 1 here, whereas the sheet entry inside the tokens counts from 0.
      R.Put16(uint16_t(I + 1));
      R.Put32(0);
      R.Put8(0);
      R.Put8(0x06);  // Print_Area
      R.Put8(0x3B);
      R.Put16(uint16_t(I));
      R.Put16(uint16_t(Area->Top)), R.Put16(uint16_t(Area->Bottom));
      R.Put16(uint16_t(Area->Left)), R.Put16(uint16_t(Area->Right));
      R.End(brName, FStream);
    }
    WriteSst();
    R.End(brEof, FStream);
  }

  // The shared strings, continued in CONTINUE records; a string's characters split across two
  // records start the second with their flag byte again.
  void WriteSst() {
    std::string Record;
    std::vector<std::string> Parts;
    auto Put16To = [](std::string& Out, uint16_t V) { Out += char(V & 0xFF), Out += char(V >> 8); };
    auto Put32To = [&](std::string& Out, uint32_t V) { Put16To(Out, uint16_t(V)), Put16To(Out, uint16_t(V >> 16)); };
    // The table starts with a total and a distinct count; both receive the number of distinct
    // strings.
    Put32To(Record, uint32_t(FStrings.size()));
    Put32To(Record, uint32_t(FStrings.size()));
    for (const std::string& Text : FStrings) {
      const WideString Wide = Utf8ToWide(Text).substr(0, 32767);
      // Three bytes of string header and the first character must share a record, hence 5. At 8219
      // bytes the string still starts here (8224); at 8220 a new record is begun.
      if (Record.size() + 5 > MaxRecordData) {
        Parts.push_back(std::move(Record));
        Record.clear();
      }
      Put16To(Record, uint16_t(Wide.size()));
      Record += char(1);
      for (size_t I = 0; I < Wide.size(); ++I) {
        // Checked per character, so a two-byte unit is never torn apart. The new part opens with
        // the flag byte, which is not counted in the string's length.
        if (Record.size() + 2 > MaxRecordData) {
          Parts.push_back(std::move(Record));
          Record.assign(1, char(1));
        }
        Put16To(Record, uint16_t(Wide[I]));
      }
    }
    Parts.push_back(std::move(Record));
    for (size_t I = 0; I < Parts.size(); ++I) {
      R.PutBytes(Parts[I]);
      R.End(I == 0 ? brSst : brContinue, FStream);
    }
  }

  // Cell formats follow the style formats, so book style 2 is file format 17. A style number
  // outside the book means the first cell format.
  uint16_t XfOf(const TSpreadCell& Cell) const {
    const int32_t Style = Cell.Style >= 0 && Cell.Style < int32_t(FBook.Styles.size()) ? Cell.Style : 0;
    return uint16_t(StyleXfCount + Style);
  }

  void WriteCell(int32_t Row, int32_t Col, const TSpreadCell& Cell) {
    auto Head = [&]() {
      R.Put16(uint16_t(Row));
      R.Put16(uint16_t(Col));
      R.Put16(XfOf(Cell));
    };
    const TSpreadValue& V = Cell.Value;
    // Formula cells carry their last value in an eight-byte field. Numbers fill it with a double;
    // the other kinds put a type byte first and 0xFFFF in the last two bytes, which tells them
    // from a number.
    if (const std::optional<std::string> Rgce = Tokens(Cell, Row, Col)) {
      Head();
      switch (V.Kind) {
        case TSpreadValue::svNumber: R.PutDouble(V.Number); break;
        case TSpreadValue::svString:
          R.Put8(V.Text.empty() ? 3 : 0), R.Put8(0), R.Put32(0), R.Put16(0xFFFF);
          break;
        case TSpreadValue::svBoolean: R.Put8(1), R.Put8(0), R.Put8(V.Number != 0), R.Put8(0), R.Put16(0), R.Put16(0xFFFF); break;
        case TSpreadValue::svError: R.Put8(2), R.Put8(0), R.Put8(V.Error), R.Put8(0), R.Put16(0), R.Put16(0xFFFF); break;
        case TSpreadValue::svEmpty: R.PutDouble(0); break;
      }
      R.Put16(0x0002);  // compute when loaded
      R.Put32(0);
      R.Put16(uint16_t(Rgce->size()));
      R.PutBytes(*Rgce);
      R.End(brFormula, FStream);
      // The eight-byte field has no room for text, so a non-empty string result follows in a
      // record of its own, directly after its formula.
      if (V.Kind == TSpreadValue::svString && !V.Text.empty()) {
        R.PutString(V.Text, 2, 32767);
        R.End(brString, FStream);
      }
      return;
    }
    Head();
    switch (V.Kind) {
      case TSpreadValue::svEmpty: R.End(brBlank, FStream); return;
      case TSpreadValue::svNumber: R.PutDouble(V.Number); R.End(brNumber, FStream); return;
      // The lookup succeeds because CollectStrings entered every string cell for which Tokens
      // gives nothing.
      case TSpreadValue::svString: R.Put32(FStringIndex.at(V.Text)); R.End(brLabelSst, FStream); return;
      // Booleans and errors share a record type; the second byte is 0 for a boolean and 1 for an
      // error code.
      case TSpreadValue::svBoolean: R.Put8(V.Number != 0), R.Put8(0); R.End(brBoolErr, FStream); return;
      case TSpreadValue::svError: R.Put8(V.Error), R.Put8(1); R.End(brBoolErr, FStream); return;
    }
  }

  void WriteSheet(const TSpreadSheet& Sheet, int32_t Index) {
    WriteBof(0x0010);
    R.Put16(uint16_t(std::clamp(Sheet.DefaultColumnWidth, 0, 255)));
    R.End(brDefColWidth, FStream);
    // Widths and hidden flags come from separate maps and are joined per column here. A column
    // that is only hidden gets width 0 in this map, which is why the width below is taken only if
    // ColumnWidths has the column.
    std::map<int32_t, std::pair<int32_t, bool>> Columns;
    for (const auto& [Col, Width] : Sheet.ColumnWidths)
      Columns[Col].first = Width;
    for (const auto& [Col, Hidden] : Sheet.HiddenColumns)
      Columns[Col].second = Hidden;
    for (const auto& [Col, Info] : Columns) {
      if (Col < 0 || Col >= MaxColumns)
        continue;
      // Column widths are in 1/256 of a character; a default of 8 characters becomes 8 * 256 + 182
      // = 2230.
      const int32_t Width = Sheet.ColumnWidths.count(Col) ? Info.first : Sheet.DefaultColumnWidth * 256 + 182;
      R.Put16(uint16_t(Col)), R.Put16(uint16_t(Col));
      R.Put16(uint16_t(std::clamp(Width, 0, 65535)));
      R.Put16(StyleXfCount);
      R.Put16(Info.second ? 0x0001 : 0);
      R.Put16(0);
      R.End(brColInfo, FStream);
    }
    const std::optional<TSpreadRange> Used = Sheet.UsedRange();
    // The ends are exclusive, one past the last used row and column. A sheet without a used range
    // writes zeros.
    R.Put32(Used ? uint32_t(Used->Top) : 0), R.Put32(Used ? uint32_t(Used->Bottom + 1) : 0);
    R.Put16(Used ? uint16_t(Used->Left) : 0), R.Put16(Used ? uint16_t(Used->Right + 1) : 0);
    R.Put16(0);
    R.End(brDimensions, FStream);

    // Rows: those with their own height, hidden ones, and those holding cells.
    std::map<int32_t, std::pair<int32_t, int32_t>> RowSpans;
    for (const auto& [Key, Cell] : Sheet.Cells()) {
      // A key is row * MaxColumns + column. The span keeps the first column and one past the last,
      // so cells in columns 2 and 5 give 2 and 6. This relies on Cells() running in ascending key
      // order.
      auto [It, New] = RowSpans.emplace(Key / MaxColumns, std::make_pair(Key % MaxColumns, Key % MaxColumns + 1));
      if (!New)
        It->second.second = Key % MaxColumns + 1;
    }
    // emplace leaves an existing entry alone, so a row with cells keeps its span and only rows
    // without cells get the empty one.
    for (const auto& [Row, Height] : Sheet.RowHeights)
      RowSpans.emplace(Row, std::make_pair(0, 0));
    for (const auto& [Row, Hidden] : Sheet.HiddenRows)
      if (Hidden)
        RowSpans.emplace(Row, std::make_pair(0, 0));
    for (const auto& [Row, Span] : RowSpans) {
      if (Row < 0 || Row >= MaxRows)
        continue;
      const auto Height = Sheet.RowHeights.find(Row);
      const bool Hidden = Sheet.HiddenRows.count(Row) && Sheet.HiddenRows.at(Row);
      R.Put16(uint16_t(Row)), R.Put16(uint16_t(Span.first)), R.Put16(uint16_t(Span.second));
      R.Put16(uint16_t(Height != Sheet.RowHeights.end() ? std::clamp(Height->second, 0, 8192)
                                                        : Sheet.DefaultRowHeight));
      R.Put16(0), R.Put16(0);
      // Bit 0x40 goes with a height of the row's own and 0x20 with a hidden row; the upper half
      // holds the format index.
      R.Put32(0x0100 | (Hidden ? 0x20 : 0) | (Height != Sheet.RowHeights.end() ? 0x40 : 0) |
              uint32_t(StyleXfCount) << 16);
      R.End(brRow, FStream);
    }
    for (const auto& [Key, Cell] : Sheet.Cells())
      WriteCell(Key / MaxColumns, Key % MaxColumns, Cell);

    R.Put16(uint16_t(0x00B6 | (Sheet.ShowGrid ? 0x0002 : 0) | (Index == 0 ? 0x0600 : 0)));
    R.Put16(0), R.Put16(0), R.Put32(0x40), R.Put16(0), R.Put16(0), R.Put32(0);
    R.End(brWindow2, FStream);
    // At most 1027 areas fit one record.
    for (size_t First = 0; First < Sheet.Merges.size(); First += 1027) {
      // 2500 merges make records of 1027, 1027 and 446. A full one holds 2 + 1027 * 8 = 8218
      // bytes, and one more area would exceed MaxRecordData. Without merges no record is written.
      const size_t Count = std::min<size_t>(1027, Sheet.Merges.size() - First);
      R.Put16(uint16_t(Count));
      for (size_t I = First; I < First + Count; ++I) {
        const TSpreadRange& M = Sheet.Merges[I];
        R.Put16(uint16_t(M.Top)), R.Put16(uint16_t(M.Bottom)), R.Put16(uint16_t(M.Left)), R.Put16(uint16_t(M.Right));
      }
      R.End(brMergeCells, FStream);
    }
    R.End(brEof, FStream);
  }

  // Held by reference: the book must outlive the writer and stay unchanged during Write, as its
  // formulas are encoded twice.
  const TSpreadBook& FBook;
  TRecordWriter R;
  std::string FStream;
  // Byte positions in FStream of the sheet offset fields, one per sheet in book order.
  std::vector<size_t> FSheetOffsetAt;
  std::vector<std::string> FStrings;
  // Maps each text to its position in FStrings; the two are only ever extended together.
  std::map<std::string, uint32_t> FStringIndex;
};
}  // namespace

std::string SaveXlsBytes(const TSpreadBook& Book) {
  return WriteCompoundFile({{"Workbook", TXlsWriter(Book).Write()}});
}

void SaveXlsFile(const TSpreadBook& Book, const std::string& FileName) {
  // The bytes are complete before the file stream is opened, so a book that fails to convert
  // throws before the target is involved.
  const std::string Bytes = SaveXlsBytes(Book);
  TAtomicFileStream Stream(FileName);
  Stream.WriteString(Bytes);
  Stream.Commit();
}

}  // namespace mvx::xls
