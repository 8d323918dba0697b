#include "app/ui/Calculator.h"

#include <QLineEdit>

namespace mvx::app {

TCalculatorDialog::TCalculatorDialog(QWidget* Parent) : QDialog(Parent) {
  FDisplay = new QLineEdit(this);
}

QString TCalculatorDialog::ValueText() const { return FDisplay->text(); }

}  // namespace mvx::app
