// The items drawn from styles: text runs, horizontal lines and tabs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/ItemInfo.h"
#include "engine/model/TextStyleRendering.h"
#include "platform/Color.h"
#include "platform/Types.h"

// A run of characters in one text style (StyleNo); the characters are the entry's bytes.
class TMVTextItemInfo : public TCustomMVItemInfo {
public:
  static const TMVItemClass ClassInfo;
  using TCustomMVItemInfo::TCustomMVItemInfo;
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  // A document holds a text item for every run and line, so they come from a pool of blocks of
  // their size (ItemPool.h) rather than from one heap block each.
  static void* operator new(size_t Size);
  static void operator delete(void* Block, size_t Size) noexcept;

  // Hyperlink, focusable and focus-frame answer the resolved text style's Jump; hover-changes
  // also needs the style to look different under the mouse (TMVStyle::IsStyleHoverSensitive).
  bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const override;
  void MarkUsedStyles(TMVDeleteUnusedStylesData& Data) override;
  void RenumberStyles(const TMVDeleteUnusedStylesData& Data) override;
  // Hyperlink text jumps (Document's DoJump with the view's FirstJumpNo added to its id).
  void ExecuteHyperlink(TCustomMVData* Document) override;
};

// Horizontal line (StyleNo -1), a full-line item.
class TMVBreakItemInfo : public TMVFullLineItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVBreakItemInfo(TCustomMVData* Document);
  TMVBreakItemInfo(TCustomMVData* Document, uint8_t LineWidth, uint8_t BreakStyle, TColor LineColor);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const override;
  void AssignProperties(const TCustomMVItemInfo& Source) override;
  // The line across Left..Right, 5 pixels in from both ends and 5 below Top, with the selection
  // frame when selected.
  void PaintLineWide(TCanvas& Canvas, int32_t Left, int32_t Right, int32_t Top, const TMVStyle* Style,
                     uint32_t DrawState) override;
  void DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Right, TMVColorMode ColorMode,
                     const TMVDeviceResolution& Resolution, const TMVStyle* Style) override;
  // LineColor, or text style 0's colour when it is clNone (clWindowText without styles).
  TColor GetActualColor(const IMVStyleSheet* Style) const;
  // A row of "-" for thin lines, "=" for thicker ones, as many as the line is thick.
  std::string AsText(int32_t LineWidth, const std::string& Path, bool TextOnly, bool Unicode,
                     const TMVStyle* Style) const override;

  uint8_t LineWidth = 1;
  uint8_t BreakStyle = 0;  // 0 solid, 1 rectangle, 2 3-D bar, 3 dotted, 4 dashed
  TColor LineColor = clNone;
};

// Tab (StyleNo -12): an inline item whose width line breaking sets from the tab stops.
class TMVTabItemInfo : public TMVRectItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVTabItemInfo(TCustomMVData* Document);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  int32_t GetOwnTextStyleNo() const override { return TextStyleNo; }
  void SetOwnTextStyleNo(int32_t Value) override { TextStyleNo = Value; }
  bool GetBoolProperty(TMVItemQuery Query) const override;
  bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const override;
  void AssignProperties(const TCustomMVItemInfo& Source) override;
  void MarkUsedStyles(TMVDeleteUnusedStylesData& Data) override;
  void RenumberStyles(const TMVDeleteUnusedStylesData& Data) override;
  // TextStyleNo becomes the resolved style; the document's conversion then converts it.
  void ApplyStyleConversion(TCustomMVData* Document, void* Params) override;
  // TextStyleNo resolved through the paragraph's default text style (0 when negative).
  int32_t GetActualTextStyleNo(const IMVStyleSheet* Style) const;
  // One tab character.
  std::string AsText(int32_t, const std::string&, bool, bool, const TMVStyle*) const override { return "\t"; }

  // Puts the tab's text style on Canvas (StyleResolution: the sheet's own pixels per inch) and
  // answers the draw item's height and descent from the font; the width is line breaking's, 0
  // here.
  void CalcSizeForDocWidth(TCanvas& Canvas, TMVStyle& Style, bool StyleResolution, int32_t& DrawWidth,
                           int32_t& DrawHeight, int32_t& Descent) const;
  // The tab on screen in Rect (its draw item at the drawing position). DrawState: the item draw
  // states (selected, hover, focused, special characters, right-to-left, style resolution).
  void DrawInRect(TCanvas& Canvas, const TRect& Rect, TMVStyle& Style, uint32_t DrawState) const;
  // The tab on a printer canvas in Rect (device pixels): no selection, hover or arrow.
  void DrawOnPrinterInRect(TCanvas& Canvas, const TRect& Rect, TMVStyle& Style, TMVColorMode ColorMode,
                           bool StyleResolution) const;

  int32_t TextStyleNo = 0;
  std::string Leader;  // set by line breaking; never saved

private:
  void PaintTab(TCanvas& Canvas, const TRect& Rect, TMVStyle& Style, TMVTextDrawStates TextStates, bool Printing,
                TMVColorMode ColorMode, bool SpecialChars, bool RightToLeft, bool StyleResolution) const;
};
