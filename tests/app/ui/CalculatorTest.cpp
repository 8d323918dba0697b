// The calculator dialog driven by clicks on its keys.
#include "app/ui/Calculator.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace mvx::app {
namespace {

// Clicks the key of each character of Keys ("0".."9", ".", "+", "-", "*", "/", "=", "C").
void Press(TCalculatorDialog& Dialog, const QString& Keys) {
  for (QChar Key : Keys) {
    const char* Name = nullptr;
    switch (Key.unicode()) {
    case '.': Name = "btnPoint"; break;
    case '+': Name = "btnAdd"; break;
    case '-': Name = "btnSubtract"; break;
    case '*': Name = "btnMultiply"; break;
    case '/': Name = "btnDivide"; break;
    case '=': Name = "btnEquals"; break;
    case 'C': Name = "btnClear"; break;
    }
    // Digits match no case, so Name stays null for them and the object name is built from the
    // character itself: '7' looks up "btn7".
    QString Object = Name ? QString(Name) : QString("btn") + Key;
    auto* Button = Dialog.findChild<QPushButton*>(Object);
    // A fatal assertion in a helper returns from Press alone. The calling test goes on with only
    // the keys pressed so far and is still reported as failed.
    ASSERT_NE(Button, nullptr) << Object.toStdString();
    QTest::mouseClick(Button, Qt::LeftButton);
  }
}

TEST(CalculatorDialog, KeySequencesShowTheirValue) {
  struct Case {
    const char* Keys;
    const char* Value;
  };
  // An operator first works out the one still waiting, so "2+3*" already shows 5 and "2+3*4=" ends
  // at 5 * 4 = 20. Nineteen typed digits stop at the first 15. A digit also leaves the error
  // state: after "5/0=" the 8 starts afresh, giving 8 + 1 = 9.
  const Case Cases[] = {
      {"", "0"},
      {"007", "7"},
      {"12+7=", "19"},
      {"12+", "12"},
      {"12+3", "3"},
      {"2+3*4=", "20"},  // left to right, as a pocket calculator
      {"2+3*", "5"},
      {"9/3*2=", "6"},
      {"7-10=", "-3"},
      {"1.5*4=", "6"},
      {"..5", "0.5"},
      {"1.2.3", "1.23"},
      {"0.1+0.2=", "0.3"},
      {"1/3=", "0.333333333333333"},
      {"6-*2=", "12"},  // the second operator replaces the first
      {"5=", "5"},
      {"3-3=", "0"},
      {"0-0*5=", "0"},
      {"4+5=C", "0"},
      {"4+5=7", "7"},  // a digit after "=" starts a new number
      {"1234567890123456789", "123456789012345"},
      {"5/0=", "Error"},
      {"5/0=8+1=", "9"},
  };
  for (const Case& C : Cases) {
    // A new dialog for each case keeps state from leaking into the next one; "12+", for example,
    // ends with an operator still waiting.
    TCalculatorDialog Dialog;
    Dialog.show();
    Press(Dialog, C.Keys);
    EXPECT_EQ(Dialog.ValueText().toStdString(), C.Value) << C.Keys;
  }
}

TEST(CalculatorDialog, ErrorDisablesOkUntilCleared) {
  TCalculatorDialog Dialog;
  Dialog.show();
  auto* Ok = Dialog.findChild<QPushButton*>("btnOk");
  ASSERT_NE(Ok, nullptr);
  Press(Dialog, "8/0=");
  EXPECT_FALSE(Ok->isEnabled());
  Press(Dialog, "+");  // operations do nothing on an error
  EXPECT_EQ(Dialog.ValueText(), "Error");
  Press(Dialog, "C");
  EXPECT_TRUE(Ok->isEnabled());
  EXPECT_EQ(Dialog.ValueText(), "0");
}

TEST(CalculatorDialog, OkConfirmsAndCancelRejects) {
  for (const char* Button : {"btnOk", "btnCancel"}) {
    TCalculatorDialog Dialog;
    Dialog.show();
    Press(Dialog, "42");
    QTest::mouseClick(Dialog.findChild<QPushButton*>(Button), Qt::LeftButton);
    // Both buttons hide the dialog, so result() is what tells them apart. The typed value stays
    // readable after either one.
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QString(Button) == "btnOk" ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(Dialog.ValueText(), "42");
  }
}

}  // namespace
}  // namespace mvx::app
