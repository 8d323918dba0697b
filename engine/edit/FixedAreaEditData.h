// TMVFixedAreaEditData: an editable document that is its own root and answers the owning
// control's questions from settable values (client size, margins, options, canvas, style
// sheet, focus, read-only), as the fixed-area formatted data does for viewing. It records
// what it is asked to do with the system caret and the view, so editing can be tested
// without a control.
#pragma once

#include <cstdint>
#include <string>

#include "engine/edit/EditMVData.h"

class TMVFixedAreaEditData : public TMVEditMVData {
public:
  // Style and Canvas are borrowed and must outlive the document (either may be null until set).
  TMVFixedAreaEditData(TMVStyle* Style, TCanvas* Canvas);
  ~TMVFixedAreaEditData() override;
  std::string ClassName() const override { return "TMVFixedAreaEditData"; }

  // --- Settings ---
  IMVStyleSheet* GetMVStyle() const override;
  void SetStyle(TMVStyle* Value) { FStyle = Value; }
  TCanvas* GetFormatCanvas() override { return FCanvas; }
  TMVOptions GetOptions() const override { return FOptions; }
  void SetOptions(TMVOptions Value) override { FOptions = Value; }
  uint16_t GetControlFlags() const override { return FControlFlags; }
  void SetControlFlags(uint16_t Value) override { FControlFlags = Value; }

  // --- The owning control's answers ---
  int32_t GetAreaWidth() override { return AreaWidth; }
  int32_t GetAreaHeight() override { return AreaHeight; }
  int32_t GetLeftMargin() override { return LeftMargin; }
  int32_t GetRightMargin() override { return RightMargin; }
  int32_t GetTopMargin() override { return TopMargin; }
  int32_t GetBottomMargin() override { return BottomMargin; }
  int32_t GetMinTextWidth() override { return 0; }
  int32_t GetMaxTextWidth() override { return 0; }
  int32_t GetWidth() override { return ClientWidth; }
  int32_t GetHeight() override { return ClientHeight; }
  void SetDocumentAreaSize(int32_t Width, int32_t Height, bool) override {
    AreaWidth = Width;
    AreaHeight = Height;
  }
  void AdjustVSmallStep() override {}
  int32_t GetHScrollPos() override { return HScrollPos; }
  int32_t GetVScrollPos() override { return VScrollPos; }
  void ScrollTo(int32_t Y, bool) override { VScrollPos = Y; }
  void HScrollTo(int32_t X) override { HScrollPos = X; }
  int32_t GetVSmallStep() override { return 10; }
  TMVBackground* GetBackground() override { return nullptr; }
  bool IsControlFocused() override { return Focused; }
  bool IsReadOnly() const override { return ReadOnly; }
  bool HidesReadOnlyCaret() const override { return HideReadOnlyCaret; }
  bool NoCaretHighlightJumps() const override { return NoHighlightJumps; }

  // --- The system caret, recorded ---
  void CreateSystemCaret(int32_t Width, int32_t Height) override;
  void SetSystemCaretPos(int32_t X, int32_t Y) override;
  void ShowSystemCaret() override { SystemCaretShown = true; }
  void HideSystemCaret() override { SystemCaretShown = false; }
  void DestroySystemCaret() override { SystemCaretExists = false; }
  void FireCaretMove() override { ++CaretMoves; }

  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  int32_t LeftMargin = 0;
  int32_t RightMargin = 0;
  int32_t TopMargin = 0;
  int32_t BottomMargin = 0;
  int32_t HScrollPos = 0;
  int32_t VScrollPos = 0;
  int32_t AreaWidth = 0;
  int32_t AreaHeight = 0;
  bool Focused = true;
  bool ReadOnly = false;
  bool HideReadOnlyCaret = false;
  bool NoHighlightJumps = false;

  bool SystemCaretExists = false;
  bool SystemCaretShown = false;
  TRect SystemCaret{};  // client rectangle of the caret created last
  int32_t SystemCarets = 0;  // how many were created
  int32_t CaretMoves = 0;

private:
  TMVStyle* FStyle;
  TCanvas* FCanvas;
  TMVOptions FOptions;
  uint16_t FControlFlags = mvflBuildJumps | mvflTrim | mvflRoot | mvflEditor;
};
