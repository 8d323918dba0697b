// TMVLineState: the state of one formatting run as line breaking walks the items. It lives
// in FormatDocument (or a partial reformat) and is handed by reference to every step; the
// start values are those a run from the top of a document begins with.
#pragma once

#include <cstdint>

#include "engine/model/Tabs.h"
#include "platform/graphics/Font.h"

class TCanvas;
class TMVFontInfoCache;

struct TMVLineState {
  int32_t PenX = 0;  // x of the next piece, relative to LineStart
  // Baseline of the current line; before the first line, where its top is computed from.
  int32_t BaselineY = 0;
  // Space owed below the line: its largest descent, plus paragraph spacing at a change.
  int32_t PendingDescent = 0;
  int32_t LineAscent = 0;   // largest height above the baseline on the current line
  bool AtLineStart = true;  // the next piece must start a line (paragraph start or new-line item)
  int32_t LineWidth = -1;   // width available to the current line
  int32_t LineStart = 0;    // x where the current line starts
  int32_t InsertAt = 0;     // index in DrawItems for the next draw item
  int32_t CurVShift = 0;    // vertical shift of the current text style
  int32_t WrapIndent = 0;   // indent of continuation lines (device units)
  int32_t RightIndent = 0;  // right indent (device units)
  int32_t CurStyleNo = -1;  // text style selected into the measuring canvas; -1 forces a selection
  int32_t ParaFirstItemNo = -1;  // first item of the current paragraph; -1 when not looked up
  int32_t CharsOnLine = 0;       // characters (text) and items (non-text) on the current line
  int32_t MaxLength = 0;         // above 0: the most characters of a wrapped line
  bool ReformatFlagA = false;    // handed unchanged to every item's size computation
  bool ReformatFlagB = false;
  bool NoLineYet = true;     // no line exists yet; the next FinishLine only clears this
  bool HasAbsAlign = false;  // the current line holds absolutely aligned items
  int32_t TabDrawNo = -1;    // the last right or centre tab of the line, waiting for FinishTab
  TMVTabAlign TabAlign = mvtaLeft;
  int32_t TabPos = 0;
  bool SpaceDropped = false;  // the space at the last line break has been dropped
  bool WordWrap = true;       // the document's word-wrap setting
  int32_t Extra = 0;  // space below the last finished line (FinishLine), added when the next starts

  // The measuring canvas and the document's font cache (borrowed), and the metrics of
  // CurStyleNo; the external leading is 0 unless the control flags ask for it.
  TMVFontInfoCache* FontCache = nullptr;
  TCanvas* Canvas = nullptr;
  TTextMetric TextMetric;
  int32_t HyphenWidth = 0;   // extent of "-" in CurStyleNo: shown at a soft hyphen
  int32_t HyphenHeight = 0;  // and the height of an empty text item
};
