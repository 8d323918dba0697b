// The reader of the style sheets that the engine's CSS HTML writer puts into its pages: the body
// rule, the text-style classes "mvtsN", the default paragraph rule "p,ul,ol" and the
// paragraph-style classes "mvpsN".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCustomMarrowView;
class TGraphic;

namespace mvx {

// A paragraph class of the style sheet: its "text-align" value as written and the paragraph
// style the rule created.
struct TMVParas {
  std::string Alignment;
  int32_t ParaNo = -1;
};

// What one import keeps of its style sheets; the importer derives from it. The maps are indexed
// by the number of the class (span.mvtsN and .mvpsN give element N); elements no rule set hold
// -1 (text) and ParaNo -1 (paragraphs), which the importer treats as not mapped. The importer
// empties the maps at the start of an import and puts element 0 in (text style 0; "left" and
// paragraph style 0); a rule numbered 0 replaces it.
class THtmlStyleSheetTarget {
public:
  virtual ~THtmlStyleSheetTarget() = default;

  std::vector<int32_t> TextStyleMap;
  std::vector<TMVParas> ParaStyleMap;
  // Set when a style sheet gave the page a background picture (a later "background" attribute of
  // "body" is then ignored).
  bool BackgroundSet = false;

  // The picture of a "background-image"; none when there is none. The caller owns it.
  virtual std::unique_ptr<TGraphic> LoadPicture(const std::string& Src) = 0;
};

// The largest class number the reader maps; rules with larger numbers are read as unnumbered.
inline constexpr int32_t MaxStyleSheetClass = 65535;

// Applies the rules of CSSText to Viewer's style sheet (text style 0 and paragraph style 0, new
// styles for the classes), margins and background, and records the classes in Target. Selectors,
// property names and keywords are compared in any case; font names and picture addresses keep the
// case they are written in, so pass the text as the page has it. A property a rule does not set
// keeps its value. Several calls add to the same maps: pass the whole text of a style element at
// once, since a rule whose braces are not in the text of its selector reads as empty. Never fails
// on malformed text: other rules, comments and at-rules ("@media") are passed over, values that do
// not read take defaults.
void ReadStyleSheet(THtmlStyleSheetTarget& Target, std::string_view CSSText,
                    TCustomMarrowView& Viewer);

}  // namespace mvx
