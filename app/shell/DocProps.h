// The document property lines: the page set-up and PDF subject a document carries with it.
#pragma once

#include <string>

class TStringList;

namespace mvx::app {

// Alignments: 0 left, 1 right, 2 centre. Print types: 0 all pages, 1 odd, 2 even.
struct TDocPropsState {
  std::string HeaderText, FooterText, Subject;
  int HeaderAlign = 2, FooterAlign = 1;
  bool HeaderFP = true, FooterFP = false;  // printed on the first page
  int LeftMarginMM = 19, TopMarginMM = 19, RightMarginMM = 19, BottomMarginMM = 25;
  std::string HeaderFont, FooterFont;
  int HPrintType = 0, FPrintType = 0;
  // Read, never written: page width in millimetres from documents made elsewhere; 0 when the
  // list does not give it.
  int PageWidthMM = 0;

  bool operator==(const TDocPropsState&) const = default;
};

// Replaces DocProperties by the 15 "Key=Value" lines of State. A line break in a text value is
// written as a space, so that no value can add a line of its own.
void SaveDocProps(const TDocPropsState& State, TStringList& DocProperties);

// The state the lines give. An empty list (a new document, or one stored without properties)
// gives the new-document state, whose header and footer fonts are DefaultFont, and sets
// WasEmpty. Otherwise every key is looked up by name, ignoring case, and a key that is
// missing (or, for numbers, not an integer) takes its default; the fonts are then empty unless
// given.
TDocPropsState LoadDocProps(const TStringList& DocProperties, const std::string& DefaultFont,
                            bool& WasEmpty);

}  // namespace mvx::app
