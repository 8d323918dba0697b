// TMVScroller: the scrolling control under every document view. It owns the two scroll bars and
// the scroll position of a document area larger than the window, moves the window's pixels and
// the child controls placed in the document, and answers the scroll-bar commands, the wheel and
// the navigation keys.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>
#include <memory>
#include <string>

#include "engine/layout/FormattedData.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/StyleSeam.h"
#include "platform/controls/Control.h"

// One colour of a logical palette.
struct TMVPaletteEntry {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t Flags = 0;
  bool operator==(const TMVPaletteEntry&) const = default;
};

// The colours a view asks of a palette-based screen.
struct TMVLogPalette {
  uint16_t Version = 0x300;
  std::vector<TMVPaletteEntry> Entries;
};

// The vertical position is counted in units of VSmallStep pixels, the horizontal one in pixels.
// Positions and ranges are full 32-bit values. The scroll state lives while the window exists:
// creating the window resets it. Child controls that scroll with the document keep their
// unclamped top in their Tag.
class TMVScroller : public TCustomControl {
public:
  TMVScroller();
  ~TMVScroller() override;
  std::string ClassName() const override { return "TMVScroller"; }

  // --- Scrolling ---
  void ScrollToVPos(int32_t Pos) { SetVPos(Pos, true); }
  // Y in pixels; without Redraw the pixels are not moved (the document data positions the view).
  void ScrollTo(int32_t Y) { ScrollTo(Y, true); }
  void ScrollTo(int32_t Y, bool Redraw);
  virtual void SetVPos(int32_t Pos, bool Redraw);
  virtual void SetHPos(int32_t Pos);
  // The largest vertical position.
  int32_t GetVScrollMax() const;
  // Stores the document size (width in pixels, height in units) and sets the bars.
  void UpdateScrollBars(int32_t XSize, int32_t YSize, bool UpdateHorizontal,
                        bool AllowDisableNoScroll);
  // The document's size in pixels after formatting: the height is rounded up to whole units.
  void SetDocumentAreaSize(int32_t Width, int32_t Height, bool UpdateHorizontal);

  // --- Properties ---
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  int32_t VSmallStep() const { return FVSmallStep; }
  // Values below 1 are refused: the unit divides every pixel position.
  virtual void SetVSmallStep(int32_t Value);
  bool Tracking() const { return FTracking; }
  void SetTracking(bool Value) { FTracking = Value; }
  bool FullRedraw() const { return FFullRedraw; }
  void SetFullRedraw(bool Value) { FFullRedraw = Value; }
  bool VScrollVisible() const { return FVScrollVisible; }
  void SetVScrollVisible(bool Value);
  bool HScrollVisible() const { return FHScrollVisible; }
  void SetHScrollVisible(bool Value);
  TMVPaletteAction DoInPaletteMode() const { return FDoInPaletteMode; }
  void SetDoInPaletteMode(TMVPaletteAction Value);
  bool UseXPThemes() const { return FUseXPThemes; }
  void SetUseXPThemes(bool Value);
  TMVBiDiMode BiDiMode() const { return FBiDiMode; }
  virtual void SetBiDiMode(TMVBiDiMode Value);
  bool KeyboardScroll() const { return FKeyboardScroll; }
  void SetKeyboardScroll(bool Value) { FKeyboardScroll = Value; }
  bool KeepVScrollBar() const { return FKeepVScrollBar; }
  int32_t LineStep() const { return FLineStep; }
  int32_t WheelStep() const { return FWheelStep; }
  void SetWheelStep(int32_t Value) { FWheelStep = Value; }

  int32_t HPos() const { return FHPos; }
  int32_t VPos() const { return FVPos; }
  int32_t XSize() const { return FXSize; }
  int32_t YSize() const { return FYSize; }
  int32_t VScrollMax() const { return FVScrollMax; }
  int32_t VScrollPage() const { return FVScrollPage; }
  int32_t HScrollMax() const { return FHScrollMax; }
  int32_t HScrollPage() const { return FHScrollPage; }
  // The palette the view shows its colours through on a palette-based screen (none elsewhere):
  // a handle for the items' palette-mode copies, and its colours.
  uintptr_t Palette() const { return reinterpret_cast<uintptr_t>(FLogPalette.get()); }
  const TMVLogPalette* LogPalette() const { return FLogPalette.get(); }
  // Whether the visual style's border is in use (theme data open).
  bool ThemeDataOpen() const { return FThemeData; }

  std::function<void(TMVScroller& Sender)> OnVScrolled;
  std::function<void(TMVScroller& Sender)> OnHScrolled;

  // --- The inplace editor of a nested document (a table cell edited in the view) ---
  // The item (a table) owning the document edited in place, and that document; both borrowed.
  TCustomMVItemInfo* ChosenItem() const { return FChosenItem; }
  TCustomMVFormattedData* ChosenMVData() const { return FChosenMVData; }
  // A different document: the current inplace editor is freed and its document released first.
  // The editor's Tag then holds its unclamped top.
  void SetChosenData(TCustomMVFormattedData* MVData, TCustomMVItemInfo* Item);
  // Stores MVData only; none also clears the chosen item.
  void SetChosenDataDirect(TCustomMVFormattedData* MVData);
  // Releases MVData when it is the chosen document (or the one it stands for): deselected (not
  // while the view is destroyed) and the chosen item told that it lost its chosen cell.
  void UnassignChosenData(TCustomMVFormattedData* MVData);
  // The editor control the chosen document reports (its data hands it out as a TCustomControl),
  // or none.
  TCustomControl* GetInplaceEditor() const;
  // The document data the chosen document stands for, or none.
  TCustomMVFormattedData* GetChosenMVData() const;
  void DestroyInplaceEditor();
  // Whether Control has the focus, or (for scrollers) its inplace editor down the chain.
  static bool IsFocusedOrEditor(const TCustomControl* Control);

