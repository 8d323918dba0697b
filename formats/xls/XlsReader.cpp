// Reading .xls files: the compound file's workbook stream, its globals (strings, fonts, formats,
// cell formats, sheets, names) and each worksheet's cells and layout.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include "formats/xls/BiffRecords.h"
#include "formats/xls/CompoundFile.h"
#include "formats/xls/XlsFile.h"
#include "platform/Format.h"
#include "platform/Stream.h"

namespace mvx::xls {
namespace {

// One BOUNDSHEET entry.
struct TSheetEntry {
  std::string Name;
  uint32_t Offset = 0;
  uint8_t Kind = 0;  // 0 worksheet, 1 macro sheet, 2 chart, 6 module
  int32_t BookIndex = -1;  // the sheet in the book, for worksheets
};

struct TExternEntry {
  uint16_t SupBook = 0, First = 0, Last = 0;
};

class TXlsReader {
public:
  TXlsReader(const std::string& Stream, TSpreadBook& Book, TSkippedContent& Skipped)
      : FRecords(SplitRecords(Stream)), FBook(Book), FSkipped(Skipped) {}

  void Read() {
    ReadGlobals();
    for (size_t I = 0; I < FSheets.size(); ++I)
      ReadSheet(FSheets[I]);
    ApplyPrintAreas();
  }

private:
  void Skip(const char* What) {
    if (std::find(FSkipped.begin(), FSkipped.end(), What) == FSkipped.end())
      FSkipped.push_back(What);
  }

  // The BOF record at Index: BIFF8 of the wanted kind, or a refusal naming the old format.
  uint16_t CheckBof(size_t Index) {
    if (Index >= FRecords.size())
      throw EBiffFault("a sheet's position lies outside the workbook stream");
    const TBiffRecordData& Record = FRecords[Index];
    if (Record.Type == 0x0009 || Record.Type == 0x0209 || Record.Type == 0x0409)
      throw EBiffFault(SBeforeBiff8);
    if (Record.Type != brBof)
      throw EBiffFault("a part of the workbook stream does not begin with a BOF record");
    TBiffCursor Cursor(Record);
    const uint16_t Version = Cursor.U16();
    const uint16_t Kind = Cursor.U16();
    if (Version != 0x0600)
      throw EBiffFault(SBeforeBiff8);
    return Kind;
  }

  void ReadGlobals() {
    if (FRecords.empty())
      throw EBiffFault("the workbook stream is empty");
    if (CheckBof(0) != 0x0005)
      throw EBiffFault("the workbook stream does not begin with the book's globals");
    FBook.ClearSheets();
    FBook.Fonts.clear();
    FBook.Styles.clear();
    FBook.NumberFormats.clear();
    size_t I = 1;
    for (; I < FRecords.size() && FRecords[I].Type != brEof; ++I) {
      const TBiffRecordData& Record = FRecords[I];
      TBiffCursor Cursor(Record);
      switch (Record.Type) {
        case brFilePass: throw EBiffFault(SEncrypted);
        case brDateMode: FBook.Date1904 = Cursor.U16() == 1; break;
        case brFont: ReadFont(Cursor); break;
        case brFormat: {
          const uint16_t Number = Cursor.U16();
          FBook.NumberFormats[Number] = Cursor.UnicodeString(2);
          break;
        }
        case brXf: ReadXf(Cursor); break;
        case brBoundSheet: {
          TSheetEntry Entry;
          Entry.Offset = Cursor.U32();
          Cursor.U8();  // visibility
          Entry.Kind = Cursor.U8();
          Entry.Name = Cursor.UnicodeString(1);
          FSheets.push_back(std::move(Entry));
          break;
        }
        case brSst: ReadSst(Cursor); break;
        case brExternSheet: {
          const uint16_t Count = Cursor.U16();
          if (size_t(Count) * 6 > Cursor.Remaining())
            Cursor.Fail("the list of sheet references is longer than its record");
          for (uint16_t J = 0; J < Count; ++J) {
            TExternEntry Entry;
            Entry.SupBook = Cursor.U16();
            Entry.First = Cursor.U16();
            Entry.Last = Cursor.U16();
            FExtern.push_back(Entry);
          }
          break;
        }
        case brSupBook: {
          // Only the book's own sheets can be followed; references to other books are not.
          Cursor.U16();  // the number of sheets
          FSupBookIsSelf.push_back(Cursor.U16() == 0x0401);
          break;
        }
        case brName: FNames.push_back(I); break;
        default: break;
      }
    }
    if (I >= FRecords.size())
      throw EBiffFault("the book's globals have no EOF record");
    if (FBook.Fonts.empty())
      FBook.Fonts.push_back(TSpreadFont{});
    if (FBook.Styles.empty())
      FBook.Styles.push_back(TSpreadStyle{});
    // The offsets sheets are found at.
    for (size_t J = 0; J < FRecords.size(); ++J)
      FRecordAt[FRecords[J].StreamOffset] = J;
    for (TSheetEntry& Entry : FSheets) {
      if (Entry.Kind == 0) {
        Entry.BookIndex = FBook.SheetCount();
        FBook.AddSheet(Entry.Name);
      } else if (Entry.Kind == 2) {
        Skip("charts");
      } else {
        Skip("macros");
      }
    }
    if (FBook.SheetCount() == 0)
      throw EBiffFault("the book has no worksheet");
  }

