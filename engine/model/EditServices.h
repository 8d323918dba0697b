// What the document model expects of the editing layer: the animation service's animator
// (a picture item owns its animator but the editing layer makes and drives it) and the
// control window that embedded controls are placed in. The editing layer implements these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class TCanvas;
class TCustomMVItemInfo;
class TGraphic;

// A running animation of one picture item.
class TMVAnimator {
public:
  virtual ~TMVAnimator() = default;
  // The animation now belongs to Item (an editing operation replaced the item by a copy).
  virtual void ChangeItem(TCustomMVItemInfo* Item) = 0;
  // Draws the current frame with its top-left corner at (X, Y).
  virtual void Draw(TCanvas& /*Canvas*/, int32_t /*X*/, int32_t /*Y*/) {}
};

// A window control placed in a line of text (an edit box, a button, ...), as a control item
// holds it. The item owns the control; the control's parent is the viewer's window while the
// item is in a shown document and none while it is detached or in an undo record.
class IMVControl {
public:
  virtual ~IMVControl() = default;
  virtual int32_t Left() const = 0;
  virtual void SetLeft(int32_t Value) = 0;
  virtual int32_t Top() const = 0;
  virtual void SetTop(int32_t Value) = 0;
  virtual int32_t Width() const = 0;
  virtual void SetWidth(int32_t Value) = 0;
  virtual int32_t Height() const = 0;
  // The unclamped document y the viewer places the control by.
  virtual int32_t Tag() const = 0;
  virtual void SetTag(int32_t Value) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual IMVControl* Parent() const = 0;
  virtual void SetParent(IMVControl* Value) = 0;
  // A window control with TabStop that can take the focus now.
  virtual bool CanTakeFocus() const = 0;
  virtual void SetFocus() = 0;
};

namespace mvx {
// The picture of a control as it would be printed (the control images of the layout layer).
// The layout layer installs it; without it, or when it answers none, controls print nothing.
using TMVControlImageHook = std::function<std::unique_ptr<TGraphic>(IMVControl& Control)>;
void SetControlImageHook(TMVControlImageHook Hook);
std::unique_ptr<TGraphic> GetControlImage(IMVControl& Control);
}  // namespace mvx
