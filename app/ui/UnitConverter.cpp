/*
 * Runs the unit conversion dialog around two numbers, FFromNumber and FResult, which keep full
 * precision while the boxes show rounded text. Convert rereads the typed text if the user changed
 * it, calculates through the catalogue and lets ShowValues rewrite both boxes. FFilling silences
 * the change handlers while code sets the controls. The constructor builds and connects the
 * controls before FormCreate applies the defaults and then the stored settings; the destructor
 * stores the state again.
 */
#include "app/ui/UnitConverter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/Exception.h"
#include "platform/IniFile.h"

namespace mvx::app {

namespace {

constexpr const char* CalcSection = "Calc";
constexpr const char* ValueHint = "Value to convert To. Choose it's unit type below.";

// A number with Decimals places and thousands separators ("1,234.50"); the sign of a result
// that rounds to 0 is dropped.
QString GroupedNumber(double Value, int Decimals) {
  // Infinity and NaN have no digits to group; a distance-per-volume unit can give infinity from 0.
  if (!std::isfinite(Value))
    return QString::number(Value);
  QString Text = QString::number(Value, 'f', Decimals);
  const bool Negative = Text.startsWith('-');
  if (Negative)
    Text.remove(0, 1);
  const int Point = Text.indexOf('.');
  // Commas go in from the right so that the positions still to come do not shift: "1234567.50" has
  // its point at 7, so they go in at 4 and then 1, giving "1,234,567.50". Stopping at 0 keeps
  // "123" free of a leading comma.
  for (int I = (Point < 0 ? int(Text.size()) : Point) - 3; I > 0; I -= 3)
    Text.insert(I, ',');
  // For -0.004 at 2 decimals the text is "0.00": three zeros and one point make up all 4
  // characters, so the minus is not put back.
  const bool Zero = Text.count('0') + Text.count('.') + Text.count(',') == Text.size();
  return Negative && !Zero ? "-" + Text : Text;
}

}  // namespace

TCvrtFrm::TCvrtFrm(std::string SettingsFile, QWidget* Parent)
    : QDialog(Parent), FSettingsFile(std::move(SettingsFile)) {
  setObjectName("CvrtFrm");
  setWindowTitle("Unit Conversion");
  setModal(true);
  // No caption buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto Label = [this](const char* Text) { return new QLabel(Text, this); };
  auto Button = [this](const char* Name, const char* Text, const char* Hint) {
    auto* B = new QPushButton(Text, this);
    B->setObjectName(Name);
    B->setToolTip(Hint);
    B->setAutoDefault(false);  // Enter belongs to the value box
    return B;
  };
  UnitsCB = new QComboBox(this);
  UnitsCB->setObjectName("UnitsCB");
  // Items go in by quantity index, so the box's position serves directly as the catalogue's
  // quantity.
  for (int32_t Q = 0; Q < UnitQuantityCount; ++Q)
    UnitsCB->addItem(QString::fromStdString(UnitQuantityName(Q)));
  FromValue = new QLineEdit(this);
  FromValue->setObjectName("FromValue");
  ToValue = new QLineEdit(this);
  ToValue->setObjectName("ToValue");
  ToValue->setReadOnly(true);
  for (QLineEdit* Box : {FromValue, ToValue}) {
    Box->setAlignment(Qt::AlignRight);
    Box->setToolTip(ValueHint);
  }
  FromCB = new QComboBox(this);
  FromCB->setObjectName("FromCB");
  FromCB->setToolTip("Units to convert from");
  ToCB = new QComboBox(this);
  ToCB->setObjectName("ToCB");
  ToCB->setToolTip("Units to convert to");
  DPSpin = new QSpinBox(this);
  DPSpin->setObjectName("DPSpin");
  DPSpin->setRange(0, 10);
  DPSpin->setToolTip("Number of Decimal Places for Display");
  GoBtn = Button("GoBtn", "Go", "Do conversion");
  PasteBtn = Button("PasteBtn", "Transfer", "");
  ExitBtn = Button("ExitBtn", "Exit", "Close Unit Conversion Screen");

  auto* Grid = new QGridLayout;
  Grid->addWidget(Label("Unit Type:"), 0, 0);
  Grid->addWidget(UnitsCB, 0, 1, 1, 2);
  Grid->addWidget(FromValue, 1, 0);
  Grid->addWidget(Label("of type"), 1, 1);
  Grid->addWidget(FromCB, 1, 2);
  Grid->addWidget(Label("equals"), 2, 0);
  Grid->addWidget(ToValue, 3, 0);
  Grid->addWidget(Label("of type"), 3, 1);
  Grid->addWidget(ToCB, 3, 2);
  Grid->addWidget(Label("Decimals"), 4, 0);
  Grid->addWidget(DPSpin, 4, 1);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(GoBtn);
  Buttons->addWidget(PasteBtn);
  Buttons->addStretch(1);
  Buttons->addWidget(ExitBtn);
  auto* Column = new QVBoxLayout(this);
  Column->addLayout(Grid);
  Column->addLayout(Buttons);

  connect(UnitsCB, &QComboBox::currentIndexChanged, this, [this] { UnitsCBChange(); });
  for (QComboBox* Box : {FromCB, ToCB})
    connect(Box, &QComboBox::currentIndexChanged, this, [this] {
      if (!FFilling)
        Convert();
    });
  connect(FromValue, &QLineEdit::editingFinished, this, [this] { Convert(); });
  connect(DPSpin, &QSpinBox::valueChanged, this, [this] { DPSpinChange(); });
  connect(GoBtn, &QPushButton::clicked, this, [this] { Convert(); });
  connect(PasteBtn, &QPushButton::clicked, this, [this] { PasteBtnClick(); });
  connect(ExitBtn, &QPushButton::clicked, this, [this] { close(); });
  // Must come after the connections: a stored quantity refills the unit boxes through
  // UnitsCBChange.
  FormCreate();
}

TCvrtFrm::~TCvrtFrm() {
  // The controls are still alive here; QObject's destructor deletes them later.
  WriteSettings();
  // The children outlive this part of the window: the value box losing its focus while it is
  // destroyed must not convert any more.
  for (QObject* Child : findChildren<QObject*>())
    Child->disconnect(this);
}

void TCvrtFrm::FormCreate() {
  // Step 1: Distance, 2 decimals.
  FFilling = true;
  // FFilling keeps this from reaching UnitsCBChange, so the boxes are filled explicitly below.
  UnitsCB->setCurrentIndex(1);
  DPSpin->setValue(FDefaultDecimals);
  FFilling = false;
  FillUnitBoxes(1);
  FromValue->setText("1");
  // setText clears the modified flag, so Convert would not read this text by itself.
  TakeFromValue();
  Convert();
  // Step 2, then 3.
  ReadSettings();
  Convert();
}

void TCvrtFrm::ReadSettings() {
  if (FSettingsFile.empty())
    return;
  // A failure part way keeps the choices already applied, and FormCreate carries on with them.
  try {
    const TMemIniFile Ini(FSettingsFile);
    // A quantity outside the box counts as none stored.
    int32_t Units = Ini.ReadInteger(CalcSection, "Units", 0);
    if (Units < 0 || Units >= UnitQuantityCount)
      Units = 0;
    // Must precede the unit positions, because a changed quantity refills both boxes and resets
    // them to 0 and 1. An unchanged index sends no signal, but then FormCreate has already filled
    // the boxes.
    UnitsCB->setCurrentIndex(Units);
    // Positions outside the boxes are ignored: the boxes keep what was just chosen.
    const auto Choose = [&](QComboBox* Box, const char* Key) {
      const int32_t Position = Ini.ReadInteger(CalcSection, Key, Box->currentIndex());
      if (Position >= 0 && Position < Box->count())
        Box->setCurrentIndex(Position);
    };
    Choose(FromCB, "FromUnits");
    Choose(ToCB, "ToUnits");
    const int32_t Decimals = Ini.ReadInteger(CalcSection, "UnitDec", 2);
    if (Decimals >= DPSpin->minimum() && Decimals <= DPSpin->maximum()) {
      FDefaultDecimals = Decimals;
      DPSpin->setValue(Decimals);
    }
    // Set last, since the changes above can run ShowValues, which would overwrite it with the old
    // number.
    FromValue->setText(QString::fromStdString(
        Ini.ReadString(CalcSection, "Value", FromValue->text().toStdString())));
    TakeFromValue();
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
}

void TCvrtFrm::WriteSettings() {
  if (FSettingsFile.empty())
    return;
  try {
    TMemIniFile Ini(FSettingsFile);
    Ini.WriteInteger(CalcSection, "Units", UnitsCB->currentIndex());
    Ini.WriteInteger(CalcSection, "FromUnits", FromCB->currentIndex());
    Ini.WriteInteger(CalcSection, "ToUnits", ToCB->currentIndex());
    Ini.WriteInteger(CalcSection, "UnitDec", DPSpin->value());
    Ini.WriteString(CalcSection, "Value", FromValue->text().toStdString());
    Ini.UpdateFile();
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
}

void TCvrtFrm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  PasteBtn->setToolTip(FTarget == ctEditor ? "Paste Value to Editor"
                                           : "Paste Value to Spreadsheet");
  if (const QScreen* Screen = screen())
    move(Screen->availableGeometry().center() - rect().center());
  Convert();
}

void TCvrtFrm::UnitsCBChange() {
  if (FFilling)
    return;
  // The refill suppresses the boxes' own conversions, leaving the single one below.
  FillUnitBoxes(UnitsCB->currentIndex());
  Convert();
}

void TCvrtFrm::FillUnitBoxes(int32_t Quantity) {
  FFilling = true;
  // Replaced together with the boxes' items, so that a position means the same unit in both.
  FUnits = SortedUnits(Quantity);
  for (QComboBox* Box : {FromCB, ToCB}) {
    Box->clear();
    for (const TUnitEntry& Unit : FUnits)
      Box->addItem(QString::fromStdString(Unit.Name));
  }
  FromCB->setCurrentIndex(FUnits.empty() ? -1 : 0);
  // Adding the first item selects it, so a lone unit has to be deselected here; Convert then does
  // nothing.
  ToCB->setCurrentIndex(FUnits.size() < 2 ? -1 : 1);
  FFilling = false;
}

void TCvrtFrm::TakeFromValue() {
  QString Text = FromValue->text().trimmed();
  Text.remove(',');
  bool Number = false;
  const double Value = Text.toDouble(&Number);
  FFromNumber = Number && std::isfinite(Value) ? Value : 0.0;
}

void TCvrtFrm::Convert() {
  const int From = FromCB->currentIndex(), To = ToCB->currentIndex();
  if (From < 0 || To < 0 || size_t(From) >= FUnits.size() || size_t(To) >= FUnits.size())
    return;
  // The number shown may be rounded to the decimals: it is read again only when the user changed
  // the text, so the conversion keeps the full precision.
  if (FromValue->isModified())
    TakeFromValue();
  // The boxes are sorted by name, so a position has to be translated into the unit's code through
  // FUnits.
  FResult = ConvertUnits(UnitsCB->currentIndex(), FFromNumber, FUnits[size_t(From)].Code,
                         FUnits[size_t(To)].Code);
  ShowValues();
}

QString TCvrtFrm::FormatValue(double Value) const {
  return GroupedNumber(Value, DPSpin->value());
}

void TCvrtFrm::ShowValues() {
  // Also clears the modified flag: 1.23456 typed at 2 decimals shows as "1.23", yet later
  // conversions still start from 1.23456.
  FromValue->setText(FormatValue(FFromNumber));
  ToValue->setText(FormatValue(FResult));
}

void TCvrtFrm::DPSpinChange() {
  if (FFilling)
    return;
  // Both numbers are formatted afresh from full precision, so going from 2 to 4 decimals turns
  // "1.23" back into "1.2346".
  ShowValues();
}

void TCvrtFrm::PasteBtnClick() {
  // Brings the result up to date first; what is handed over is the displayed text, rounded and
  // with separators.
  Convert();
  const std::string Text = ToValue->text().toStdString();
  if (FTarget == ctEditor) {
    if (OnPasteToEditor)
      OnPasteToEditor(Text + " ");
    return;
  }
  if (OnPasteToSpreadsheet)
    OnPasteToSpreadsheet(Text);
}

}  // namespace mvx::app
