// Shared by the editable-data suites: an editable document on a style sheet whose text
// styles are the fixed-metrics test font at 9 points (12 pixels high, 7 pixels a character),
// with a measuring canvas, and ways to fill it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/edit/FixedAreaEditData.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::edittest {

inline constexpr int32_t CharWidth = mvx::test::FixedCharWidth;
inline constexpr int32_t LineHeight = mvx::test::FixedLineHeight;

class TEditDocument : public mvx::test::TFixedFontDocument<TMVFixedAreaEditData> {
public:
  TEditDocument();
  // Lays the document out for a client ClientWidth wide.
  void FormatFor(int32_t ClientWidth = 400);
  // Items in paragraph style ParaNo, or (ParaNo -1) on the line of the item before.
  void Add(const std::string& Text, int32_t ParaNo = 0, int32_t StyleNo = 0);
  // UTF-16 text in a Unicode text style.
  void AddWide(std::u16string_view Text, int32_t ParaNo = 0, int32_t StyleNo = 0);
  // A picture Width x Height.
  void AddPicture(int32_t Width, int32_t Height, int32_t ParaNo = 0);
  void AddTab(int32_t ParaNo = -1);
  // A text item that starts a new line inside the paragraph of the item before.
  void AddLineBreak(const std::string& Text);
  // A new text style (a copy of style 0) and its number.
  int32_t AddTextStyle();
};

}  // namespace mvx::edittest
