// Labels (unbreakable pieces of text in a text style of their own, StyleNo -200) and numbered
// sequence items (StyleNo -202: figure 1, figure 2, ...), with the document's sequence list
// that numbers items of the same sequence name together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/ItemInfo.h"
#include "engine/model/ItemPointerList.h"
#include "engine/model/MVStyle.h"

class TCanvas;
class TCustomMVData;
class TMVSeqList;
class TStream;

namespace mvx {
// A decimal integer line of a native record; EConvertError "'<line>' is not a valid integer
// value" otherwise.
int32_t MVFLineToInt(const std::string& Line);
}  // namespace mvx

enum TMVLabelAlignment { mvlaLeft, mvlaRight, mvlaCenter };

// The text of Number in numbering Type: decimal, letters (empty for 0 and below) or Roman
// numerals ("?" for 0 and below).
std::string SeqNumberText(int32_t Number, TMVSeqType Type);

class TMVLabelItemInfo : public TMVRectItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVLabelItemInfo(TCustomMVData* Document);
  TMVLabelItemInfo(TCustomMVData* Document, const std::string& Text, int32_t TextStyleNo);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  int32_t GetOwnTextStyleNo() const override { return TextStyleNo; }
  void SetOwnTextStyleNo(int32_t Value) override { TextStyleNo = Value; }
  // TextStyleNo, Text, ProtectTextStyleNo, MinWidth, Alignment and Cursor.
  void AssignProperties(const TCustomMVItemInfo& Source) override;
  bool GetBoolProperty(TMVItemQuery Query) const override;
  // A label's text is drawn straight onto the printer canvas.
  bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const override;
  // The own text style is used and renumbered too.
  void MarkUsedStyles(TMVDeleteUnusedStylesData& Data) override;
  void RenumberStyles(const TMVDeleteUnusedStylesData& Data) override;

  // The size on screen (the larger of the text width and MinWidth), measured once.
  int32_t GetMinWidth(const TMVDeviceResolution* Resolution) const override;
  int32_t GetItemWidth(const IMVStyleSheet*) const override;
  int32_t GetItemHeight(const IMVStyleSheet*) const override;
  void Draw(TCanvas& Canvas, int32_t X, int32_t Y, const TMVStyle* Style, uint32_t DrawState) override;
  // Printing: the screen size scaled to the device, the colour mode's colours and the text
  // shown (a note's number). Style none: the owner document's style sheet.
  void DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Right, TMVColorMode ColorMode,
                     const TMVDeviceResolution& Resolution, const TMVStyle* Style) override;
  // Takes Document as its owner and its style-resolution flag; labels make none of the base's
  // steps (no document update, no inserted notification).
  void Inserted(TCustomMVData* Document, int32_t ItemNo) override;
  // Measures the text in its style when the size is not valid; nothing without a style sheet.
  void UpdateMe() const;
  // Draw states: 1 selected, 2 current, 4 hovered, 64 focused, 128 the sheet's resolution.
  virtual void DrawLabel(const TRect& Rect, TCanvas& Canvas, const std::string& Text, TMVColorMode ColorMode,
                         const TMVStyle& Style, uint32_t DrawState) const;

  virtual void SetOwnerData(TCustomMVData* Document) { OwnerData = Document; }
  // The text shown; footnotes and note references answer their numbers.
  virtual std::string GetDisplayText() const { return Text; }
  virtual std::string GetTextForMeasure() const { return Text; }

  int32_t MinWidth() const { return FMinWidth; }
  void SetMinWidth(int32_t Value);

  // The plain-text, HTML and RTF forms.
  virtual std::string AsText() const { return Text; }
  std::string AsText(int32_t, const std::string&, bool, bool, const TMVStyle*) const override { return AsText(); }
  virtual void SaveHTML(TStream& Stream) const;
  virtual void SaveRTF(TStream& Stream) const;

  // Native format data lines (before the extra-property lines) and their reading. Number lines
  // that are not decimal integers raise EConvertError.
  virtual std::vector<std::string> GetMVFLines(const std::string& ItemName) const;
  // Line LineIndex of a record; false for a line that is not the label's (an extra property).
  virtual bool ReadMVFLine(const std::string& Line, int32_t LineIndex);

  std::string Text;
  int32_t TextStyleNo = 0;
  bool ProtectTextStyleNo = false;
  TMVLabelAlignment Alignment = mvlaLeft;
  TCursor Cursor = 0;
  TCustomMVData* OwnerData = nullptr;  // borrowed
  bool UseStyleResolution = false;  // the owner document asks for the sheet's resolution
  mutable bool SizeValid = false;
  mutable int32_t LabelWidth = 0;
  mutable int32_t LabelHeight = 0;
  mutable int32_t LabelDescent = 0;

private:
  int32_t FMinWidth = 0;
};

// A label whose text is its number among the items of its sequence.
class TMVSeqItemInfo : public TMVLabelItemInfo {
public:
  static const TMVItemClass ClassInfo;
  // The name given to a sequence created without one.
  static constexpr const char* DefaultSeqName = "ostrivane";

  explicit TMVSeqItemInfo(TCustomMVData* Document);
  TMVSeqItemInfo(TCustomMVData* Document, const std::string& SeqName, TMVSeqType NumberType, int32_t TextStyleNo,
                 int32_t StartFrom, bool Reset);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  void AssignProperties(const TCustomMVItemInfo& Source) override;
  // Leaving for an undo record takes the item out of its document's sequence list (the rest of
  // its sequence is renumbered); coming back enters it again.
  void MovingToUndoList(int32_t ItemNo, TCustomMVData* Document) override;
  void MovingFromUndoList(int32_t ItemNo, TCustomMVData* Document) override;

  // Notes take their numbering from the style sheet.
  virtual TMVSeqType GetNumberType() const { return FNumberType; }
  virtual void SetNumberType(TMVSeqType Value) { FNumberType = Value; }

  // The number text, through FormatString when there is one. The pattern comes from files: one
  // that does not fit shows the number text alone.
  std::string GetNumberText(int32_t Number) const;
  void UpdateText();
  int32_t GetIndexInList(const TMVSeqList* List);

  // {\field{\*\fldinst {SEQ name switches \\* MERGEFORMAT }}{\fldrslt {text}}}
  void SaveRTF(TStream& Stream) const override;
  std::vector<std::string> GetMVFLines(const std::string& ItemName) const override;
  bool ReadMVFLine(const std::string& Line, int32_t LineIndex) override;

  int32_t IndexInList = -1;
  int32_t Counter = 0;
  int32_t StartFrom = 0;
  bool Reset = false;
  std::string SeqName;
  std::string FormatString;

private:
  TMVSeqType FNumberType = mvseqDecimal;
};

// Binds -200 and -202 to the label and sequence classes (start-up).
void RegisterLabelItemTypes();

// The sequence items of one document in document order; borrowed.
class TMVSeqList : public TMVItemPointerList<TMVSeqItemInfo> {
public:
  // Numbers the items whose name equals (ignoring case) that of the item at Start, from Start.
  void Renumber(int32_t Start);
};