  void ReadFont(TBiffCursor& Cursor) {
    TSpreadFont Font;
    Font.HeightTwips = Cursor.U16();
    const uint16_t Flags = Cursor.U16();
    Font.Italic = (Flags & 0x02) != 0;
    Font.StrikeOut = (Flags & 0x08) != 0;
    Font.ColorIndex = Cursor.U16();
    Font.Bold = Cursor.U16() >= 700;
    Cursor.U16();  // super- or subscript
    Font.Underline = Cursor.U8() != 0;
    Cursor.Skip(3);  // family, character set, reserved
    Font.Name = Cursor.UnicodeString(1);
    FBook.Fonts.push_back(Font);
  }

  void ReadXf(TBiffCursor& Cursor) {
    uint16_t FontIndex = Cursor.U16();
    TSpreadStyle Style;
    Style.NumberFormat = Cursor.U16();
    Cursor.U16();  // type, protection and parent
    const uint8_t Align = Cursor.U8();
    Cursor.Skip(3);  // rotation, indent, used attributes
    const uint16_t Lines = Cursor.U16();
    // The font list has no entry 4: numbers from 5 on are one higher than their position.
    if (FontIndex >= 4)
      --FontIndex;
    if (FontIndex >= FBook.Fonts.size())
      Cursor.Fail("a cell format names a font that is not in the file");
    Style.Font = FontIndex;
    constexpr TSpreadHorzAlign Aligns[] = {haGENERAL, haLEFT, haCENTER, haRIGHT, haFILL, haJUSTIFY, haCENTER, haJUSTIFY};
    Style.HorzAlign = Aligns[Align & 7];
    Style.WrapText = (Align & 0x08) != 0;
    Style.Borders.Left = Lines & 0xF;
    Style.Borders.Right = (Lines >> 4) & 0xF;
    Style.Borders.Top = (Lines >> 8) & 0xF;
    Style.Borders.Bottom = (Lines >> 12) & 0xF;
    FXfStyle.push_back(FBook.Styles.size());
    FBook.Styles.push_back(Style);
  }

  void ReadSst(TBiffCursor& Cursor) {
    Cursor.U32();  // uses in the book
    const uint32_t Unique = Cursor.U32();
    // Every string takes at least three bytes, so the count cannot be more than that allows.
    if (int64_t(Unique) * 3 > int64_t(Cursor.Remaining()))
      Cursor.Fail("the shared string table counts more strings than it holds");
    FStrings.reserve(Unique);
    for (uint32_t I = 0; I < Unique; ++I)
      FStrings.push_back(Cursor.UnicodeString(2));
  }

  // The cell's position and format, checked.
  TSpreadCell& CellAt(TBiffCursor& Cursor, TSpreadSheet& Sheet, uint16_t Row, uint16_t Col, uint16_t Xf) {
    if (Col >= MaxColumns)
      Cursor.Fail("a cell lies outside the sheet's 256 columns");
    if (Xf >= FXfStyle.size())
      Cursor.Fail("a cell names a cell format that is not in the file");
    TSpreadCell& Cell = Sheet.EnsureCell(Row, Col);
    Cell = TSpreadCell{};
    Cell.Style = int32_t(FXfStyle[Xf]);
    return Cell;
  }

