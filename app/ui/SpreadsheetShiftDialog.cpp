/*
 * Asks how cells should make room and turns the checked radio button into a modify code. Execute
 * runs the whole course: it builds the form, sets the texts of the mode, places it, waits for the
 * user and reads the code only after Ok.
 */
#include "app/ui/SpreadsheetShiftDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

namespace mvx::app {

TFeatureModifyForm::TFeatureModifyForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName("FeatureModifyForm");
  auto* Layout = new QVBoxLayout(this);
  cxLB = new QLabel(this);
  cxLB->setObjectName("cxLB");
  Layout->addWidget(cxLB);
  // Radio buttons with the same parent exclude each other, so checking one clears the rest and
  // ModifyCode finds a single choice. Their captions come from SetMode.
  auto Radio = [&](const char* Name) {
    auto* Button = new QRadioButton(this);
    Button->setObjectName(Name);
    Layout->addWidget(Button);
    return Button;
  };
  rbShiftCol = Radio("rbShiftCol");
  rbShiftRw = Radio("rbShiftRw");
  rbRw = Radio("rbRw");
  rbCol = Radio("rbCol");
  rbShiftCol->setChecked(true);
  auto* Buttons = new QDialogButtonBox(this);
  auto* Ok = Buttons->addButton("Ok", QDialogButtonBox::AcceptRole);
  Ok->setObjectName("btnOk");
  Ok->setDefault(true);
  Buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Layout->addWidget(Buttons);
  SetMode(fmInsert);
}

// Changes texts only; the checked button stays as it was.
void TFeatureModifyForm::SetMode(TMode Mode) {
  const QString Title = Mode == fmInsert ? "Insert" : "Delete";
  setWindowTitle(Title);
  cxLB->setText(Title);
  rbShiftCol->setText(Mode == fmInsert ? "Shift cells right" : "Shift cells left");
  rbShiftRw->setText("Shift cells top");
  rbRw->setText("Entire row");
  rbCol->setText("Entire column");
}

// The codes do not follow the order of the buttons: the third, rbRw, gives 3 and the fourth,
// rbCol, gives 2. The first needs no test, as 0 is what remains.
int TFeatureModifyForm::ModifyCode() const {
  if (rbShiftRw->isChecked())
    return 1;
  if (rbRw->isChecked())
    return 3;
  if (rbCol->isChecked())
    return 2;
  return 0;
}

bool TFeatureModifyForm::Execute(QWidget* Parent, TMode Mode, const QPoint& TopLeft, int& Code) {
  TFeatureModifyForm Dialog(Parent);
  Dialog.SetMode(Mode);
  // A dialog is a window of its own even with a parent, so TopLeft is in screen coordinates. On
  // Cancel, Code keeps the caller's value.
  Dialog.move(TopLeft);
  if (Dialog.exec() != QDialog::Accepted)
    return false;
  Code = Dialog.ModifyCode();
  return true;
}

}  // namespace mvx::app
