// A small calculator dialog: digits, the decimal point, the four operations worked left to right,
// "=" and "C". Its value as text goes into the document when the user confirms.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace mvx::app {

class TCalculatorDialog : public QDialog {
  Q_OBJECT

public:
  explicit TCalculatorDialog(QWidget* Parent = nullptr);

  // The number shown ("0" at the start; "Error" after a division by zero, which also disables OK
  // until the next digit or "C").
  QString ValueText() const;

private:
  void Digit(QChar Character);
  void Operation(QChar Operator);
  void Equals();
  void Clear();
  // Works the pending operation on the shown number; false on a division by zero or overflow.
  bool Apply();
  void ShowError();

  QLineEdit* FDisplay = nullptr;
  QPushButton* FOk = nullptr;
  double FAccumulator = 0;
  QChar FPending;         // the operation waiting for its second number, or none
  bool FStartNew = true;  // the next digit starts a new number
  bool FError = false;
};

}  // namespace mvx::app
