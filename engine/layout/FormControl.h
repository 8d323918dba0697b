// TMVFormControl: a form control of the platform (a button, edit field, check box, combo box,
// memo or OLE container) as the control of a document's control item. It places the control's
// widget in the view that shows the document, answers its image for printing, and gives the
// native format its class and stream.
#pragma once

#include <memory>
#include <string>

#include "engine/layout/ControlImages.h"
#include "engine/model/ControlStreaming.h"
#include "engine/model/EditServices.h"

class TFormControl;

// Owns the form control. Left and Top are where the document places it (the widget's position
// in the view), not the place stored in its stream; Tag is the viewer's unclamped document y.
// In a view, the control has a place among the view's child controls, so that the view moves it
// with its other children when it scrolls.
class TMVFormControl : public IMVControl,
                       public IMVDrawableControl,
                       public mvx::IMVFStreamedControl {
public:
  explicit TMVFormControl(std::unique_ptr<TFormControl> Control);
  ~TMVFormControl() override;
  TFormControl& Control() const { return *FControl; }

  // IMVControl
  int32_t Left() const override;
  void SetLeft(int32_t Value) override;
  int32_t Top() const override;
  void SetTop(int32_t Value) override;
  int32_t Width() const override;
  void SetWidth(int32_t Value) override;
  int32_t Height() const override;
  void SetHeight(int32_t Value) override;
  int32_t Tag() const override;
  void SetTag(int32_t Value) override;
  bool Visible() const override;
  void SetVisible(bool Value) override;
  IMVControl* Parent() const override { return FParent; }
  // A view's window (TMVControlWindow) on a Qt host becomes the widget's parent; any other
  // parent leaves the widget unshown.
  void SetParent(IMVControl* Value) override;
  bool CanTakeFocus() const override;
  void SetFocus() override;

  // IMVDrawableControl
  TMVControlKind Kind() const override;
  std::u16string Text() const override;
  void AssignFontTo(TFont& Font) const override;
  TColor Color() const override;
  bool Ctl3D() const override;
  TMVControlAlignment Alignment() const override;
  void PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const override;

  // IMVFStreamedControl
  std::string StreamedClassName() const override;
  std::string StreamedBytes() const override;

private:
  class TPlace;

  std::unique_ptr<TFormControl> FControl;
  std::unique_ptr<TPlace> FPlace;  // among the view's children while it has a view
  IMVControl* FParent = nullptr;   // borrowed
};

namespace mvx {
// Registers the six form control classes (mvx::RegisterFormControlClasses), makes the native
// reader read controls of those classes as TMVFormControl, and installs the control images
// (InstallControlImageHook) that printing draws controls with.
void InstallFormControls();
}  // namespace mvx
