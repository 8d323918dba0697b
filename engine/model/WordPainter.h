// Word painters: marks over a run of characters of an item that painting draws on top of the
// text (misspelling underlines). Items keep them; live spelling adds and drops them.
#pragma once

#include <cstdint>

class TMVWordPainter {
public:
  TMVWordPainter(int32_t WordStart, int32_t WordLength) : WordStart(WordStart), WordLength(WordLength) {}
  virtual ~TMVWordPainter() = default;
  virtual bool IsMisspellPainter() const { return false; }

  int32_t WordStart = 1;   // 1-based character offset in the item's text
  int32_t WordLength = 0;  // characters
};

// The wavy underline under a word that the spelling checker rejected.
class TMVWordMisspellPainter : public TMVWordPainter {
public:
  using TMVWordPainter::TMVWordPainter;
  bool IsMisspellPainter() const override { return true; }
};
