// TMVFixedAreaFormattedData: a formatted document that is its own root and answers the owning
// control's questions from settable values: client size, margins, text width limits, options,
// control flags, the format canvas and the style sheet. Layout tests format with it; printing
// lays out pages with it. Scrolling and the area size it is given are recorded.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/layout/FormattedData.h"

class TMVFixedAreaFormattedData : public TCustomMVFormattedData {
public:
  // Style and Canvas are borrowed and must outlive the document (either may be null until set).
  TMVFixedAreaFormattedData(TMVStyle* Style, TCanvas* Canvas);
  ~TMVFixedAreaFormattedData() override;
  std::string ClassName() const override { return "TMVFixedAreaFormattedData"; }

  // --- Settings ---
  IMVStyleSheet* GetMVStyle() const override;
  void SetStyle(TMVStyle* Value) { FStyle = Value; }
  TCanvas* GetFormatCanvas() override { return FCanvas; }
  void SetFormatCanvas(TCanvas* Value) { FCanvas = Value; }
  TMVOptions GetOptions() const override { return FOptions; }
  void SetOptions(TMVOptions Value) override { FOptions = Value; }
  uint16_t GetControlFlags() const override { return FControlFlags; }
  void SetControlFlags(uint16_t Value) override { FControlFlags = Value; }
  bool GetWordWrap() const override { return WordWrap; }
  int32_t GetMaxLength() const override { return MaxLength; }

  // --- The owning control's answers ---
  int32_t GetAreaWidth() override { return AreaWidth; }
  int32_t GetAreaHeight() override { return AreaHeight; }
  int32_t GetLeftMargin() override { return LeftMargin; }
  int32_t GetRightMargin() override { return RightMargin; }
  int32_t GetTopMargin() override { return TopMargin; }
  int32_t GetBottomMargin() override { return BottomMargin; }
  int32_t GetMinTextWidth() override { return MinTextWidth; }
  int32_t GetMaxTextWidth() override { return MaxTextWidth; }
  int32_t GetWidth() override { return ClientWidth; }
  int32_t GetHeight() override { return ClientHeight; }
  // Records the size (AreaWidth, AreaHeight, AreaSizeCalls), then calls OnSetDocumentAreaSize,
  // which may change the client size as a scroll bar would.
  void SetDocumentAreaSize(int32_t Width, int32_t Height, bool Redraw) override;
  void AdjustVSmallStep() override {}
  int32_t GetHScrollPos() override { return HScrollPos; }
  int32_t GetVScrollPos() override { return VScrollPos; }
  void ScrollTo(int32_t Y, bool Redraw) override;
  void HScrollTo(int32_t X) override { HScrollPos = X; }
  int32_t GetVSmallStep() override { return VSmallStep; }
  TMVBackground* GetBackground() override { return Background; }

  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  int32_t LeftMargin = 0;
  int32_t RightMargin = 0;
  int32_t TopMargin = 0;
  int32_t BottomMargin = 0;
  int32_t MinTextWidth = 0;
  int32_t MaxTextWidth = 0;  // 0: no limit
  bool WordWrap = true;
  int32_t MaxLength = 0;
  int32_t VSmallStep = 10;
  int32_t HScrollPos = 0;
  int32_t VScrollPos = 0;
  TMVBackground* Background = nullptr;  // borrowed

  int32_t AreaWidth = 0;
  int32_t AreaHeight = 0;
  int32_t AreaSizeCalls = 0;
  std::function<void(TMVFixedAreaFormattedData& Sender, int32_t Width, int32_t Height)> OnSetDocumentAreaSize;

private:
  TMVStyle* FStyle;
  TCanvas* FCanvas;
  TMVOptions FOptions;
  uint16_t FControlFlags = mvflBuildJumps | mvflTrim | mvflRoot;
};
