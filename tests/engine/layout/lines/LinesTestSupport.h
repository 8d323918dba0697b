// Shared by the line-breaking suites: a style sheet whose text styles are the fixed-metrics
// test font at 9 points (12 pixels high: ascent 10, descent 2; 7 pixels a character), a
// measuring canvas, a document with a settable area on them, and ways to read its lines back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/LayoutFixture.h"

namespace mvx::linestest {

inline constexpr int32_t CharWidth = mvx::test::FixedCharWidth;

class TLinesDocument : public mvx::test::TFixedFontDocument<> {
public:
  TLinesDocument();
  // Lays the document out for a client ClientWidth wide (no margins unless set before).
  void FormatFor(int32_t ClientWidth);
  // Text items: a new paragraph in paragraph style ParaNo, or (ParaNo -1) on the same line.
  void Add(const std::string& Text, int32_t StyleNo = 0, int32_t ParaNo = 0);
  // UTF-16 text; its style becomes a Unicode style.
  void AddWide(std::u16string_view Text, int32_t StyleNo = 0, int32_t ParaNo = 0);
  // A text item that starts a new line inside the current paragraph.
  void AddLineBreak(const std::string& Text, int32_t StyleNo = 0);
};

// The shown text of every screen line, pieces joined with "|" (a non-text draw item is "#").
// UTF-16 text comes out as UTF-8.
std::vector<std::string> ScreenLines(const TCustomMVFormattedData& Doc);
// One draw item as "ItemNo FirstChar CharCount Left Top Width Height StartsLine".
std::string DrawItemFields(const TCustomMVFormattedData& Doc, int32_t DrawNo);

}  // namespace mvx::linestest
