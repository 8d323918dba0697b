// The unit converter window driven with QTest, and its "Calc" settings section.
#include "app/ui/UnitConverter.h"

#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace mvx::app {
namespace {

using mvx::test::TempDir;

// The position of a unit's name in a unit box.
int PositionOf(QComboBox* Box, const char* Name) {
  // findText gives -1 for a name the box doesn't hold, and setCurrentIndex(-1) then leaves the box
  // without a choice, so a misspelt unit shows up as a wrong result further on, not here.
  return Box->findText(Name);
}

// Enters a number as a user would: the selected old text is overwritten by the first key, and
// Return hands the number over. Without selectAll the digits would mix with the text already
// shown, such as "1.00".
void TypeValue(TCvrtFrm& Window, const QString& Text) {
  Window.FromValue->setFocus(Qt::OtherFocusReason);
  Window.FromValue->selectAll();
  QTest::keyClicks(Window.FromValue, Text);
  QTest::keyClick(Window.FromValue, Qt::Key_Return);
}

// Keyboard focus needs an active window, so tests that type or check hasFocus call this first. A
// failed ASSERT here leaves only this helper; the calling test goes on.
void ShowActive(TCvrtFrm& Window) {
  Window.show();
  Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
}

// A settings file without the section: Temperature, its first two units, 2 decimals, 1.
TEST(UnitConverter, StartsWithTemperatureWithoutSettings) {
  TempDir Dir;
  mvx::test::WriteFileBytes(Dir.File("MVX.ini"), "[Options]\r\nLanguage=0\r\n");
  TCvrtFrm Window(Dir.File("MVX.ini"));
  EXPECT_EQ(Window.windowTitle(), "Unit Conversion");
  EXPECT_EQ(Window.UnitsCB->currentText(), "Temperature");
  EXPECT_EQ(Window.FromCB->currentText(), "Celsius");
  EXPECT_EQ(Window.ToCB->currentText(), "Fahrenheit");
  EXPECT_EQ(Window.DPSpin->value(), 2);
  EXPECT_EQ(Window.FromValue->text(), "1.00");
  // 1 °C is 1 * 9 / 5 + 32 = 33.8 °F, shown with two decimals without any conversion being asked
  // for.
  EXPECT_EQ(Window.ToValue->text(), "33.80");
}

TEST(UnitConverter, EnterConvertsAndKeepsTheFocus) {
  TCvrtFrm Window("");
  ShowActive(Window);
  Window.FromCB->setCurrentIndex(PositionOf(Window.FromCB, "Mile"));
  Window.ToCB->setCurrentIndex(PositionOf(Window.ToCB, "Kilometer"));
  TypeValue(Window, "1234.5");
  // 1234.5 * 1.609344 = 1986.735168, rounded to two decimals and grouped.
  EXPECT_EQ(Window.ToValue->text(), "1,986.74");
  EXPECT_EQ(Window.FromValue->text(), "1,234.50");  // separators once the number is taken
  // Return must neither move the focus on nor close the window, so that several numbers can be
  // typed in a row.
  EXPECT_TRUE(Window.FromValue->hasFocus());
  EXPECT_TRUE(Window.isVisible());
  // Grouped text is read back as the number it shows.
  TypeValue(Window, "2,000");
  // 2000 * 1.609344 = 3218.688; a comma read as the end of the number would give 3.22.
  EXPECT_EQ(Window.ToValue->text(), "3,218.69");
}

// With 0 decimals both boxes show whole numbers, while the conversion keeps every digit.
TEST(UnitConverter, ZeroDecimalsRoundOnlyTheDisplay) {
  TCvrtFrm Window("");
  ShowActive(Window);
  Window.FromCB->setCurrentIndex(PositionOf(Window.FromCB, "Mile"));
  Window.ToCB->setCurrentIndex(PositionOf(Window.ToCB, "Kilometer"));
  Window.DPSpin->setValue(0);
  TypeValue(Window, "1.4");
  EXPECT_EQ(Window.FromValue->text(), "1");
  EXPECT_EQ(Window.ToValue->text(), "2");
  // The text hasn't been edited since the last conversion, so 1.4 must stay the source value.
  // Converting the shown "1" would give 1.6093, which also displays as "2"; only the added
  // decimals below tell the two apart.
  QTest::mouseClick(Window.GoBtn, Qt::LeftButton);  // a second conversion of the shown "1"
  Window.DPSpin->setValue(4);
  EXPECT_EQ(Window.FromValue->text(), "1.4000");
  EXPECT_EQ(Window.ToValue->text(), "2.2531");
  EXPECT_DOUBLE_EQ(Window.Result(), 1.4 * 1.609344);
}

TEST(UnitConverter, ChangingTheQuantityResetsTheUnitBoxes) {
  TCvrtFrm Window("");
  // Positions other than the defaults 0 and 1, so that the reset below can be seen.
  Window.FromCB->setCurrentIndex(5);
  Window.ToCB->setCurrentIndex(9);
  Window.UnitsCB->setCurrentIndex(Window.UnitsCB->findText("Computer Storage"));
  EXPECT_EQ(Window.FromCB->count(), 30);
  EXPECT_EQ(Window.FromCB->currentIndex(), 0);
  EXPECT_EQ(Window.ToCB->currentIndex(), 1);
  EXPECT_EQ(Window.FromCB->currentText(), "Bit");
  EXPECT_EQ(Window.ToCB->currentText(), "Byte");
  // 1 bit is 0.125 byte, and the half is rounded up. The result follows the change of quantity
  // without a call to Convert.
  EXPECT_EQ(Window.ToValue->text(), "0.13");
}

TEST(UnitConverter, TransfersToTheEditorOrTheSpreadsheet) {
  TCvrtFrm Window("");
  std::vector<std::string> Editor, Sheet;
  Window.OnPasteToEditor = [&](const std::string& Text) { Editor.push_back(Text); };
  Window.SetTarget(ctEditor);
  Window.show();
  EXPECT_EQ(Window.PasteBtn->toolTip(), "Paste Value to Editor");
  Window.FromCB->setCurrentIndex(PositionOf(Window.FromCB, "Yard"));
  Window.ToCB->setCurrentIndex(PositionOf(Window.ToCB, "Inch"));
  Window.FromValue->setText("1000");
  // setText clears the modified flag of a QLineEdit, so it is set by hand to make the text count
  // as typed.
  Window.FromValue->setModified(true);
  QTest::mouseClick(Window.PasteBtn, Qt::LeftButton);
  // The paste button converts the pending 1000 yards itself: 1000 * 36 = 36000. The editor
  // receives a trailing space after the number, the spreadsheet below doesn't.
  EXPECT_EQ(Editor, (std::vector<std::string>{"36,000.00 "}));

  // No spreadsheet window yet: nothing is written anywhere.
  Window.hide();
  Window.SetTarget(ctSpreadsheet);
  Window.show();
  EXPECT_EQ(Window.PasteBtn->toolTip(), "Paste Value to Spreadsheet");
  // With no spreadsheet handler set, the click must do nothing rather than fall back to the
  // editor's handler.
  QTest::mouseClick(Window.PasteBtn, Qt::LeftButton);
  EXPECT_EQ(Editor.size(), 1u);
  Window.OnPasteToSpreadsheet = [&](const std::string& Text) { Sheet.push_back(Text); };
  QTest::mouseClick(Window.PasteBtn, Qt::LeftButton);
  EXPECT_EQ(Sheet, (std::vector<std::string>{"36,000.00"}));
  EXPECT_EQ(Editor.size(), 1u);
}

// The section is written at destruction and read by the next window; positions outside the
// unit boxes and decimals outside the spin are ignored.
TEST(UnitConverter, KeepsItsStateInTheCalcSection) {
  TempDir Dir;
  const std::string Ini = Dir.File("MVX.ini");
  mvx::test::WriteFileBytes(Ini, "[Options]\r\nLanguage=3\r\n");
  {
    TCvrtFrm Window(Ini);
    // The quantity has to be chosen first, because changing it resets both unit boxes.
    Window.UnitsCB->setCurrentIndex(4);  // Volume
    Window.FromCB->setCurrentIndex(7);
    Window.ToCB->setCurrentIndex(12);
    Window.DPSpin->setValue(5);
    Window.FromValue->setText("2.5");
    Window.FromValue->setModified(true);
    Window.Convert();
  }
  {
    const TMemIniFile File(Ini);
    // Saving must leave the other sections of the file as they were.
    EXPECT_EQ(File.ReadInteger("Options", "Language", -1), 3);
    EXPECT_EQ(File.ReadInteger("Calc", "Units", -1), 4);
    EXPECT_EQ(File.ReadInteger("Calc", "FromUnits", -1), 7);
    EXPECT_EQ(File.ReadInteger("Calc", "ToUnits", -1), 12);
    EXPECT_EQ(File.ReadInteger("Calc", "UnitDec", -1), 5);
    EXPECT_EQ(File.ReadString("Calc", "Value", ""), "2.50000");
  }
  std::string Expected;
  {
    TCvrtFrm Window(Ini);
    EXPECT_EQ(Window.UnitsCB->currentText(), "Volume");
    EXPECT_EQ(Window.FromCB->currentIndex(), 7);
    EXPECT_EQ(Window.ToCB->currentIndex(), 12);
    EXPECT_EQ(Window.DPSpin->value(), 5);
    EXPECT_EQ(Window.FromValue->text(), "2.50000");
    Expected = Window.ToValue->text().toStdString();
    // Loading also fills in the result, though Convert isn't called on this window.
    EXPECT_NE(Expected, "0.00000");
  }

  // Each setting is checked by itself, so a bad one falls back without spoiling its neighbours. In
  // the second row 43 is refused and becomes 0 while 42, just inside the range, stays; 11 decimals
  // become 2 and the missing value becomes 1. In the third row the unknown quantity 77 becomes 0,
  // yet units 4 and 2 are kept, and the unreadable value counts as 0.
  struct {
    const char* Section;
    int Units, From, To, Decimals;
    const char* Value;
  } const Cases[] = {
      {"[Calc]\r\nUnits=1\r\nFromUnits=999\r\nToUnits=-5\r\nUnitDec=3\r\nValue=7\r\n", 1, 0, 1, 3,
       "7.000"},
      {"[Calc]\r\nUnits=2\r\nFromUnits=43\r\nToUnits=42\r\nUnitDec=11\r\n", 2, 0, 42, 2, "1.00"},
      {"[Calc]\r\nUnits=77\r\nFromUnits=4\r\nToUnits=2\r\nUnitDec=-1\r\nValue=x\r\n", 0, 4, 2, 2,
       "0.00"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Section);
    // Written before the window is built, since the constructor reads it. It also replaces what
    // the window of the previous round saved when it was destroyed.
    mvx::test::WriteFileBytes(Ini, Case.Section);
    TCvrtFrm Window(Ini);
    EXPECT_EQ(Window.UnitsCB->currentIndex(), Case.Units);
    EXPECT_EQ(Window.FromCB->currentIndex(), Case.From);
    EXPECT_EQ(Window.ToCB->currentIndex(), Case.To);
    EXPECT_EQ(Window.DPSpin->value(), Case.Decimals);
    EXPECT_EQ(Window.FromValue->text(), Case.Value);
  }
}

}  // namespace
}  // namespace mvx::app
