// The cell shift dialog of the spreadsheet window: how inserted or deleted cells make room.
#pragma once

#include <QDialog>

class QLabel;
class QRadioButton;

namespace mvx::app {

class TFeatureModifyForm : public QDialog {
  Q_OBJECT

public:
  enum TMode { fmDelete = 0, fmInsert = 1 };
  explicit TFeatureModifyForm(QWidget* Parent = nullptr);

  // Sets the texts of the mode.
  void SetMode(TMode Mode);
  // The modify code of the checked button: 0 shift columns, 1 shift rows, 3 entire row,
  // 2 entire column.
  int ModifyCode() const;

  // Shows the dialog in Mode; true with Code set when closed with OK.
  static bool Execute(QWidget* Parent, TMode Mode, const QPoint& TopLeft, int& Code);

  QRadioButton* rbShiftCol = nullptr;
  QRadioButton* rbShiftRw = nullptr;
  QRadioButton* rbRw = nullptr;
  QRadioButton* rbCol = nullptr;
  QLabel* cxLB = nullptr;
};

}  // namespace mvx::app
