// Images of controls embedded in documents, for printing, previews and export, where their
// windows cannot be captured: the common control kinds are drawn by hand in their plain look,
// any other control paints itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Color.h"

class IMVControl;
class TBitmap;
class TCanvas;
class TFont;

enum TMVControlKind { mvckButton, mvckEdit, mvckMemo, mvckPanel, mvckOther };
enum TMVControlAlignment { mvcaLeftJustify, mvcaRightJustify, mvcaCenter };

// What drawing a control's image needs to know of it. The platform's window controls answer
// it beside IMVControl; a control that does not has no image.
class IMVDrawableControl {
public:
  virtual ~IMVDrawableControl() = default;
  virtual TMVControlKind Kind() const = 0;
  virtual int32_t Left() const = 0;  // inside its parent
  virtual int32_t Top() const = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // A button's caption, an edit's or memo's text.
  virtual std::u16string Text() const = 0;
  virtual void AssignFontTo(TFont& Font) const = 0;
  virtual TColor Color() const = 0;
  // Edits and memos: a single border, drawn sunken with Ctl3D.
  virtual bool SingleBorder() const { return true; }
  virtual bool Ctl3D() const { return true; }
  virtual TMVControlAlignment Alignment() const { return mvcaLeftJustify; }
  // Panels: the child controls, drawn over the panel by these same rules (borrowed).
  virtual std::vector<const IMVDrawableControl*> Children() const { return {}; }
  // Makes the window of the control and of all its windowed descendants, so that it can paint.
  virtual void CreateHandles() const {}
  // The control paints itself (panels without their children) with its top-left at (X, Y).
  virtual void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const = 0;
};

namespace mvx {

// Draws Control with its top-left corner at (X, Y), by its kind.
void DrawControl(TCanvas& Canvas, const IMVDrawableControl& Control, int32_t X, int32_t Y);
// A new bitmap of the control's size with the control drawn at (0, 0); the caller owns it.
// Null for a control that cannot be drawn (not an IMVDrawableControl, or of no size).
std::unique_ptr<TBitmap> MakeControlImage(const IMVControl& Control);
std::unique_ptr<TBitmap> MakeControlImage(const IMVDrawableControl& Control);
// Installs MakeControlImage as the model's control-image hook, so that mvx::GetControlImage
// (which control items print through) answers with it.
void InstallControlImageHook();

}  // namespace mvx