  static double RkValue(uint32_t Rk) {
    double Value = 0;
    if (Rk & 0x02) {
      Value = double(int32_t(Rk) >> 2);
    } else {
      const uint64_t Bits = uint64_t(Rk & 0xFFFFFFFC) << 32;
      std::memcpy(&Value, &Bits, sizeof Value);
    }
    return (Rk & 0x01) ? Value / 100 : Value;
  }

  TTokenContext Context(int32_t Row, int32_t Col) const {
    TTokenContext C;
    C.Row = Row;
    C.Col = Col;
    C.SheetOfEntry = [this](uint16_t Index) -> std::string {
      if (Index >= FExtern.size())
        throw EBiffFault("a formula names a sheet reference that is not in the file");
      const TExternEntry& Entry = FExtern[Index];
      if (Entry.SupBook >= FSupBookIsSelf.size() || !FSupBookIsSelf[Entry.SupBook])
        throw EBiffUnsupported("a formula that refers to another book");
      if (Entry.First >= FSheets.size() || FSheets[Entry.First].BookIndex < 0)
        return "";  // a deleted sheet: #REF!
      if (Entry.Last != Entry.First)
        throw EBiffUnsupported("a formula that refers to several sheets at once");
      return FSheets[Entry.First].Name;
    };
    return C;
  }

  // A formula's tree in its cell; an unsupported one leaves the stored result alone.
  void SetFormula(TSpreadCell& Cell, TBiffCursor& Cursor, size_t Length, int32_t Row, int32_t Col) {
    try {
      const TFormulaTree Tree = DecodeFormula(Cursor, Length, Context(Row, Col));
      Cell.Formula = PrintFormula(*Tree, Row, Col);
    } catch (const EBiffUnsupported&) {
      Skip("formulas this program cannot compute (their results are kept)");
    }
  }

  void ReadFormulaValue(TBiffCursor& Cursor, TSpreadCell& Cell, bool& WantsString) {
    const std::string Raw = Cursor.Bytes(8);
    const auto* P = reinterpret_cast<const unsigned char*>(Raw.data());
    WantsString = false;
    if (P[6] == 0xFF && P[7] == 0xFF) {
      switch (P[0]) {
        case 0: WantsString = true; Cell.Value = TSpreadValue::OfString(""); break;
        case 1: Cell.Value = TSpreadValue::OfBoolean(P[2] != 0); break;
        case 2: Cell.Value = TSpreadValue::OfError(TSpreadError(P[2])); break;
        default: Cell.Value = TSpreadValue::OfString(""); break;
      }
      return;
    }
    uint64_t Bits = 0;
    for (int I = 7; I >= 0; --I)
      Bits = Bits << 8 | P[I];
    double Value = 0;
    std::memcpy(&Value, &Bits, sizeof Value);
    Cell.Value = TSpreadValue::OfNumber(Value);
  }

  static TSpreadError ErrorCode(uint8_t Code) {
    switch (Code) {
      case seNull: case seDiv0: case seValue: case seRef: case seName: case seNum: case seNA:
        return TSpreadError(Code);
    }
    return seValue;
  }

