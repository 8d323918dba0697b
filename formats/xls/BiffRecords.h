// Folder-private: the BIFF8 record layer shared by the .xls reader and writer: record numbers,
// a bounds-checked cursor over a record's bytes (which knows where CONTINUE records joined it),
// and formula tokens to and from formula trees.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/xls/Formula.h"
#include "platform/Exception.h"

namespace mvx::xls {

// A fault in the workbook stream; Message() is the reason.
MVX_DECLARE_EXCEPTION(EBiffFault, Exception);
// A formula this program cannot represent (an unknown function, a defined name, an array);
// its cell keeps the result the file stored.
MVX_DECLARE_EXCEPTION(EBiffUnsupported, Exception);

enum TBiffRecord : uint16_t {
  brFormula = 0x0006, brEof = 0x000A, brNote = 0x001C, brExternSheet = 0x0017, brName = 0x0018,
  brDateMode = 0x0022, brFilePass = 0x002F, brFont = 0x0031, brContinue = 0x003C,
  brCodePage = 0x0042, brDefColWidth = 0x0055, brObj = 0x005D, brColInfo = 0x007D,
  brBoundSheet = 0x0085, brMulRk = 0x00BD, brMulBlank = 0x00BE, brXf = 0x00E0,
  brMergeCells = 0x00E5, brMsoDrawing = 0x00EC, brSst = 0x00FC, brLabelSst = 0x00FD,
  brSupBook = 0x01AE, brCondFmt = 0x01B0, brDVal = 0x01B2, brBlank = 0x0201, brNumber = 0x0203,
  brLabel = 0x0204, brBoolErr = 0x0205, brString = 0x0207, brRow = 0x0208, brArray = 0x0221,
  brDefaultRowHeight = 0x0225, brWindow1 = 0x003D, brWindow2 = 0x023E, brRk = 0x027E,
  brStyle = 0x0293, brFormat = 0x041E, brShrFmla = 0x04BC, brBof = 0x0809, brDimensions = 0x0200,
  brCountry = 0x008C, brPalette = 0x0092,
};

// The bytes of one record with its CONTINUE records joined on; Breaks are the offsets in Data
// where each CONTINUE began.
struct TBiffRecordData {
  uint16_t Type = 0;
  int64_t StreamOffset = 0;  // where the record's header lies in the stream
  std::string Data;
  std::vector<size_t> Breaks;
};

// Splits a workbook stream into records. Raises EBiffFault when a record runs past the end.
std::vector<TBiffRecordData> SplitRecords(const std::string& Stream);

// Reads a record's fields; every read past its end raises EBiffFault naming the record.
class TBiffCursor {
public:
  TBiffCursor(const TBiffRecordData& Record, size_t Start = 0, size_t End = std::string::npos);
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  double F64();
  void Skip(size_t Count);
  std::string Bytes(size_t Count);
  size_t Position() const { return FPos; }
  size_t Remaining() const { return FEnd - FPos; }
  // A string with a 1- or 2-byte character count, its flag byte, and (in the shared string
  // table) rich-text runs and phonetic data, which are skipped. Characters that a CONTINUE
  // record splits take the flag byte that begins the continuation. Returns UTF-8.
  std::string UnicodeString(int CountBytes);
  // The characters of a string whose count and flags were read already.
  std::string Characters(size_t Count, bool HighBytes);
  [[noreturn]] void Fail(const std::string& What) const;

private:
  bool AtBreak() const;
  const TBiffRecordData& FRecord;
  size_t FPos;
  size_t FEnd;
};

// How formula tokens name sheets: the sheet that an EXTERNSHEET entry names, or the entry for
// a sheet.
struct TTokenContext {
  int32_t Row = 0, Col = 0;  // the formula's cell; relative tokens of shared formulas count from it
  std::function<std::string(uint16_t Index)> SheetOfEntry;  // raises EBiffFault
  std::function<uint16_t(const std::string& Sheet)> EntryOfSheet;
};

// The tree of a formula's tokens. Raises EBiffFault for tokens past the end or a stack that
// does not add up, EBiffUnsupported for tokens this program does not model.
TFormulaTree DecodeFormula(TBiffCursor& Cursor, size_t Length, const TTokenContext& Context);
// The tokens of a tree. Raises EBiffUnsupported for a function this program does not know.
std::string EncodeFormula(const TFormulaNode& Tree, const TTokenContext& Context);

}  // namespace mvx::xls
