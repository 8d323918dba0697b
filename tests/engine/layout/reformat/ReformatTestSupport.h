// A formatted document of the fixed-metrics test font (7 pixels a character, lines 12 high)
// that records what a reformat tells its view, and its layout as comparable text.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/LayoutFixture.h"

namespace mvx::reformattest {

// The fixture's style sheet: text style 2 twice as high; paragraph styles 1 spaced (4 before,
// 6 after), 2 justified, 3 centred at 150 % line spacing; style 0 has 2 before.
struct TReformatSheet {
  TReformatSheet();
  TMVStyle Sheet;
  QImage Image{16, 16, QImage::Format_RGB32};
  TQtCanvas Canvas{Image};
};

class TReformatDocument : public TMVFixedAreaFormattedData {
public:
  explicit TReformatDocument(TReformatSheet& Sheet);

  void InvalidateRect(const TRect& R) override { Invalidated.push_back(R); }
  void NotifyItemsFormatted(int32_t First, int32_t Last, bool Partial) override;

  // A text item starting a paragraph of ParaNo, or continuing the line (ParaNo -1), inserted at
  // Index (appended when -1).
  void InsertText(int32_t Index, const std::string& Text, int32_t StyleNo = 0, int32_t ParaNo = 0);
  void InsertLineBreak(int32_t Index, const std::string& Text);
  // The draw items of items FirstItem..LastItem.
  void DrawRangeOfItems(int32_t FirstItem, int32_t LastItem, int32_t& FirstDrawNo,
                        int32_t& LastDrawNo) const;

  std::vector<TRect> Invalidated;
  std::vector<std::string> Notified;  // "First Last partial|full"
  uint32_t StateWhenNotified = 0;
};

// Every draw item as "ItemNo FirstChar CharCount Left Top Width Height JustifyExtra LineGap
// StartsLine", then each item's first draw item and the document height.
std::vector<std::string> LayoutLines(const TCustomMVFormattedData& Doc);

}  // namespace mvx::reformattest
