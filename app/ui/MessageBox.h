// The application's message box: a text, a title and the buttons the command needs. Tests set an
// answer hook, which answers in place of the user with no modal loop.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace mvx::app {

// Shows the box and returns the QMessageBox::StandardButton pressed.
int SkinMessageBox(QWidget* Parent, const QString& Text, const QString& Title,
                   QMessageBox::StandardButtons Buttons);

// While Answer is set, SkinMessageBox calls it and returns its result without showing a box;
// an empty function shows boxes again.
void SetMessageBoxAnswer(std::function<int(const QString& Text, const QString& Title)> Answer);

}  // namespace mvx::app
