// The generated text the benchmarks lay out, save and load: words drawn from one list by a
// seeded generator, so that every run measures the same documents.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "engine/model/CustomMVData.h"

namespace mvx::bench {

inline constexpr const char* Words[] = {"the",    "document", "table", "page", "style",    "paragraph", "and",    "margin",
                                        "header", "picture",  "with",  "text", "bookmark", "note",      "column", "bold"};

// Count words of the list, each followed by a space.
inline std::string RandomWords(std::mt19937& Random, int Count) {
  std::string Text;
  for (int W = 0; W < Count; ++W)
    (Text += Words[Random() % 16]) += ' ';
  return Text;
}

// Paragraphs of 1 to MaxItems text items in text styles 0 to 5 and paragraph styles 0 and 1;
// an item is MinWords to MinWords + WordRange - 1 words. Text style 3 holds UTF-16 text, which
// ends in WideTail.
struct TMixedParagraphs {
  int MaxItems;
  int MinWords;
  int WordRange;
  std::u16string_view WideTail;
};

inline void AddMixedParagraphs(TCustomMVData& Data, int64_t Paragraphs, std::mt19937& Random,
                               const TMixedParagraphs& Shape) {
  for (int64_t P = 0; P < Paragraphs; ++P) {
    const int Items = 1 + int(Random() % unsigned(Shape.MaxItems));
    for (int I = 0; I < Items; ++I) {
      const int Length = Shape.MinWords + int(Random() % unsigned(Shape.WordRange));
      const std::string Text = RandomWords(Random, Length);
      const int32_t StyleNo = int32_t(Random() % 6);
      const int32_t ParaNo = I == 0 ? int32_t(Random() % 2) : -1;
      if (StyleNo == 3)
        Data.AddTextW(std::u16string(Text.begin(), Text.end()) + std::u16string(Shape.WideTail), StyleNo, ParaNo,
                      int32_t(0));
      else
        Data.AddTextNoTag(Text, StyleNo, ParaNo);
    }
  }
}

}  // namespace mvx::bench
