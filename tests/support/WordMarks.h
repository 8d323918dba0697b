// The misspelling marks of a document item as a test reads them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/model/CustomMVData.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/WordPainter.h"

namespace mvx::test {

// The marks of item ItemNo as "start:length" pairs, separated by spaces ("" without marks).
inline std::string MarksOf(const TCustomMVData& Data, int32_t ItemNo) {
  std::string Result;
  const TCustomMVItemInfo& Item = *Data.GetItem(ItemNo);
  if (!Item.WordPainters)
    return Result;
  for (int32_t I = 0; I < Item.WordPainters->Count(); ++I) {
    const TMVWordPainter& Painter = *Item.WordPainters->Items(I);
    Result += (Result.empty() ? "" : " ") + std::to_string(Painter.WordStart) + ":" +
              std::to_string(Painter.WordLength);
  }
  return Result;
}

}  // namespace mvx::test
