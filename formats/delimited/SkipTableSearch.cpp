/*
 * Finds and counts a byte pattern in a byte text by comparing each window from its right end and
 * shifting by a table built from the pattern. The searches take that table as given, so pattern,
 * length and case rule must be the same when building and when searching. Case-blind work maps
 * both sides through one folding table, cached for the whole process and refilled when the system
 * code page differs; exact work passes a null folding table through the same two routines.
 */
#include "formats/delimited/SkipTableSearch.h"

#include <limits>
#include <mutex>
#include <string>

#include "platform/CodePage.h"
#include "platform/Unicode.h"

namespace mvx {
namespace {

struct TFoldingCache {
  std::mutex Lock;
  uint32_t CodePage = 0;  // 0: not built yet
  std::array<uint8_t, 256> Table{};
};

TFoldingCache& FoldingCache() {
  static TFoldingCache Cache;
  return Cache;
}

void BuildTable(const char* Pattern, int32_t Length, TSkipTable& Table,
                const std::array<uint8_t, 256>* Fold) {
  if (Length < 1)
    throw EBMError("Buffer length is 0");
  Table.fill(Length);
  for (int32_t Position = 1; Position < Length; ++Position) {
    uint8_t Byte = uint8_t(Pattern[Position - 1]);
    if (Fold)
      Byte = (*Fold)[Byte];
    // Position stops before the last byte, so a shift is at least 1 and the search keeps
    // advancing. For "aab" the byte a gets 2 and then 1, while b keeps the full 3.
    Table[Byte] = Length - Position;
  }
}

// Horspool's search: the window's last byte picks the shift.
std::optional<int64_t> Search(const char* Pattern, const char* Text, int32_t Length,
                              const TSkipTable& Table, int64_t TextLength,
                              const std::array<uint8_t, 256>* Fold) {
  if (Length < 1 || TextLength < Length)
    return std::nullopt;
  const auto Same = [Fold](char A, char B) {
    return Fold ? (*Fold)[uint8_t(A)] == (*Fold)[uint8_t(B)] : A == B;
  };
  int64_t Start = 0;
  while (Start <= TextLength - Length) {
    int32_t I = Length - 1;
    while (I >= 0 && Same(Text[Start + I], Pattern[I]))
      --I;
    if (I < 0)
      return Start;
    uint8_t Last = uint8_t(Text[Start + Length - 1]);
    // The table was filled under folded bytes, so the lookup has to fold too; a raw lower-case
    // byte would find the full Length and could jump over a match.
    if (Fold)
      Last = (*Fold)[Last];
    Start += Table[Last];
  }
  return std::nullopt;
}

}  // namespace

const std::array<uint8_t, 256>& CaseFoldingTable() {
  TFoldingCache& Cache = FoldingCache();
  const uint32_t Page = SystemCodePage();
  // Comparing and refilling happen under one lock, so two first callers cannot fill the table at
  // the same time.
  std::lock_guard<std::mutex> Guard(Cache.Lock);
  if (Cache.CodePage != Page) {
    for (int Byte = 0; Byte < 256; ++Byte) {
      const std::string Upper = AnsiUpperCase(std::string(1, char(Byte)), Page);
      // A byte whose other case takes another byte count keeps itself.
      Cache.Table[size_t(Byte)] = Upper.size() == 1 ? uint8_t(Upper[0]) : uint8_t(Byte);
    }
    Cache.CodePage = Page;
  }
  return Cache.Table;
}

void BuildSkipTable(const char* Pattern, int32_t Length, TSkipTable& Table) {
  BuildTable(Pattern, Length, Table, nullptr);
}

void BuildSkipTableNoCase(const char* Pattern, int32_t Length, TSkipTable& Table) {
  BuildTable(Pattern, Length, Table, &CaseFoldingTable());
}

std::optional<int64_t> FindPattern(const char* Pattern, const char* Text, int32_t Length,
                                   const TSkipTable& Table, int64_t TextLength) {
  return Search(Pattern, Text, Length, Table, TextLength, nullptr);
}

std::optional<int64_t> FindPatternNoCase(const char* Pattern, const char* Text, int32_t Length,
                                         const TSkipTable& Table, int64_t TextLength) {
  return Search(Pattern, Text, Length, Table, TextLength, &CaseFoldingTable());
}

int64_t CountPatternOccurrences(std::string_view Pattern, std::string_view Text,
                                bool CaseSensitive) {
  if (Pattern.empty() || Pattern.size() > Text.size() ||
      Pattern.size() > size_t(std::numeric_limits<int32_t>::max()))
    return 0;
  const int32_t Length = int32_t(Pattern.size());
  TSkipTable Table;
  if (CaseSensitive)
    BuildSkipTable(Pattern.data(), Length, Table);
  else
    BuildSkipTableNoCase(Pattern.data(), Length, Table);
  const std::array<uint8_t, 256>* Fold = CaseSensitive ? nullptr : &CaseFoldingTable();
  int64_t Count = 0;
  int64_t Offset = 0;
  const int64_t Size = int64_t(Text.size());
  // Each match is counted and the search goes on right after it.
  while (const auto Found =
             Search(Pattern.data(), Text.data() + Offset, Length, Table, Size - Offset, Fold)) {
    ++Count;
    // Stepping over the whole match keeps occurrences apart: "aa" in "aaaaa" is found at 0 and 2,
    // then the single byte left is shorter than the pattern and ends the loop.
    Offset += *Found + Length;
  }
  return Count;
}

}  // namespace mvx
