// Layout fixtures on the fixed-metrics test font (graphics/MVXFixedTest.ttf): at 9 points a
// line is 12 pixels high (ascent 10, descent 2) and every character 7 pixels wide. A style
// sheet set to that font, a measuring canvas, and a document of a given class on them.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/layout/FixedAreaFormattedData.h"
#include "engine/model/MVStyle.h"
#include "platform/graphics/QtCanvas.h"
#include "tests/support/FixedFont.h"

class TGraphic;

namespace mvx::test {

inline constexpr const char* FixedFontName = FixedFontFamily;
inline constexpr int32_t FixedCharWidth = 7;   // at 9 points
inline constexpr int32_t FixedLineHeight = 12;  // at 9 points

// Registers the font and makes every text style of Sheet that font at Size points.
void UseFixedFont(TMVStyle& Sheet, int32_t Size = 9);

// A new paragraph style (a copy of style 0) and its number.
int32_t AddParaStyle(TMVStyle& Sheet);
// A new text style (a copy of style 0) and its number.
int32_t AddTextStyle(TMVStyle& Sheet);

// UTF-16 text in text style StyleNo, which becomes a Unicode style; ParaNo as for any item.
void AddWideText(TMVStyle& Sheet, TCustomMVData& Doc, std::u16string_view Text, int32_t StyleNo,
                 int32_t ParaNo);
// A text item that starts a new line inside the paragraph of the last item (paragraph style 0
// in an empty document).
void AddLineBreakText(TCustomMVData& Doc, const std::string& Text, int32_t StyleNo = 0);
// Picture as an item without spacing on the baseline, in paragraph style ParaNo or (-1) on the
// line of the item before.
void AddPictureItem(TCustomMVData& Doc, std::unique_ptr<TGraphic> Picture, int32_t ParaNo);

// The style sheet (every text style the fixed font at 9 points), a 16x16 canvas to measure
// with, and Doc, a TData on both. The members are public for the suites to set up directly.
template <typename TData = TMVFixedAreaFormattedData>
class TFixedFontDocument {
public:
  TFixedFontDocument() { UseFixedFont(Sheet); }
  TFixedFontDocument(const TFixedFontDocument&) = delete;
  TFixedFontDocument& operator=(const TFixedFontDocument&) = delete;

  TParaInfo& Para(int32_t ParaNo) { return *Sheet.ParaStyles().Items(ParaNo); }
  // A new paragraph style (a copy of style 0) and its number.
  int32_t AddPara() { return AddParaStyle(Sheet); }

  TMVStyle Sheet;
  QImage Image{16, 16, QImage::Format_RGB32};
  TQtCanvas Canvas{Image};
  TData Doc{&Sheet, &Canvas};
};

}  // namespace mvx::test
