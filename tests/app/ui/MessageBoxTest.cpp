// The message box: the answer hook answers in place of the user without a modal loop; without it
// the box shows modally and returns the button pressed.
#include "app/ui/MessageBox.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace mvx::app {
namespace {

class MessageBoxTest : public ::testing::Test {
protected:
  void TearDown() override { SetMessageBoxAnswer(nullptr); }
};

TEST_F(MessageBoxTest, AnswerHookAnswersWithoutShowingABox) {
  QString SeenText, SeenTitle;
  SetMessageBoxAnswer([&](const QString& Text, const QString& Title) {
    SeenText = Text;
    SeenTitle = Title;
    // No box is open while the hook answers.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    return int(QMessageBox::No);
  });
  // A shown box would block here: nothing closes it.
  EXPECT_EQ(SkinMessageBox(nullptr, "Save changes to a.mvd?", "Confirm",
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
            QMessageBox::No);
  EXPECT_EQ(SeenText, "Save changes to a.mvd?");
  EXPECT_EQ(SeenTitle, "Confirm");
}

TEST_F(MessageBoxTest, WithoutTheHookTheBoxShowsAndReturnsThePressedButton) {
  struct Case {
    QMessageBox::StandardButton Press;  // NoButton: the box is closed by Escape
    QMessageBox::StandardButtons Buttons;
    int Expected;
  };
  const Case Cases[] = {
      {QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes},
      {QMessageBox::No, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No},
      {QMessageBox::NoButton, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::Cancel},
      {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok},
  };
  for (const Case& C : Cases) {
    QString Title;
    QTimer::singleShot(0, [&] {
      auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(Box, nullptr);
      Title = Box->windowTitle();
      if (C.Press == QMessageBox::NoButton)
        Box->reject();
      else
        Box->button(C.Press)->click();
    });
    EXPECT_EQ(SkinMessageBox(nullptr, "Text", "Error", C.Buttons, QMessageBox::Critical),
              C.Expected);
    EXPECT_EQ(Title, "Error");
  }
}

}  // namespace
}  // namespace mvx::app
