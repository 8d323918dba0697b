#include "formats/delimited/DelimitedTable.h"

#include <algorithm>
#include <optional>

#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableNativeFormat.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/StyleSeam.h"
#include "engine/model/TextItem.h"
#include "formats/delimited/SkipTableSearch.h"
#include "platform/CodePage.h"
#include "platform/FailureReason.h"
#include "platform/Stream.h"

namespace mvx {
namespace {

bool IsAscii(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) { return uint8_t(C) < 0x80; });
}

bool IsFieldBreak(char C) {
  return C == '\r' || C == '\n' || C == '\t';
}

// The first line end or tab of Text at or after Start, or npos. (A set search would look each
// character up in the set, a call per character.)
size_t FindFieldBreak(std::string_view Text, size_t Start) {
  const auto Found = std::find_if(Text.begin() + std::ptrdiff_t(std::min(Start, Text.size())),
                                  Text.end(), IsFieldBreak);
  return Found == Text.end() ? std::string_view::npos : size_t(Found - Text.begin());
}

// Puts the text of one field into a new cell: pieces of text between line ends and tabs.
class TCellWriter {
public:
  explicit TCellWriter(const TDelimitedTableTarget& Target) : FTarget(Target) {}

  void Write(TCustomMVData& Cell, std::string_view Field) {
    if (ReplaceDefaultItem(Cell, Field))
      return;
    Cell.Clear();
    int32_t ParaNo = FTarget.ParaNo;  // the first piece starts the cell's paragraph
    size_t Start = 0;
    while (true) {
      const size_t Stop = FindFieldBreak(Field, Start);
      const std::string_view Piece = Field.substr(
          Start, Stop == std::string_view::npos ? std::string_view::npos : Stop - Start);
      // An empty piece is needed only where it holds a paragraph's place.
      if (!Piece.empty() || ParaNo >= 0)
        AddPiece(Cell, Piece, ParaNo);
      if (Stop == std::string_view::npos)
        return;
      if (Field[Stop] == '\t') {
        auto Tab = std::make_unique<TMVTabItemInfo>(&Cell);
        Tab->TextStyleNo = FTarget.TextStyleNo;
        Tab->ParaNo = -1;
        Cell.AddItem(std::string(), std::move(Tab));
        ParaNo = -1;
        Start = Stop + 1;
        continue;
      }
      Start = Stop + (Field.compare(Stop, 2, "\r\n") == 0 ? 2 : 1);
      ParaNo = FTarget.ParaNo;
    }
  }

private:
  // A new cell holds one empty text item; a field of one piece in the same styles becomes its
  // text in place (most fields are such, and a cell's items are costly to free and add).
  bool ReplaceDefaultItem(TCustomMVData& Cell, std::string_view Field) {
    if (Cell.GetItemCount() != 1 || FindFieldBreak(Field, 0) != std::string_view::npos)
      return false;
    const TCustomMVItemInfo* Item = Cell.GetItem(0);
    if (Item->StyleNo != FTarget.TextStyleNo || Item->ParaNo != FTarget.ParaNo ||
        !Cell.GetItemTextRaw(0).empty())
      return false;
    if (IsAscii(Field)) {
      Cell.SetItemText(0, std::string(Field));
      return true;
    }
    const WideString Wide = Utf8ToWide(Field);
    if (Item->IsUnicode()) {
      Cell.SetItemTextW(0, Wide);
      return true;
    }
    if (StyleIsUnicode())
      return false;
    AnsiString Bytes;
    if (!FitsCodePage(Cell, Wide, Bytes))
      return false;
    Cell.SetItemText(0, Bytes);
    return true;
  }

  bool FitsCodePage(TCustomMVData& Cell, const WideString& Wide, AnsiString& Bytes) {
    const uint32_t CodePage = Cell.GetStyleCodePage(FTarget.TextStyleNo);
    return TryWideToAnsi(CodePage, Wide, Bytes) && AnsiToWide(CodePage, Bytes) == Wide;
  }