  // --- Child controls placed in the document ---
  // The child's Tag (its unclamped top) limited to -10000..10000.
  static int32_t GetControlTopFromTag(const TCustomControl& Control);
  static void UpdateControlTop(TCustomControl& Control);

  TControlFrame Frame() const override;
  void KeyDown(TKey& Key, TShiftState Shift) override;
  uint32_t GetDlgCode() override { return DLGC_WANTARROWS; }

  // Drag and drop reaching the view, for a descendant (the editor) to take; the scroller accepts
  // nothing. A drag is taken when the data holds a format OleCanAcceptFormat accepts; then
  // OleDragEnter / OleDragOver say whether a drop is possible at the point, and DoOleDragEnter /
  // DoOleDragOver choose the effect among Effects. OleDrop performs the drop (CanMove: the
  // source lets the data move) and answers the effect performed. ReleaseOleDropTarget runs when
  // the window goes.
  virtual bool OleDragEnter(int32_t X, int32_t Y) { return false; }
  virtual uint32_t DoOleDragEnter(const TDragData& /*Data*/, TShiftState /*Shift*/, TPoint /*Point*/,
                                  uint32_t /*Effects*/) {
    return DROPEFFECT_NONE;
  }
  virtual bool OleDragOver(int32_t X, int32_t Y) { return false; }
  virtual uint32_t DoOleDragOver(TShiftState /*Shift*/, TPoint /*Point*/, uint32_t /*Effects*/) {
    return DROPEFFECT_NONE;
  }
  virtual void OleDragLeave() {}
  virtual uint32_t OleDrop(const TDragData& /*Data*/, bool /*CanMove*/, TShiftState /*Shift*/, TPoint /*Point*/,
                           uint32_t /*Effects*/) {
    return DROPEFFECT_NONE;
  }
  virtual bool OleCanAcceptFormat(const std::string& /*Format*/) { return false; }
  virtual void ReleaseOleDropTarget() {}

  // The control's drop operations, through the hooks above.
  uint32_t DragEnter(const TDragData& Data, TShiftState Shift, TPoint Point, uint32_t Effects) override;
  uint32_t DragOver(TShiftState Shift, TPoint Point, uint32_t Effects) override;
  void DragLeave() override;
  uint32_t Drop(const TDragData& Data, TShiftState Shift, TPoint Point, uint32_t Effects) override;

  // Makes Control the focused control of its window (the active control of its form) when it
  // can take the focus.
  static void MakeActiveControl(TCustomControl& Control);

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void WMHScroll(uint16_t Code, int32_t Pos) override;
  void WMVScroll(uint16_t Code, int32_t Pos) override;
  void WMSetFocus() override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

  virtual void CreateThemeData();
  virtual void FreeThemeData();
  virtual void DoVScrolled();
  virtual void DoHScrolled();
  // Called before the window content moves.
  virtual void AfterScroll() {}
  virtual void InitScrollPositions();
  virtual void InitScrollBars();
  virtual int32_t GetDefaultSmallStep() const { return 10; }
  // Keeps a palette (GetDefaultLogPalette, made once) only on a palette-based screen with a
  // palette mode other than mvpaDoNothing; otherwise drops it.
  virtual void UpdatePaletteInfo();
  // The 6 x 6 x 6 colour cube of the levels 0, 51, ..., 255, red varying fastest.
  virtual std::unique_ptr<TMVLogPalette> GetDefaultLogPalette() const;
  // The visual style changed: its border is looked up again and the frame drawn anew.
  void ThemeChanged() override;
  void SetKeepVScrollBar(bool Value) { FKeepVScrollBar = Value; }
  // What a line command (SB_LINE*, the arrow keys) moves: Value units of VSmallStep pixels each
  // way (with a VSmallStep of 1, Value pixels). Values below 1 are refused.
  void SetLineStep(int32_t Value) {
    if (Value >= 1)
      FLineStep = Value;
  }

private:
  // Moves the children by DX, DY pixels; nothing when both are 0.
  void ScrollChildren(int32_t DX, int32_t DY);
  // The wheel's move in units: a page for page-wise wheels, else WheelStep per three lines.
  int32_t WheelUnits() const;

  TBorderStyle FBorderStyle = bsNone;
  bool FCtl3D = true;
  int32_t FVSmallStep = 1;
  bool FTracking = true;
  bool FFullRedraw = false;
  bool FVScrollVisible = true;
  bool FHScrollVisible = true;
  bool FUpdatingScrollBars = false;
  int32_t FVScrollMax = 0;
  int32_t FVScrollPage = 0;
  int32_t FHScrollMax = 0;
  int32_t FHScrollPage = 0;
  TMVPaletteAction FDoInPaletteMode = mvpaCreateCopies;
  bool FUseXPThemes = true;
  TMVBiDiMode FBiDiMode = mvbdUnspecified;
  bool FKeepVScrollBar = false;
  int32_t FHPos = 0;
  int32_t FVPos = 0;
  int32_t FXSize = 0;
  int32_t FYSize = 0;
  bool FKeyboardScroll = true;
  bool FThemeData = false;
  int32_t FLineStep = 1;
  int32_t FWheelStep = 2;
  TCustomMVItemInfo* FChosenItem = nullptr;
  TCustomMVFormattedData* FChosenMVData = nullptr;
  bool FDragAccepted = false;
  std::unique_ptr<TMVLogPalette> FLogPalette;  // the drag over the window has a format the view takes
};