  void ReadSheet(const TSheetEntry& Entry) {
    if (Entry.BookIndex < 0)
      return;
    const auto Found = FRecordAt.find(Entry.Offset);
    if (Found == FRecordAt.end())
      throw EBiffFault("the sheet \"" + Entry.Name + "\" does not begin where the book says");
    size_t I = Found->second;
    CheckBof(I);
    TSpreadSheet& Sheet = FBook.Sheet(Entry.BookIndex);
    TSpreadCell* StringTarget = nullptr;
    // Cells that use a shared formula, by the formula's first cell.
    struct TSharedUse {
      int32_t Row, Col;
      uint32_t Anchor;
    };
    std::vector<TSharedUse> SharedUses;
    std::map<uint32_t, size_t> SharedFormulas;  // first cell -> record index
    int Nesting = 0;
    for (++I; I < FRecords.size(); ++I) {
      const TBiffRecordData& Record = FRecords[I];
      if (Record.Type == brBof) {
        // An embedded chart's own substream.
        ++Nesting;
        Skip("charts");
        continue;
      }
      if (Record.Type == brEof) {
        if (Nesting-- == 0)
          break;
        continue;
      }
      if (Nesting > 0)
        continue;
      TBiffCursor Cursor(Record);
      if (Record.Type != brString && Record.Type != brShrFmla && Record.Type != brArray)
        StringTarget = nullptr;
      switch (Record.Type) {
        case brNumber: {
          const uint16_t Row = Cursor.U16(), Col = Cursor.U16(), Xf = Cursor.U16();
          CellAt(Cursor, Sheet, Row, Col, Xf).Value = TSpreadValue::OfNumber(Cursor.F64());
          break;
        }
        case brRk: {
          const uint16_t Row = Cursor.U16(), Col = Cursor.U16(), Xf = Cursor.U16();
          CellAt(Cursor, Sheet, Row, Col, Xf).Value = TSpreadValue::OfNumber(RkValue(Cursor.U32()));
          break;
        }
        case brMulRk: case brMulBlank: {
          const size_t Each = Record.Type == brMulRk ? 6 : 2;
          if (Record.Data.size() < 6 || (Record.Data.size() - 6) % Each != 0)
            Cursor.Fail("the record's length does not fit its cells");
          const size_t Count = (Record.Data.size() - 6) / Each;
          const uint16_t Row = Cursor.U16(), First = Cursor.U16();
          TBiffCursor Tail(Record, Record.Data.size() - 2);
          const uint16_t Last = Tail.U16();
          if (Last < First || size_t(Last - First) + 1 != Count)
            Cursor.Fail("the record's column range does not match its cells");
          for (size_t J = 0; J < Count; ++J) {
            const uint16_t Xf = Cursor.U16();
            TSpreadCell& Cell = CellAt(Cursor, Sheet, Row, uint16_t(First + J), Xf);
            if (Record.Type == brMulRk)
              Cell.Value = TSpreadValue::OfNumber(RkValue(Cursor.U32()));
          }
          break;
        }
        case brBlank: {
          const uint16_t Row = Cursor.U16(), Col = Cursor.U16(), Xf = Cursor.U16();
          CellAt(Cursor, Sheet, Row, Col, Xf);
          break;
        }
        case brLabelSst: {
          const uint16_t Row = Cursor.U16(), Col = Cursor.U16(), Xf = Cursor.U16();
          const uint32_t Index = Cursor.U32();
          if (Index >= FStrings.size())
            Cursor.Fail("a cell names a shared string that is not in the file");
          CellAt(Cursor, Sheet, Row, Col, Xf).Value = TSpreadValue::OfString(FStrings[Index]);
          break;
        }
        case brLabel: {
          const uint16_t Row = Cursor.U16(), Col = Cursor.U16(), Xf = Cursor.U16();
          TSpreadCell& Cell = CellAt(Cursor, Sheet, Row, Col, Xf);
          Cell.Value = TSpreadValue::OfString(Cursor.UnicodeString(2));
          break;
        }
        case brBoolErr: {
          const uint16_t Row = Cursor.U16(), Col = Cursor.U16(), Xf = Cursor.U16();
          const uint8_t Value = Cursor.U8();
          const bool IsError = Cursor.U8() != 0;
          CellAt(Cursor, Sheet, Row, Col, Xf).Value =
              IsError ? TSpreadValue::OfError(ErrorCode(Value)) : TSpreadValue::OfBoolean(Value != 0);
          break;
        }
        case brFormula: {
          const uint16_t Row = Cursor.U16(), Col = Cursor.U16(), Xf = Cursor.U16();
          TSpreadCell& Cell = CellAt(Cursor, Sheet, Row, Col, Xf);
          bool WantsString = false;
          ReadFormulaValue(Cursor, Cell, WantsString);
          Cursor.U16();  // options
          Cursor.U32();  // chain
          const uint16_t Length = Cursor.U16();
          if (Length > Cursor.Remaining())
            Cursor.Fail("a formula's tokens run past the end of the record");
          if (Length == 5 && uint8_t(Record.Data[Cursor.Position()]) == 0x01) {
            Cursor.U8();
            const uint16_t AnchorRow = Cursor.U16(), AnchorCol = Cursor.U16();
            SharedUses.push_back({Row, Col, uint32_t(AnchorRow) << 8 | (AnchorCol & 0xFF)});
          } else {
            SetFormula(Cell, Cursor, Length, Row, Col);
          }
          if (WantsString)
            StringTarget = &Cell;
          break;
        }
        case brString:
          if (StringTarget)
            StringTarget->Value = TSpreadValue::OfString(Cursor.UnicodeString(2));
          StringTarget = nullptr;
          break;
        case brShrFmla: {
          const uint16_t Row = Cursor.U16();
          Cursor.U16();
          const uint8_t Col = Cursor.U8();
          SharedFormulas[uint32_t(Row) << 8 | Col] = I;
          break;
        }
        case brMergeCells: {
          const uint16_t Count = Cursor.U16();
          if (size_t(Count) * 8 > Cursor.Remaining())
            Cursor.Fail("the list of merged cells is longer than its record");
          for (uint16_t J = 0; J < Count; ++J) {
            TSpreadRange Range;
            Range.Top = Cursor.U16();
            Range.Bottom = Cursor.U16();
            Range.Left = Cursor.U16();
            Range.Right = Cursor.U16();
            if (Range.Bottom < Range.Top || Range.Right < Range.Left || Range.Right >= MaxColumns)
              Cursor.Fail("a merged area lies outside the sheet");
            Sheet.Merges.push_back(Range);
          }
          break;
        }
        case brColInfo: {
          const uint16_t First = Cursor.U16();
          uint16_t Last = Cursor.U16();
          const uint16_t Width = Cursor.U16();
          Cursor.U16();  // format
          const uint16_t Options = Cursor.U16();
          if (First >= MaxColumns || Last < First)
            Cursor.Fail("a column's description lies outside the sheet");
          Last = std::min<uint16_t>(Last, MaxColumns - 1);
          for (int32_t C = First; C <= Last; ++C) {
            Sheet.ColumnWidths[C] = Width;
            if (Options & 0x0001)
              Sheet.HiddenColumns[C] = true;
          }
          break;
        }
        case brRow: {
          const uint16_t Row = Cursor.U16();
          Cursor.Skip(4);
          const uint16_t Height = Cursor.U16();
          Cursor.Skip(4);
          const uint32_t Options = Cursor.U32();
          if (Options & 0x40)
            Sheet.RowHeights[Row] = Height & 0x7FFF;
          if (Options & 0x20)
            Sheet.HiddenRows[Row] = true;
          break;
        }
        case brDefColWidth: Sheet.DefaultColumnWidth = Cursor.U16(); break;
        case brDefaultRowHeight:
          Cursor.U16();
          Sheet.DefaultRowHeight = Cursor.U16();
          break;
        case brWindow2: Sheet.ShowGrid = (Cursor.U16() & 0x0002) != 0; break;
        case brNote: Skip("comments"); break;
        case brCondFmt: case 0x087A: Skip("conditional formats"); break;
        case brDVal: Skip("data validations"); break;
        case brObj: {
          if (Cursor.Remaining() >= 6 && Cursor.U16() == 0x15) {
            Cursor.U16();
            const uint16_t Kind = Cursor.U16();
            if (Kind == 5) Skip("charts");
            else if (Kind == 8) Skip("pictures");
            else if (Kind == 0x19) Skip("comments");
            else Skip("drawings");
          }
          break;
        }
        case brFilePass: throw EBiffFault(SEncrypted);
        default: break;
      }
    }
    if (I >= FRecords.size())
      throw EBiffFault("the sheet \"" + Entry.Name + "\" has no EOF record");
    for (const TSharedUse& Use : SharedUses) {
      const auto It = SharedFormulas.find(Use.Anchor);
      if (It == SharedFormulas.end()) {
        Skip("formulas this program cannot compute (their results are kept)");
        continue;
      }
      const TBiffRecordData& Record = FRecords[It->second];
      TBiffCursor Cursor(Record);
      const uint16_t FirstRow = Cursor.U16(), LastRow = Cursor.U16();
      const uint8_t FirstCol = Cursor.U8(), LastCol = Cursor.U8();
      Cursor.Skip(2);  // reserved, uses
      const uint16_t Length = Cursor.U16();
      if (Use.Row < FirstRow || Use.Row > LastRow || Use.Col < FirstCol || Use.Col > LastCol)
        Cursor.Fail("a cell uses a shared formula that does not cover it");
      SetFormula(Sheet.EnsureCell(Use.Row, Use.Col), Cursor, Length, Use.Row, Use.Col);
    }
  }

