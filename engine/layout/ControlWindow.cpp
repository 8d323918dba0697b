/*
 * Forwards position, size, visibility and focus calls straight to the borrowed platform control,
 * keeping no copy of that control's state here.
 */
#include "engine/layout/ControlWindow.h"

#include "platform/controls/Control.h"

int32_t TMVControlWindow::Left() const { return FControl.Left(); }
void TMVControlWindow::SetLeft(int32_t Value) { FControl.SetLeft(Value); }
int32_t TMVControlWindow::Top() const { return FControl.Top(); }
void TMVControlWindow::SetTop(int32_t Value) { FControl.SetTop(Value); }
int32_t TMVControlWindow::Width() const { return FControl.Width(); }
void TMVControlWindow::SetWidth(int32_t Value) { FControl.SetWidth(Value); }
int32_t TMVControlWindow::Height() const { return FControl.Height(); }
void TMVControlWindow::SetHeight(int32_t Value) { FControl.SetHeight(Value); }
bool TMVControlWindow::Visible() const { return FControl.Visible(); }
void TMVControlWindow::SetVisible(bool Value) { FControl.SetVisible(Value); }
// Stricter than SetFocus: a control that can be focused but is no tab stop answers false here, yet
// still gets the focus when SetFocus is called directly.
bool TMVControlWindow::CanTakeFocus() const { return FControl.CanFocus() && FControl.TabStop(); }

void TMVControlWindow::SetFocus() {
  if (FControl.CanFocus())
    FControl.SetFocus();
}
