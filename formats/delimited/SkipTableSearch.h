// Counting and finding a byte pattern in a byte text by Boyer-Moore-Horspool skip tables, with
// or without regard to case; the delimiter guess of the delimited import counts with it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Exception.h"

// Raised by the skip-table builders for a pattern shorter than one byte ("Buffer length is 0").
MVX_DECLARE_EXCEPTION(EBMError, Exception);

namespace mvx {

// One shift per byte value.
using TSkipTable = std::array<int32_t, 256>;

// Every byte value 0..255 upper-cased by the single-byte conversion of the system code page.
// Built on first use and again whenever the system code page has changed since; the reference
// stays valid until the next call from any thread.
const std::array<uint8_t, 256>& CaseFoldingTable();

// Every entry is Length, except that each pattern byte at positions 1 .. Length - 1 (counted
// from 1, left to right) gets Length minus its position, so later positions win. The no-case
// table enters each byte case-folded. EBMError "Buffer length is 0" when Length < 1.
void BuildSkipTable(const char* Pattern, int32_t Length, TSkipTable& Table);
void BuildSkipTableNoCase(const char* Pattern, int32_t Length, TSkipTable& Table);

// The offset of the first occurrence of the Length bytes of Pattern in the TextLength bytes of
// Text, searched with Table (built for the same pattern and case rule); none when absent.
std::optional<int64_t> FindPattern(const char* Pattern, const char* Text, int32_t Length,
                                   const TSkipTable& Table, int64_t TextLength);
std::optional<int64_t> FindPatternNoCase(const char* Pattern, const char* Text, int32_t Length,
                                         const TSkipTable& Table, int64_t TextLength);

// The number of non-overlapping occurrences of Pattern in Text; 0 when Pattern is empty or
// longer than Text.
int64_t CountPatternOccurrences(std::string_view Pattern, std::string_view Text,
                                bool CaseSensitive);

}  // namespace mvx
