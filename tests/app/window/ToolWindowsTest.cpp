// The main window's tool windows as the user reaches them: the scratch pads across a real exit
// and a new start, and the unit converter's button and menu item.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "app/ui/Spreadsheet.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "app/ui/ImageResize.h"
#include "app/ui/ScratchPads.h"
#include "app/ui/UnitConverter.h"
#include "platform/IniFile.h"
#include "platform/pictures/Bitmap.h"

namespace mvx::test {
namespace {

using mvx::app::TCvrtFrm;
using mvx::app::TScratchPad;

std::string PadText(const TMarrowViewEdit& Edit) {
  std::string Text;
  for (int32_t I = 0; I < Edit.GetItemCount(); ++I)
    if (Edit.GetItemStyle(I) >= 0)
      Text += std::string(Edit.GetItemTextA(I));
  return Text;
}

QWidget& PadViewport(TScratchPad& Pads, int Index) {
  return *Pads.PageControl->widget(Index)->findChild<QAbstractScrollArea*>()->viewport();
}

// Text typed into pad 2, the main window closed as the user closes it and gone as at exit; the
// next start shows the same text.
TEST(ToolWindows, ScratchPadsSurviveTheExit) {
  TWindowHome Home;
  std::string PadFile;
  {
    TWindow W;
    QTest::mouseClick(W.Find<QToolButton>("bsSkinSpeedButton25"), Qt::LeftButton);
    TScratchPad* Pads = W->ScratchPad;
    ASSERT_NE(Pads, nullptr);
    EXPECT_TRUE(Pads->isVisible());
    EXPECT_TRUE(Pads->windowFlags() & Qt::WindowStaysOnTopHint);
    Pads->PageControl->setCurrentIndex(1);
    QWidget& View = PadViewport(*Pads, 1);
    View.setFocus();
    QTest::keyClicks(&View, "call the printer");
    QApplication::processEvents();
    EXPECT_EQ(PadText(Pads->Pad(1)), "call the printer");
    // Pad 3 holds a picture and nothing else.
    Pads->Pad(2).InsertPicture("", std::make_unique<TBitmap>(8, 6), mvvaBaseline);
    PadFile = Pads->PadFileName(1);
    EXPECT_EQ(PadFile, W->FDocumentFolder + "SP2.pad");
    EXPECT_FALSE(std::filesystem::exists(PadFile));  // nothing is written while the program runs
    EXPECT_TRUE(W.Close());
  }
  EXPECT_TRUE(std::filesystem::exists(PadFile));
  TWindow W;
  EXPECT_EQ(W->ScratchPad, nullptr);
  W.Find<QAction>("ScratchPads1")->trigger();
  ASSERT_NE(W->ScratchPad, nullptr);
  EXPECT_EQ(PadText(W->ScratchPad->Pad(1)), "call the printer");
  EXPECT_TRUE(W->ScratchPad->PadIsEmpty(0));
  ASSERT_EQ(W->ScratchPad->Pad(2).GetItemCount(), 1);
  EXPECT_LT(W->ScratchPad->Pad(2).GetItemStyle(0), 0);  // the picture came back
  EXPECT_TRUE(W.Boxes.empty());
}

// The converter's button and menu item open it over the editor; "Transfer" types the result
// and a blank at the caret; its state is in MVX.ini after the exit.
TEST(ToolWindows, UnitConverterTransfersIntoTheEditor) {
  TWindowHome Home;
  {
    TWindow W;
    W.Type("Length:");
    QToolButton* Button = W.Find<QToolButton>("btnInitConverter");
    ASSERT_NE(Button, nullptr);
    EXPECT_TRUE(Button->isEnabled());
    EXPECT_EQ(Button->toolTip(), "Init Converter");
    int Opened = 0;
    W->UnitConverterHook = [&](TCvrtFrm& Converter) {
      ++Opened;
      EXPECT_EQ(Converter.PasteBtn->toolTip(), "Paste Value to Editor");
      Converter.UnitsCB->setCurrentIndex(Converter.UnitsCB->findText("Distance"));
      Converter.FromCB->setCurrentIndex(Converter.FromCB->findText("Foot"));
      Converter.ToCB->setCurrentIndex(Converter.ToCB->findText("Meter"));
      Converter.FromValue->setText("10");
      Converter.FromValue->setModified(true);
      QTest::mouseClick(Converter.PasteBtn, Qt::LeftButton);
    };
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_EQ(W.Text(), "Length:3.05 ");
    W->UnitConverterHook = [&](TCvrtFrm& Converter) {
      ++Opened;
      EXPECT_EQ(Converter.FromCB->currentText(), "Foot");  // the same window, kept
    };
    W.Find<QAction>("UnitConverter1")->trigger();
    EXPECT_EQ(Opened, 2);
    EXPECT_TRUE(W.Close());
  }
  const TMemIniFile Ini(Home.IniFile());
  EXPECT_EQ(Ini.ReadInteger("Calc", "Units", -1), 1);
  EXPECT_EQ(Ini.ReadString("Calc", "Value", ""), "10.00");
  EXPECT_TRUE(Ini.SectionExists("Options"));  // the window's own settings are still there
}

// The spreadsheet's "Unit Converter": the result goes into the active cell as a number with two
// decimals, and the editor is left alone.
TEST(ToolWindows, TheSpreadsheetsConverterTransfersIntoTheActiveCell) {
  TWindowHome Home;
  TWindow W;
  W->ShowSpreadsheet();
  auto* Sheet = static_cast<mvx::app::TfrmSpreadsheet*>(W->frmSpreadsheet);
  Sheet->Select(TSpreadRange{2, 1, 2, 1});  // B3
  QAction* Button = Sheet->findChild<QAction*>("ToolButton12");
  ASSERT_NE(Button, nullptr);
  int Opened = 0;
  W->UnitConverterHook = [&](TCvrtFrm& Converter) {
    ++Opened;
    EXPECT_EQ(Converter.Target(), mvx::app::ctSpreadsheet);
    Converter.UnitsCB->setCurrentIndex(Converter.UnitsCB->findText("Distance"));
    Converter.FromCB->setCurrentIndex(Converter.FromCB->findText("Foot"));
    Converter.ToCB->setCurrentIndex(Converter.ToCB->findText("Meter"));
    Converter.FromValue->setText("1000");
    Converter.FromValue->setModified(true);
    QTest::mouseClick(Converter.PasteBtn, Qt::LeftButton);
  };
  Button->trigger();
  EXPECT_EQ(Opened, 1);
  const TSpreadCell* Cell = Sheet->Book().Sheet(0).Cell(2, 1);
  ASSERT_NE(Cell, nullptr);
  EXPECT_NEAR(Cell->Value.Number, 304.8, 1e-9);
  EXPECT_EQ(Sheet->Book().Styles.at(size_t(Cell->Style)).NumberFormat, 4);
  EXPECT_EQ(W.Text(), "");
}

// The resize dialog's entry, for the image manager: the picture resampled to the size chosen,
// the group boxes in the window's bar colour.
TEST(ToolWindows, ResizePictureRunsTheDialogOverThePicture) {
  TWindowHome Home;
  TWindow W;
  W->fResize = new mvx::app::TfResize(W.Form.get());
  W->fResize->RunModal = [&](mvx::app::TfResize& Dialog) {
    EXPECT_EQ(Dialog.findChild<QGroupBox*>()->palette().color(QPalette::Window), W->FBarColor);
    Dialog.Edit1->setText("30");
    Dialog.ComboBox1->setCurrentIndex(rfBSpline);
    return int(QDialog::Accepted);
  };
  QImage Picture(60, 40, QImage::Format_RGB32);
  Picture.fill(Qt::blue);
  EXPECT_TRUE(W->ResizePicture(Picture));
  EXPECT_EQ(Picture.size(), QSize(30, 20));
  EXPECT_EQ(Picture.pixel(15, 10), qRgb(0, 0, 255));
}

}  // namespace
}  // namespace mvx::test
