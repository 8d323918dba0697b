// (Private to this suite.) Tables read back as text, and the rows Python's csv.reader reads
// from the same file, for comparing the two.
#pragma once

#include <string>
#include <vector>

#include "engine/model/FontInfo.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "formats/delimited/DelimitedTable.h"
#include "platform/CodePage.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {

using TRows = std::vector<std::vector<std::string>>;

// A cell's text in UTF-8: a tab item is a tab, a new paragraph a LF.
inline std::string CellText(const TCustomMVData& Cell) {
  std::string Text;
  for (int32_t I = 0; I < Cell.GetItemCount(); ++I) {
    if (I > 0 && Cell.StartsParagraphAt(I))
      Text += '\n';
    if (Cell.GetItemStyleNo(I) == mvsTab)
      Text += '\t';
    else
      Text += mvx::WideToUtf8(Cell.GetItemTextW(I));
  }
  return Text;
}

inline TRows TableRows(const TMVTableItemInfo& Table) {
  TRows Rows(size_t(Table.GetRowCount()));
  for (int32_t R = 0; R < Table.GetRowCount(); ++R)
    for (int32_t C = 0; C < Table.GetColCount(); ++C)
      Rows[size_t(R)].push_back(CellText(*Table.GetCell(R, C)));
  return Rows;
}

// A document on a style sheet of its own, for the tables to be made for; text style 0 is the
// sheet's single-byte one, UnicodeStyleNo its Unicode twin.
struct TTableDocument {
  TTableDocument() {
    TFontInfo* Unicode = Style.TextStyles().Add();
    Unicode->Assign(Style.TextStyles().Items(0));
    Unicode->SetUnicode(true);
    UnicodeStyleNo = Style.TextStyles().Count() - 1;
  }
  TDelimitedTableTarget Target() {
    TDelimitedTableTarget Result;
    Result.Document = &Data;
    Result.UnicodeTextStyleNo = [this] { return UnicodeStyleNo; };
    return Result;
  }
  TMVStyle Style;
  TMVStandaloneData Data{&Style};
  int32_t UnicodeStyleNo = 0;
};

// The file's rows as csv.reader reads them (newline="" and the delimiter given; the encoding
// "utf-8-sig" or "utf-16"), up to the first empty record and padded to the widest row, with
// the line ends inside fields as LF. Empty when python3 is missing or failed.
inline TRows CsvReaderRows(const std::string& File, const std::string& Delimiter,
                           const std::string& Encoding = "utf-8-sig") {
  static const char* const Script = R"(
import csv, sys
rows = []
with open(sys.argv[1], newline='', encoding=sys.argv[3]) as f:
    for row in csv.reader(f, delimiter=sys.argv[2]):
        if not row:
            break
        rows.append(row)
width = max((len(r) for r in rows), default=0)
for r in rows:
    r += [''] * (width - len(r))
    print(' '.join('.' + f.replace('\r\n', '\n').replace('\r', '\n').encode('utf-8').hex() for f in r))
)";
  const ToolResult Run = RunTool({"python3", "-c", Script, File, Delimiter, Encoding});
  TRows Rows;
  if (Run.ExitCode != 0)
    return Rows;
  size_t Start = 0;
  while (Start < Run.Output.size()) {
    size_t End = Run.Output.find('\n', Start);
    if (End == std::string::npos)
      End = Run.Output.size();
    std::vector<std::string> Row;
    for (size_t P = Start; P < End;) {
      size_t Stop = Run.Output.find(' ', P);
      if (Stop == std::string::npos || Stop > End)
        Stop = End;
      std::string Field;
      for (size_t H = P + 1; H + 1 < Stop; H += 2)
        Field += char(std::stoi(Run.Output.substr(H, 2), nullptr, 16));
      Row.push_back(Field);
      P = Stop + 1;
    }
    Rows.push_back(Row);
    Start = End + 1;
  }
  return Rows;
}

// Runs a python3 script with the arguments given; true when it succeeded.
inline bool RunPython(const std::string& Script, const std::vector<std::string>& Arguments) {
  std::vector<std::string> Args{"python3", "-c", Script};
  Args.insert(Args.end(), Arguments.begin(), Arguments.end());
  return RunTool(Args).ExitCode == 0;
}

}  // namespace mvx::test
