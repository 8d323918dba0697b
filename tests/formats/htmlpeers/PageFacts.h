// What a reader of a page must find in it, gathered two ways to be compared: from a document
// the importer made, and from a converter's reading of the same page (its JSON document tree).
// The words in order; the headings with their levels; list items with their depth and, in a
// numbered list, their number; each table's rows with the row and column span of each cell;
// link targets in order.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class TCustomMVData;
class TMVStyle;

namespace mvx::test {

struct THeadingFact {
  int32_t Level = 0;
  std::string Words;  // the heading's words, joined by single spaces
  bool operator==(const THeadingFact&) const = default;
};

struct TListItemFact {
  int32_t Depth = 0;    // 1 for an item of a list that is not inside another
  int32_t Number = -1;  // -1 in a bulleted list
  bool operator==(const TListItemFact&) const = default;
};

struct TCellFact {
  int32_t RowSpan = 1, ColSpan = 1;
  bool operator==(const TCellFact&) const = default;
};
using TTableFact = std::vector<std::vector<TCellFact>>;  // rows of cells

struct TPageFacts {
  std::vector<std::string> Words;
  std::vector<THeadingFact> Headings;
  std::vector<TListItemFact> ListItems;
  std::vector<TTableFact> Tables;  // outer tables before the tables in their cells
  std::vector<std::string> Links;
};

// The words of Text (UTF-8): runs of letters and digits, in lower case; runs of digits only are
// left out (list numbers are no text in a
// document, and a converter's plain text writes them).
std::vector<std::string> WordsOf(std::string_view Text);

// The facts of an imported document. Headings are paragraphs of the document (not of cells) all
// in bold text of 20, 18, 16 or 14 points (levels 1 to 4).
TPageFacts FactsOfDocument(TCustomMVData& Document, const TMVStyle& Style);
// The facts of a converter's JSON document tree; words come from its plain text, given apart.
// A relative link target (no ":", not beginning with "/" or "#") is taken in the page's folder
// BasePath, as a document's link to it leads there.
TPageFacts FactsOfJSON(const std::string& Json, const std::string& PlainText,
                       const std::string& BasePath);

// The first place where two word lists part, with a few words on each side; "" when equal.
std::string WordDifference(const std::vector<std::string>& Ours,
                           const std::vector<std::string>& Theirs);

std::ostream& operator<<(std::ostream& Out, const THeadingFact& Fact);
std::ostream& operator<<(std::ostream& Out, const TListItemFact& Fact);
std::ostream& operator<<(std::ostream& Out, const TCellFact& Fact);

}  // namespace mvx::test
