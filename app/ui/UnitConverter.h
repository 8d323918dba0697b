// TCvrtFrm: the unit converter window. A number in one unit of a quantity becomes the same
// amount in another unit; "Transfer" hands the result to the editor or the spreadsheet.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/UnitCatalogue.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace mvx::app {

// Where "Transfer" puts the result.
enum TCvrtTarget { ctEditor, ctSpreadsheet };

// The window reads its last state from the section "Calc" of the settings file it is given when
// it is made, and writes it back there when it is destroyed (at program exit); a settings file
// that cannot be read or written is ignored. The opener sets the target before each showing.
class TCvrtFrm : public QDialog {
  Q_OBJECT

public:
  // SettingsFile: the full name of "MVX.ini" (empty: no settings are read or written).
  explicit TCvrtFrm(std::string SettingsFile, QWidget* Parent = nullptr);
  ~TCvrtFrm() override;

  TCvrtTarget Target() const { return FTarget; }
  void SetTarget(TCvrtTarget Value) { FTarget = Value; }

  // "Transfer" to the editor: the result's text followed by one blank.
  std::function<void(const std::string& Text)> OnPasteToEditor;
  // "Transfer" to the spreadsheet: the result's text for the active cell (number format
  // "#,##0.00", the font colour unchanged). Unset while there is no spreadsheet window: then
  // nothing is written.
  std::function<void(const std::string& Text)> OnPasteToSpreadsheet;

  // The conversion: FromValue's number from the chosen "from" unit into the chosen "to" unit,
  // shown in ToValue. Nothing when a unit box has no choice.
  void Convert();
  // The result at full precision, and the number the conversion starts from.
  double Result() const { return FResult; }
  double FromNumber() const { return FFromNumber; }

  // Writes the section "Calc" now (the destructor does it too).
  void WriteSettings();

  // The controls, named as on the form (tests find them by objectName).
  QComboBox *UnitsCB = nullptr, *FromCB = nullptr, *ToCB = nullptr;
  QLineEdit *FromValue = nullptr, *ToValue = nullptr;
  QSpinBox* DPSpin = nullptr;
  QPushButton *GoBtn = nullptr, *PasteBtn = nullptr, *ExitBtn = nullptr;

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void FormCreate();
  void ReadSettings();
  // Fills both unit boxes for the chosen quantity ("from" at 0, "to" at 1) and converts.
  void UnitsCBChange();
  void FillUnitBoxes(int32_t Quantity);
  void DPSpinChange();
  void PasteBtnClick();
  // FromValue's text read as a number (thousands separators allowed; 0 when it is none).
  void TakeFromValue();
  void ShowValues();
  QString FormatValue(double Value) const;

  std::string FSettingsFile;
  TCvrtTarget FTarget = ctEditor;
  std::vector<TUnitEntry> FUnits;  // the boxes' entries, position by position
  double FFromNumber = 1.0;
  double FResult = 0.0;
  int FDefaultDecimals = 2;
  bool FFilling = false;  // the unit boxes are being refilled: their changes convert once, after
};

}  // namespace mvx::app
