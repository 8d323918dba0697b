/*
 * Calculates as a small state machine over the shown text. The display holds the current operand,
 * FAccumulator the left one and FPending the operator between them; Operation and Equals call
 * Apply to fold the two into one. There is no precedence: 2 + 3 * 4 = shows 5 at the second
 * operator and 20 at the end.
 */
#include "app/ui/Calculator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace mvx::app {

namespace {

// The longest number the display takes as typed.
constexpr int MaxDigits = 15;

// Fifteen significant digits hide the rounding of binary fractions: 0.1 + 0.2 shows as 0.3.
QString FormatNumber(double Value) {
  if (Value == 0)
    return "0";  // no "-0"
  return QString::number(Value, 'g', MaxDigits);
}

}  // namespace

TCalculatorDialog::TCalculatorDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("CalculatorDialog");
  setWindowTitle("Calculator");
  FDisplay = new QLineEdit("0", this);
  FDisplay->setObjectName("Display");
  FDisplay->setReadOnly(true);
  FDisplay->setAlignment(Qt::AlignRight);
  FDisplay->setFocusPolicy(Qt::NoFocus);

  auto* Keys = new QGridLayout;
  auto AddKey = [&](const QString& Text, const char* Name, int Row, int Column, auto Action) {
    auto* Key = new QPushButton(Text, this);
    Key->setObjectName(Name);
    // With auto-default on, a key could take the Enter key away from OK.
    Key->setAutoDefault(false);
    Key->setFocusPolicy(Qt::NoFocus);
    Keys->addWidget(Key, Row, Column);
    connect(Key, &QPushButton::clicked, this, Action);
  };
  static const char* const DigitNames[] = {"btn0", "btn1", "btn2", "btn3", "btn4",
                                           "btn5", "btn6", "btn7", "btn8", "btn9"};
  // The digits fill rows 3 to 1 from the bottom up: 1 lands in row 3, column 0, and 7 in row 1,
  // column 0.
  for (int D = 1; D <= 9; ++D)
    AddKey(QString::number(D), DigitNames[D], 3 - (D - 1) / 3, (D - 1) % 3,
           [this, D] { Digit(QChar('0' + D)); });
  AddKey("0", DigitNames[0], 4, 0, [this] { Digit('0'); });
  AddKey(".", "btnPoint", 4, 1, [this] { Digit('.'); });
  AddKey("=", "btnEquals", 4, 2, [this] { Equals(); });
  AddKey("C", "btnClear", 0, 0, [this] { Clear(); });
  AddKey("/", "btnDivide", 0, 3, [this] { Operation('/'); });
  AddKey("*", "btnMultiply", 1, 3, [this] { Operation('*'); });
  AddKey("-", "btnSubtract", 2, 3, [this] { Operation('-'); });
  AddKey("+", "btnAdd", 3, 3, [this] { Operation('+'); });

  FOk = new QPushButton("OK", this);
  FOk->setObjectName("btnOk");
  FOk->setDefault(true);
  auto* Cancel = new QPushButton("Cancel", this);
  Cancel->setObjectName("btnCancel");
  connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(FOk);
  Buttons->addWidget(Cancel);

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FDisplay);
  Layout->addLayout(Keys);
  Layout->addLayout(Buttons);
}

QString TCalculatorDialog::ValueText() const { return FDisplay->text(); }

void TCalculatorDialog::Digit(QChar Character) {
  if (FError)
    Clear();
  // A new number starts from "0", so a point typed first gives "0.".
  QString Text = FStartNew ? QString("0") : FDisplay->text();
  FStartNew = false;
  if (Character == '.') {
    if (!Text.contains('.'))
      Text += '.';
  } else if (Text == "0") {
    // A lone zero is replaced, so that 0 and then 5 gives "5" and not "05".
    Text = Character;
  } else if (Text.count(QRegularExpression("[0-9]")) < MaxDigits) {
    // Only digits count towards the limit; the point takes no place.
    Text += Character;
  }
  FDisplay->setText(Text);
}

void TCalculatorDialog::Operation(QChar Operator) {
  if (FError)
    return;
  // A second operator in a row only replaces the first.
  if (!FStartNew || FPending.isNull()) {
    // With nothing pending the shown number becomes the left operand. That also holds right after
    // "=", so a calculation can go on from its result.
    if (FPending.isNull())
      FAccumulator = FDisplay->text().toDouble();
    else if (!Apply())
      return;
  }
  FPending = Operator;
  FStartNew = true;
}

void TCalculatorDialog::Equals() {
  if (FError || FPending.isNull()) {
    // The number stays as it is, but the next digit replaces it.
    FStartNew = true;
    return;
  }
  if (!Apply())
    return;
  FPending = QChar();
  FStartNew = true;
}

void TCalculatorDialog::Clear() {
  FDisplay->setText("0");
  FAccumulator = 0;
  FPending = QChar();
  FStartNew = true;
  FError = false;
  FOk->setEnabled(true);
}

// On success the caller sets FPending and FStartNew; on failure ShowError has already reset them,
// so the caller just returns.
bool TCalculatorDialog::Apply() {
  const double Operand = FDisplay->text().toDouble();
  double Result = FAccumulator;
  switch (FPending.unicode()) {
  case '+': Result += Operand; break;
  case '-': Result -= Operand; break;
  case '*': Result *= Operand; break;
  case '/':
    if (Operand == 0) {
      ShowError();
      return false;
    }
    Result /= Operand;
    break;
  }
  // Catches overflow, which would otherwise put "inf" into the display.
  if (!std::isfinite(Result)) {
    ShowError();
    return false;
  }
  FAccumulator = Result;
  FDisplay->setText(FormatNumber(Result));
  return true;
}

void TCalculatorDialog::ShowError() {
  FError = true;
  FPending = QChar();
  FStartNew = true;
  FDisplay->setText("Error");
  FOk->setEnabled(false);
}

}  // namespace mvx::app
