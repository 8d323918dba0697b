// A small calculator dialog: digits, the four operations, "=" and "C"; its value as text goes
// into the document when the user confirms.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace mvx::app {

class TCalculatorDialog : public QDialog {
  Q_OBJECT

public:
  explicit TCalculatorDialog(QWidget* Parent = nullptr);

  QString ValueText() const;

private:
  QLineEdit* FDisplay = nullptr;
};

}  // namespace mvx::app
