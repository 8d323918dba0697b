// The "Selections" window: the list of choices a combo box field offers, and its hint.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace mvx::app {

// Made once and kept by the main window: the list stays from one use to the next. "Accept"
// closes it with the OK result; the window has no caption buttons and opens centred on its
// parent.
class TFrmCombo : public QDialog {
  Q_OBJECT

public:
  explicit TFrmCombo(QWidget* Parent = nullptr);

  // The choices in the list, in order.
  QStringList Items() const;
  void SetItems(const QStringList& Items);

  // "Add": Edit1's text as typed, unless it is only blanks.
  void Button1Click();
  // "Replace": the selected entry becomes Edit1's text, unless that is only blanks.
  void Button4Click();
  // "Remove": the selected entry goes.
  void Button2Click();
  // An entry clicked is copied into Edit1.
  void ListBox1Click();

  QListWidget* ListBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* HintEdit = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr;
  QPushButton *Button1 = nullptr, *Button4 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

protected:
  void showEvent(QShowEvent* Event) override;
};

}  // namespace mvx::app
