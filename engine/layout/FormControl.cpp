/*
 * Adapts a platform form control to the interfaces a document uses for placing, drawing and
 * streaming. State is split between two objects: position and Tag live in a place that sits among
 * the view's children, while size, visibility, focus and content belong to the control itself.
 * Moving the place pushes its position on to the widget. InstallFormControls connects the adapter
 * to the native reader, which then gets its controls wrapped in it.
 */
#include "engine/layout/FormControl.h"

#include "engine/layout/ControlWindow.h"
#include "platform/controls/Control.h"
#include "platform/controls/FormControls.h"
#include "platform/controls/QtHost.h"
#include "platform/graphics/Font.h"

// The control's place as a child of the view: its bounds are the widget's position, and its
// Tag the unclamped top that the view's scrolling moves.
class TMVFormControl::TPlace : public TCustomControl {
public:
  explicit TPlace(TFormControl& Control) : FControl(Control) {}
  std::string ClassName() const override { return "TMVFormControlPlace"; }
  // Passes on only the position: bounds starting at left 10, top -40 put the widget at (10, -40),
  // while the given width and height stay with the place and never resize the control.
  void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override {
    TCustomControl::SetBounds(Left, Top, Width, Height);
    FControl.SetPlacement(TPoint{Left, Top});
  }

private:
  TFormControl& FControl;  // the owner's
};

// The place keeps a reference to the control, so FControl must stay declared before FPlace: it is
// then built first and destroyed last.
TMVFormControl::TMVFormControl(std::unique_ptr<TFormControl> Control)
    : FControl(std::move(Control)), FPlace(std::make_unique<TPlace>(*FControl)) {}

TMVFormControl::~TMVFormControl() = default;

int32_t TMVFormControl::Left() const {
  return FPlace->Left();
}
void TMVFormControl::SetLeft(int32_t Value) {
  FPlace->SetLeft(Value);
}
int32_t TMVFormControl::Top() const {
  return FPlace->Top();
}
void TMVFormControl::SetTop(int32_t Value) {
  FPlace->SetTop(Value);
}
// Size is read from the control, not from the place, whose own width and height may differ.
int32_t TMVFormControl::Width() const {
  return FControl->Width();
}
void TMVFormControl::SetWidth(int32_t Value) {
  FControl->SetWidth(Value);
}
int32_t TMVFormControl::Height() const {
  return FControl->Height();
}
void TMVFormControl::SetHeight(int32_t Value) {
  FControl->SetHeight(Value);
}
int32_t TMVFormControl::Tag() const {
  return FPlace->Tag();
}
void TMVFormControl::SetTag(int32_t Value) {
  FPlace->SetTag(Value);
}
bool TMVFormControl::Visible() const {
  return FControl->Visible();
}
void TMVFormControl::SetVisible(bool Value) {
  FControl->SetVisible(Value);
}

// Both halves are attached here: the place to the window's control, the widget to the host's
// viewport. A null or foreign parent detaches both; a window without a Qt host still takes the
// place but leaves the widget without a parent.
void TMVFormControl::SetParent(IMVControl* Value) {
  FParent = Value;
  const auto* Window = dynamic_cast<const TMVControlWindow*>(Value);
  FPlace->SetParent(Window != nullptr ? &Window->Control() : nullptr);
  auto* Host =
      Window != nullptr ? dynamic_cast<TQtControlHost*>(Window->Control().Host()) : nullptr;
  FControl->SetParentWidget(Host != nullptr ? &Host->Viewport() : nullptr);
}

bool TMVFormControl::CanTakeFocus() const {
  return FControl->CanFocus();
}
void TMVFormControl::SetFocus() {
  FControl->SetFocus();
}

TMVControlKind TMVFormControl::Kind() const {
  // Buttons, edits and memos are drawn in the plain look of their kind; the other kinds draw
  // themselves.
  if (dynamic_cast<const TButton*>(FControl.get()) != nullptr)
    return mvckButton;
  if (dynamic_cast<const TEdit*>(FControl.get()) != nullptr)
    return mvckEdit;
  if (dynamic_cast<const TMemo*>(FControl.get()) != nullptr)
    return mvckMemo;
  // Check boxes and combo boxes end up here too, although Text() does answer for them.
  return mvckOther;
}

// Tries each class that has a caption or text in turn; a control of any other class gives an empty
// string.
std::u16string TMVFormControl::Text() const {
  if (const auto* Button = dynamic_cast<const TButton*>(FControl.get()))
    return Button->Caption();
  if (const auto* Edit = dynamic_cast<const TEdit*>(FControl.get()))
    return Edit->Text();
  if (const auto* Memo = dynamic_cast<const TMemo*>(FControl.get()))
    return Memo->Text();
  if (const auto* Combo = dynamic_cast<const TComboBox*>(FControl.get()))
    return Combo->Text();
  if (const auto* Check = dynamic_cast<const TcxCheckBox*>(FControl.get()))
    return Check->Caption();
  return std::u16string();
}

// A control that follows its parent's font gets the common form control font instead, since its
// own font is then not the one to use.
void TMVFormControl::AssignFontTo(TFont& Font) const {
  if (FControl->ParentFont())
    TFormControlFont().AssignTo(Font);
  else
    FControl->Font()->AssignTo(Font);
}

TColor TMVFormControl::Color() const {
  return FControl->Color();
}

// Only edits and memos carry this setting; every other kind reports true.
bool TMVFormControl::Ctl3D() const {
  if (const auto* Edit = dynamic_cast<const TEdit*>(FControl.get()))
    return Edit->Ctl3D();
  if (const auto* Memo = dynamic_cast<const TMemo*>(FControl.get()))
    return Memo->Ctl3D();
  return true;
}

TMVControlAlignment TMVFormControl::Alignment() const {
  const auto* Memo = dynamic_cast<const TMemo*>(FControl.get());
  if (Memo == nullptr)
    return mvcaLeftJustify;
  // The memo's number 1 means right and 2 means center, so 0 and any unexpected value fall back to
  // left.
  return Memo->Alignment() == 1   ? mvcaRightJustify
         : Memo->Alignment() == 2 ? mvcaCenter
                                  : mvcaLeftJustify;
}

void TMVFormControl::PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const {
  FControl->PaintTo(Canvas, X, Y);
}

std::string TMVFormControl::StreamedClassName() const {
  return FControl->ClassName();
}

std::string TMVFormControl::StreamedBytes() const {
  return FControl->SaveToBytes();
}

namespace mvx {

void InstallFormControls() {
  RegisterFormControlClasses();
  // Printed and previewed pages draw controls through their images.
  InstallControlImageHook();
  // The first function builds a control from its class name and bytes, handing ownership to the
  // caller, or null when reading fails. The second only tests the class name and creates nothing.
  SetMVFControlFactory(
      [](const std::string& ClassName, const std::string& Bytes) -> std::unique_ptr<IMVControl> {
        std::unique_ptr<TFormControl> Control = ReadFormControl(ClassName, Bytes);
        if (!Control)
          return nullptr;
        return std::make_unique<TMVFormControl>(std::move(Control));
      },
      [](const std::string& ClassName) { return IsFormControlClass(ClassName); });
}

}  // namespace mvx