  void AddPiece(TCustomMVData& Cell, std::string_view Piece, int32_t& ParaNo) {
    const int32_t Para = ParaNo;
    ParaNo = -1;
    if (IsAscii(Piece)) {
      Cell.AddText(std::string(Piece), FTarget.TextStyleNo, Para, int32_t(0));
      return;
    }
    const WideString Wide = Utf8ToWide(Piece);
    if (StyleIsUnicode()) {
      Cell.AddTextW(Wide, FTarget.TextStyleNo, Para, int32_t(0));
      return;
    }
    // A single-byte style keeps the piece only when its code page has every character.
    AnsiString Bytes;
    if (FitsCodePage(Cell, Wide, Bytes)) {
      Cell.AddText(std::move(Bytes), FTarget.TextStyleNo, Para, int32_t(0));
      return;
    }
    Cell.AddTextW(Wide, UnicodeStyle(), Para, int32_t(0));
  }

  bool StyleIsUnicode() {
    if (!FUnicode) {
      const IMVStyleSheet* Sheet = FTarget.Document ? FTarget.Document->GetMVStyle() : nullptr;
      FUnicode = Sheet && FTarget.TextStyleNo >= 0 &&
                 FTarget.TextStyleNo < Sheet->StyleCount(mvskText) &&
                 Sheet->IsUnicodeStyle(FTarget.TextStyleNo);
    }
    return *FUnicode;
  }

  int32_t UnicodeStyle() {
    if (!FUnicodeStyleNo)
      FUnicodeStyleNo =
          FTarget.UnicodeTextStyleNo ? FTarget.UnicodeTextStyleNo() : FTarget.TextStyleNo;
    return *FUnicodeStyleNo;
  }

  const TDelimitedTableTarget& FTarget;
  std::optional<bool> FUnicode;
  std::optional<int32_t> FUnicodeStyleNo;
};

// The number of the line (from 1) that holds Offset of Text.
int64_t LineOf(std::string_view Text, size_t Offset) {
  int64_t Line = 1;
  for (size_t I = 0; I < Offset && I < Text.size(); ++I)
    if (Text[I] == '\n' || (Text[I] == '\r' && (I + 1 >= Text.size() || Text[I + 1] != '\n')))
      ++Line;
  return Line;
}

std::vector<std::string> Fields(const TCSVStringInfo& Splitter) {
  const TStringList& List = Splitter.FieldList();
  std::vector<std::string> Result;
  Result.reserve(size_t(List.Count()));
  for (int32_t I = 0; I < List.Count(); ++I)
    Result.push_back(List[I]);
  return Result;
}

}  // namespace

std::string GuessDelimiter(std::string_view FirstLine, std::string_view SecondLine) {
  const auto Score = [&](std::string_view Candidate) {
    return std::min(CountPatternOccurrences(Candidate, FirstLine, false),
                    CountPatternOccurrences(Candidate, SecondLine, false));
  };
  std::string Choice = "\t";
  int64_t Best = Score(Choice);
  for (const char* Candidate : {",", ";", "|"}) {
    const int64_t Value = Score(Candidate);
    if (Value > Best) {
      Best = Value;
      Choice = Candidate;
    }
  }
  return Choice;
}

void ReadDelimitedLines(std::string_view Bytes, TDelimitedPreview& Preview) {
  const TDelimitedText Decoded = DecodeDelimitedBytes(Bytes);
  TDelimitedRecords Records(Decoded.Text, {});
  Preview.FirstLine = std::string(Records.Next().value_or(std::string_view()));
  Preview.SecondLine = std::string(Records.Next().value_or(std::string_view()));
}

void ReadDelimitedPreview(std::string_view Bytes, TCSVStringInfo& Splitter,
                          TDelimitedPreview& Preview) {
  const TDelimitedText Decoded = DecodeDelimitedBytes(Bytes);
  Preview.ByteSize = int64_t(Bytes.size());
  Preview.Rows.clear();
  TDelimitedRecords Records(Decoded.Text, Splitter.Delimiter());
  while (const auto Record = Records.Next()) {
    if (Records.Count() > DelimitedPreviewRows)
      continue;  // counted, not shown
    Splitter.SetSourceString(std::string(*Record));
    Preview.Rows.push_back(Fields(Splitter));
  }
  // An empty file still has its first, empty line.
  Preview.LineCount = std::max<int64_t>(Records.Count(), 1);
}

