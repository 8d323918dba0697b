// Reads the input as a delimited file the way the wizard and the main window do: the first
// byte picks the delimiter (guessed, ",", ";", tab, or the next one or two bytes) and whether
// the header row is skipped; the rest is the file. The first two records are guessed from, the
// preview counts the records and splits 25, and the table is built, or the file refused with
// EDelimitedError. The table never has more rows than the preview allows nor more cells than
// mvx::MaxTableSlots, every cell keeps an item, and the pattern counter agrees with a plain
// count. Only the first 16 KiB are read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/model/MVStyle.h"
#include "engine/model/StandaloneMVData.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableNativeFormat.h"
#include "formats/delimited/DelimitedTable.h"
#include "formats/delimited/SkipTableSearch.h"

namespace {

constexpr size_t MaxInput = 16384;

void Check(bool Condition) {
  if (!Condition)
    std::abort();
}

// Non-overlapping occurrences counted one position at a time.
int64_t PlainCount(std::string_view Pattern, std::string_view Text) {
  if (Pattern.empty())
    return 0;
  int64_t Count = 0;
  for (size_t At = Text.find(Pattern); At != std::string_view::npos;
       At = Text.find(Pattern, At + Pattern.size()))
    ++Count;
  return Count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
  if (Size == 0)
    return 0;
  const std::string_view Input(reinterpret_cast<const char*>(Bytes), std::min(Size, MaxInput));
  const uint8_t Choice = uint8_t(Input[0]);
  std::string_view File = Input.substr(1);
  std::string Delimiter;
  switch (Choice % 5) {
  case 1:
    Delimiter = ",";
    break;
  case 2:
    Delimiter = ";";
    break;
  case 3:
    Delimiter = "\t";
    break;
  case 4:
    Delimiter = std::string(File.substr(0, (Choice & 8) ? 2 : 1));
    File.remove_prefix(Delimiter.size());
    break;
  default:
    break;
  }
  const bool SkipHeaderRow = (Choice & 16) != 0;

  const std::string_view Pattern = File.substr(0, (Choice >> 5) % 4);
  Check(mvx::CountPatternOccurrences(Pattern, File, true) == PlainCount(Pattern, File));

  TMVStyle Style;
  TMVStandaloneData Document(&Style);
  TCSVStringInfo Splitter;
  mvx::TDelimitedPreview Preview;
  try {
    mvx::ReadDelimitedLines(File, Preview);
    if (Delimiter.empty())
      Delimiter = mvx::GuessDelimiter(Preview.FirstLine, Preview.SecondLine);
    Splitter.SetDelimiter(Delimiter);
    mvx::ReadDelimitedPreview(File, Splitter, Preview);
    Check(Preview.LineCount >= 1 && Preview.Rows.size() <= size_t(mvx::DelimitedPreviewRows));
    mvx::TDelimitedTableTarget Target;
    Target.Document = &Document;
    const auto Table = mvx::BuildDelimitedTable(File, Splitter, SkipHeaderRow, Preview.LineCount,
                                                Preview.ByteSize, Target);
    Check(Table->GetRowCount() >= 1 && Table->GetRowCount() <= Preview.LineCount + 1);
    Check(int64_t(Table->GetRowCount()) * Table->GetColCount() <= mvx::MaxTableSlots);
    for (int32_t Row = 0; Row < Table->GetRowCount(); ++Row)
      for (int32_t Col = 0; Col < Table->GetColCount(); ++Col)
        Check(Table->GetCell(Row, Col)->GetItemCount() >= 1);
  } catch (const EDelimitedError&) {
  }
  return 0;
}