  // The print areas: built-in names "Print_Area" (code 6) with the area as a 3-D reference.
  void ApplyPrintAreas() {
    for (const size_t Index : FNames) {
      TBiffCursor Cursor(FRecords[Index]);
      const uint16_t Options = Cursor.U16();
      Cursor.U8();  // shortcut key
      const uint8_t NameLength = Cursor.U8();
      const uint16_t FormulaLength = Cursor.U16();
      Cursor.U16();
      const uint16_t Tab = Cursor.U16();
      Cursor.Skip(4);
      const bool High = (Cursor.U8() & 1) != 0;
      const std::string Name = Cursor.Characters(NameLength, High);
      if (!(Options & 0x0020) || Name != std::string(1, '\x06') || Tab == 0)
        continue;
      if (FormulaLength > Cursor.Remaining())
        Cursor.Fail("a name's formula runs past the end of the record");
      if (Tab - 1 >= int(FSheets.size()) || FSheets[Tab - 1].BookIndex < 0)
        continue;
      try {
        const TFormulaTree Tree = DecodeFormula(Cursor, FormulaLength, Context(0, 0));
        // Several areas come as a union, which the decoder refuses; one area is what is kept.
        if (Tree->Kind == TFormulaNode::fkArea || Tree->Kind == TFormulaNode::fkRef) {
          const TCellRef Last = Tree->Kind == TFormulaNode::fkArea ? Tree->Last : Tree->First;
          FBook.Sheet(FSheets[Tab - 1].BookIndex).PrintArea =
              TSpreadRange{std::min(Tree->First.Row, Last.Row), std::min(Tree->First.Col, Last.Col),
                           std::max(Tree->First.Row, Last.Row), std::max(Tree->First.Col, Last.Col)};
        }
      } catch (const EBiffUnsupported&) {
        Skip("print areas of several parts");
      }
    }
  }