std::unique_ptr<TMVTableItemInfo> BuildDelimitedTable(std::string_view Bytes,
                                                      TCSVStringInfo& Splitter, bool SkipHeaderRow,
                                                      int64_t LineCount, int64_t PreviewedSize,
                                                      const TDelimitedTableTarget& Target) {
  if (PreviewedSize >= 0 && int64_t(Bytes.size()) < PreviewedSize)
    throw EDelimitedError("the file has become shorter since it was previewed");
  const TDelimitedText Decoded = DecodeDelimitedBytes(Bytes);
  TDelimitedRecords Records(Decoded.Text, Splitter.Delimiter());

  // Step 2: the records to take.
  int64_t Take = LineCount + 1;
  if (SkipHeaderRow) {
    Records.Next();
    Take = LineCount;
  }

  // Step 3, first the fields of every row, so that nothing is made for a file that fails. The
  // fields go one after the other into Texts; FieldEnds marks where each ends, RowStarts
  // where each row's fields begin in FieldEnds.
  std::string Texts;
  std::vector<size_t> FieldEnds;
  std::vector<size_t> RowStarts;
  std::string Scratch;
  int64_t Width = 0;
  const std::string& Delimiter = Splitter.Delimiter();
  while (int64_t(RowStarts.size()) < Take) {
    const auto Record = Records.Next();
    if (!Record || Record->empty())
      break;
    if (Records.Unterminated())
      throw EDelimitedError(
          "the quoted field in line " +
          std::to_string(LineOf(Decoded.Text, size_t(Record->data() - Decoded.Text.data()))) +
          " has no closing quote");
    RowStarts.push_back(FieldEnds.size());
    SplitDelimitedRecord(*Record, Delimiter, Scratch, [&](std::string_view Field) {
      Texts.append(Field);
      FieldEnds.push_back(Texts.size());
    });
    Width = std::max<int64_t>(Width, int64_t(FieldEnds.size() - RowStarts.back()));
    if (int64_t(RowStarts.size()) * Width > MaxTableSlots)
      throw EDelimitedError("the table would have more than " + std::to_string(MaxTableSlots) +
                            " cells");
  }
  if (RowStarts.empty())
    throw EDelimitedError("the file holds no rows to import");
  RowStarts.push_back(FieldEnds.size());

  // Then the table, one cell per field. Each row is filled as soon as it is made, while its
  // cells are still in the processor's cache.
  const int32_t RowCount = int32_t(RowStarts.size() - 1);
  auto Table = std::make_unique<TMVTableItemInfo>(1, int32_t(Width), Target.Document);
  Table->TableRows->SetCapacity(RowCount);
  TCellWriter Writer(Target);
  for (int32_t Row = 0; Row < RowCount; ++Row) {
    const TMVTableRow& Cells =
        Row == 0 ? *Table->TableRows->GetRow(0) : *Table->TableRows->AddRow(int32_t(Width));
    const size_t First = RowStarts[size_t(Row)];
    for (size_t Field = First; Field < RowStarts[size_t(Row) + 1]; ++Field) {
      const size_t Start = Field == 0 ? 0 : FieldEnds[Field - 1];
      const std::string_view Text = std::string_view(Texts).substr(Start, FieldEnds[Field] - Start);
      Writer.Write(*Cells.GetCell(int32_t(Field - First)), Text);
    }
  }
  return Table;
}

std::string ReadDelimitedFile(const std::string& FileName) {
  ClearFailureReason();
  try {
    return ReadFile(FileName);
  } catch (const Exception& Error) {
    throw EDelimitedError(FailureReasonOr(Error.Message()));
  }
}

}  // namespace mvx
