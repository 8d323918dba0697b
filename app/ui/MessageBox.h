// The application's message box: a text, a title and the buttons the command needs. Tests set an
// answer hook, which answers in place of the user with no modal loop.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace mvx::app {

// Shows the box modally and returns the QMessageBox::StandardButton pressed; closing the box
// without a button answers Cancel when the box has one, else its only button.
int SkinMessageBox(QWidget* Parent, const QString& Text, const QString& Title,
                   QMessageBox::StandardButtons Buttons,
                   QMessageBox::Icon Icon = QMessageBox::NoIcon);

// While Answer is set, SkinMessageBox calls it and returns its result without showing a box;
// an empty function shows boxes again.
void SetMessageBoxAnswer(std::function<int(const QString& Text, const QString& Title)> Answer);

}  // namespace mvx::app
