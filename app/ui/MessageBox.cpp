/*
 * Shows a modal message box, or passes its text and title to a stored answer function when one is
 * set.
 */
#include "app/ui/MessageBox.h"

#include <QAbstractButton>

#include <utility>

namespace mvx::app {

namespace {
std::function<int(const QString&, const QString&)>& AnswerHook() {
  static std::function<int(const QString&, const QString&)> Hook;
  return Hook;
}
}  // namespace

void SetMessageBoxAnswer(std::function<int(const QString& Text, const QString& Title)> Answer) {
  AnswerHook() = std::move(Answer);
}

int SkinMessageBox(QWidget* Parent, const QString& Text, const QString& Title,
                   QMessageBox::StandardButtons Buttons, QMessageBox::Icon Icon) {
  if (AnswerHook())
    return AnswerHook()(Text, Title);
  if (Buttons == QMessageBox::NoButton)
    Buttons = QMessageBox::Ok;
  QMessageBox Box(Icon, Title, Text, Buttons, Parent);
  Box.exec();
  // Qt counts closing the box as a click on its escape button, such as a lone Ok; the last return
  // covers an end with no clicked button.
  if (QAbstractButton* Clicked = Box.clickedButton())
    return Box.standardButton(Clicked);
  return Buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::NoButton;
}

}  // namespace mvx::app
