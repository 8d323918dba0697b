#include "app/ui/MessageBox.h"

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
                   QMessageBox::StandardButtons Buttons) {
  if (AnswerHook())
    return AnswerHook()(Text, Title);
  QMessageBox Box(QMessageBox::NoIcon, Title, Text, Buttons, Parent);
  return Box.exec();
}

}  // namespace mvx::app
