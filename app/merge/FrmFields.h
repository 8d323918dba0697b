// TFrmFields: the "Auto Field Insert" window. The user names a word and a kind of form field;
// "Accept" runs the replacing the caller gives it, "Abort" and "Cancel" close the window and
// stop a replacing that runs.
#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mvx::app {

// The positions of ComboBox1.
enum TFieldKindChoice : int { fcCheckbox = 0, fcComboBox = 1, fcTextField = 2, fcTextBox = 3 };

class TFrmFields : public QDialog {
public:
  explicit TFrmFields(QWidget* Parent = nullptr);

  // "Accept": Edit1 and ComboBox1 disabled, OnAccept run, the window closed (accepted).
  void Button1Click();
  // "Cancel" and "Abort": the abort flag set, the window closed.
  void Button2Click();
  void bsSkinSpeedButton1Click();

  // The replacing "Accept" runs.
  std::function<void(TFrmFields& Window)> OnAccept;
  // Set by "Abort" and "Cancel"; false when the window is made.
  bool Aborted = false;

  QLabel *Label1 = nullptr, *Label2 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton *SpeedButton1 = nullptr, *bsSkinSpeedButton1 = nullptr, *SpeedButton2 = nullptr;

private:
  void FormCreate();
};

}  // namespace mvx::app