  std::vector<TBiffRecordData> FRecords;
  TSpreadBook& FBook;
  TSkippedContent& FSkipped;
  std::vector<TSheetEntry> FSheets;
  std::vector<std::string> FStrings;
  std::vector<size_t> FXfStyle;
  std::vector<TExternEntry> FExtern;
  std::vector<bool> FSupBookIsSelf;
  std::vector<size_t> FNames;
  std::map<int64_t, size_t> FRecordAt;
};

[[noreturn]] void Refuse(const std::string& FileName, const std::string& Reason) {
  throw ESpreadSheetError(Format(SInvalidDataInFile, {FileName}), Reason);
}
}  // namespace

void LoadXlsBytes(const std::string& Bytes, const std::string& FileName, TSpreadBook& Book,
                  TSkippedContent* Skipped) {
  TSpreadBook Fresh;
  TSkippedContent Notes;
  try {
    const TCompoundFileReader File(Bytes);
    if (!File.HasStream("Workbook")) {
      if (File.HasStream("Book"))
        Refuse(FileName, SBeforeBiff8);
      Refuse(FileName, "the file holds no workbook stream");
    }
    if (File.HasStream("_VBA_PROJECT_CUR") || File.HasStream("dir"))
      Notes.push_back("macros");
    TXlsReader(File.ReadStream("Workbook"), Fresh, Notes).Read();
  } catch (const ECompoundFileError& Error) {
    Refuse(FileName, Error.Message());
  } catch (const EBiffFault& Error) {
    Refuse(FileName, Error.Message());
  } catch (const ERangeError& Error) {
    Refuse(FileName, Error.Message());
  }
  // The book changes only now that the whole file was read.
  Book.ClearSheets();
  for (int32_t I = 0; I < Fresh.SheetCount(); ++I) {
    TSpreadSheet& Target = Book.AddSheet(Fresh.Sheet(I).Name());
    Target = std::move(Fresh.Sheet(I));
  }
  Book.Fonts = std::move(Fresh.Fonts);
  Book.Styles = std::move(Fresh.Styles);
  Book.NumberFormats = std::move(Fresh.NumberFormats);
  Book.Date1904 = Fresh.Date1904;
  if (Skipped)
    *Skipped = std::move(Notes);
}

void LoadXlsFile(const std::string& FileName, TSpreadBook& Book, TSkippedContent* Skipped) {
  TMemoryStream Stream;
  Stream.LoadFromFile(FileName);
  LoadXlsBytes(Stream.Bytes(), FileName, Book, Skipped);
}

}  // namespace mvx::xls
