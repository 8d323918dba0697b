// TMVControlData: the layer of document data between the formatted data and the data of a
// viewer or editor control. It gives items of the document the keyboard focus (Tab among
// embedded controls and hyperlinks, a focus frame, Enter to activate) and paints the document
// into the control's back buffer, showing a red error line when painting fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/layout/FormattedData.h"
#include "platform/Persistent.h"

class IMVControl;
class TCanvas;
class TMVPictureAnimator;
class TComponent;
class TCustomImageList;
class TPopupMenu;

// The data of a document shown in a control. Owns nothing beyond the formatted data; the
// focused document is borrowed (this one or a nested one, such as a table cell).
class TMVControlData : public TCustomMVFormattedData {
public:
  TMVControlData();
  std::string ClassName() const override { return "TMVControlData"; }

  // The focused item of Document (-1: none). The item that had the focus is told to drop it
  // first, when its index is still valid in its document.
  void SetFocusedItemNo(TCustomMVFormattedData* Document, int32_t ItemNo);
  using TCustomMVFormattedData::SetFocusedItemNo;
  // A formatted document forgets its focused item before the layout goes.
  void ResetFormatting() override;
  // Drops the focus as well; does nothing more while a deselect of this document runs.
  void Deselect(TCustomMVItemInfo* NewChosen, bool Notify) override;
  // The focus frame is erased around the mouse-up and drawn again after it.
  void MouseUp(int32_t Button, TMVShiftState Shift, int32_t X, int32_t Y) override;

  // Tab navigation among the focusable items of the document (controls embedded in items,
  // hyperlinks, items of nested documents). Control: the window control that has the focus
  // now, or null. When no further item takes the focus, OnFocusNextControl is asked to move
  // it to the next control of the form (the control's side of the tab order).
  void MoveFocus(bool Backward, IMVControl* Control);
  // The focused item runs what a click on it would run (Enter in the viewer).
  void ExecuteFocusedItem();
  // XOR frame around every draw item of the focused item, grown by 1 pixel on each side, in
  // client coordinates; drawing twice erases it.
  void DrawFocusRectangle(TCanvas& Canvas);

  // The paint of the document control: the background and the document inside the clip
  // rectangle of Canvas, which is the control's back buffer (the window system shows it when
  // the paint is over); the drawing cannot reach outside the clip rectangle, and the canvas's
  // pen, brush, font, clip and origin are as they were afterwards. An Exception raised by the
  // paint is caught; the part drawn so far stays, with "Error:" and the message in red at the
  // top-left corner. Nothing while painting is disabled (PaintingDisabled) or the root document
  // formats.
  virtual void PaintBuffered(TCanvas& Canvas);
  // Hooks of the buffered paint, around PaintTo; nothing here.
  virtual void PaintHookAfterBackground(TCanvas& /*Canvas*/, const TRect& /*R*/) {}
  virtual void PaintHookBeforeContents(TCanvas& /*Canvas*/, const TRect& /*R*/) {}
  virtual void PaintHookAfterContents(TCanvas& /*Canvas*/, const TRect& /*R*/) {}
  // The drag-and-drop caret, XOR-drawn by the editor; nothing here.
  virtual void EraseDragDropCaret(TCanvas& /*Canvas*/) {}
  virtual void DrawDragDropCaret(TCanvas& /*Canvas*/) {}
  // The canvas the control paints the focus frame on outside a paint; null without one.
  virtual TCanvas* GetControlCanvas() { return nullptr; }
  // Animated pictures: whether the control lets them run, and the listing of a new animator
  // (false: refused, the picture stays still). Neither here.
  virtual bool AnimationsEnabled() const { return false; }
  virtual bool AddAnimator(TMVPictureAnimator& /*Animator*/) { return false; }
  // The control's own window control (the focus target of the document); null without one.
  IMVControl* GetControl() const override { return FControl; }
  void SetControl(IMVControl* Value) { FControl = Value; }

  // The form's next control after the document's control in tab order (backwards with
  // Backward) takes the focus; false when there is none.
  std::function<bool(bool Backward)> OnFocusNextControl;

  int32_t FocusedItem = -1;                         // in FocusedItemData; -1: none
  TCustomMVFormattedData* FocusedItemData = nullptr;  // borrowed
  bool Navigation = true;
  bool PaintingDisabled = false;
  bool SkipNextFocusMove = false;  // one shot: the next MoveFocus only clears it

private:
  void EraseOrDrawFocusFrame();

  IMVControl* FControl = nullptr;  // borrowed
  bool FDeselecting = false;
};

// The smart-popup button the viewer shows at an item, as its settings see it.
class IMVSmartPopupButton {
public:
  virtual ~IMVSmartPopupButton() = default;
  virtual void Repaint() = 0;
  virtual void SetHint(const std::string& Hint) = 0;
};

enum TMVSmartPopupType { mvsptDropDown, mvsptShowDialog, mvsptSimple };
// The corner of the item where the button sits.
enum TMVSmartPopupPosition { mvsppTopLeft, mvsppTopRight, mvsppBottomRight, mvsppBottomLeft };

// The settings of the smart-popup button, with their defaults. Settings that change the
// button's look repaint the button shown now; the hint is copied to it. The image list and
// the menu are borrowed references to other components and are not published here; the
// control the settings belong to (Owner, when given) is told when either goes and clears it.
class TMVSmartPopupProperties : public TPersistent {
public:
  TMVSmartPopupProperties() = default;
  explicit TMVSmartPopupProperties(TComponent* Owner) : FOwner(Owner) {}
  std::string ClassName() const override { return "TMVSmartPopupProperties"; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();
  void Assign(const TPersistent* Source) override;

  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t Value);
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TColor HoverLineColor() const { return FHoverLineColor; }
  void SetHoverLineColor(TColor Value);
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor Value);
  TColor HoverColor() const { return FHoverColor; }
  void SetHoverColor(TColor Value);
  TPopupMenu* Menu() const { return FMenu; }
  void SetMenu(TPopupMenu* Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  uint16_t ShortCut() const { return FShortCut; }
  void SetShortCut(uint16_t Value) { FShortCut = Value; }
  TMVSmartPopupType ButtonType() const { return FButtonType; }
  void SetButtonType(TMVSmartPopupType Value) { FButtonType = Value; }
  TMVSmartPopupPosition Position() const { return FPosition; }
  void SetPosition(TMVSmartPopupPosition Value) { FPosition = Value; }

  // The button shown now (borrowed; null when none).
  IMVSmartPopupButton* Button = nullptr;

private:
  void RepaintButton();
  // Owner hears of Component's destruction (nothing without an owner or a component).
  void WatchComponent(TComponent* Component) const;

  int32_t FImageIndex = 0;
  TCustomImageList* FImageList = nullptr;  // borrowed
  TColor FColor = clWindow;
  TColor FHoverLineColor = clInfoText;
  TColor FLineColor = clHighlight;
  TColor FHoverColor = clInfoBk;
  TPopupMenu* FMenu = nullptr;  // borrowed
  std::string FHint;
  uint16_t FShortCut = 24616;  // Ctrl+Shift+Down
  TMVSmartPopupType FButtonType = mvsptDropDown;
  TMVSmartPopupPosition FPosition = mvsppBottomRight;
  TComponent* FOwner = nullptr;  // borrowed: the control holding these settings
};
