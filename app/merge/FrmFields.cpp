/*
 * Builds a small modal dialog in code and turns its three buttons into an accepted or a rejected
 * result. Accepting calls OnAccept synchronously, so a click on another button gets through during
 * that call only if the callback lets Qt process events. Aborted is the state they share: the
 * callback can read it through the window it is given, and Button1Click tests it afterwards.
 */
#include "app/merge/FrmFields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mvx::app {

TFrmFields::TFrmFields(QWidget* Parent) : QDialog(Parent) {
  FormCreate();
}

void TFrmFields::FormCreate() {
  setObjectName("FrmFields");
  setWindowTitle("Auto Field Insert");
  // No caption buttons: the window closes through its own buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  const auto Named = [](auto* Widget, const char* Name) {
    Widget->setObjectName(Name);
    return Widget;
  };
  Label1 = Named(new QLabel("Search for Text Item:", this), "Label1");
  Edit1 = Named(new QLineEdit(this), "Edit1");
  Label2 = Named(new QLabel("Replace with field type:", this), "Label2");
  ComboBox1 = Named(new QComboBox(this), "ComboBox1");
  // The order must match TFieldKindChoice, as the row number is the value: "Text Box (memo)" in
  // row 3 is fcTextBox.
  ComboBox1->addItems({"Checkbox", "ComboBox", "Text Field (single line)", "Text Box (memo)"});
  ComboBox1->setCurrentIndex(fcCheckbox);
  SpeedButton1 = Named(new QPushButton("Accept", this), "SpeedButton1");
  SpeedButton1->setToolTip("Make changes");
  bsSkinSpeedButton1 = Named(new QPushButton("Abort", this), "bsSkinSpeedButton1");
  bsSkinSpeedButton1->setToolTip("Close this form without changes");
  SpeedButton2 = Named(new QPushButton("Cancel", this), "SpeedButton2");
  SpeedButton2->setToolTip("Close this form without changes");

  auto* Grid = new QGridLayout(this);
  Grid->addWidget(Label1, 0, 0);
  Grid->addWidget(Edit1, 1, 0);
  Grid->addWidget(Label2, 2, 0);
  Grid->addWidget(ComboBox1, 3, 0);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(SpeedButton1);
  Buttons->addWidget(bsSkinSpeedButton1);
  Buttons->addWidget(SpeedButton2);
  Grid->addLayout(Buttons, 4, 0);

  connect(SpeedButton1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(bsSkinSpeedButton1, &QPushButton::clicked, this, [this] { bsSkinSpeedButton1Click(); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TFrmFields::Button1Click() {
  // The inputs are locked first, so the user cannot change them while OnAccept runs.
  Edit1->setEnabled(false);
  ComboBox1->setEnabled(false);
  if (OnAccept)
    OnAccept(*this);
  // "Abort" pressed meanwhile has closed the window already, rejected.
  if (!Aborted)
    accept();
}

void TFrmFields::Button2Click() {
  // Button1Click may still be inside OnAccept here; without the flag its accept() would then turn
  // the rejected result into an accepted one.
  Aborted = true;
  reject();
}

void TFrmFields::bsSkinSpeedButton1Click() {
  Aborted = true;
  reject();
}

}  // namespace mvx::app
