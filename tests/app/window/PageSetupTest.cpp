// The "Layout" tab as the user drives it: margins typed in the units shown, units switched,
// the orientation clicked, paper forms chosen from the printer's, the header and footer
// controls, and the editor's text width following the printer's printable width.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSpinBox>

#include <array>
#include <functional>

#include "engine/layout/PrintComponent.h"
#include "platform/StringList.h"
#include "tests/app/window/PrinterWindow.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

constexpr int Inches = 0, Millimetres = 1;

// Replaces the text of Spin as the user types it, and leaves the box.
void TypeInto(QAbstractSpinBox* Spin, const char* Text) {
  Spin->setFocus();
  QTest::keyClick(Spin, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Spin, Text);
  QTest::keyClick(Spin, Qt::Key_Enter);
  QApplication::processEvents();
}

TEST(PageSetup, ValuesTypedInTheUnitsShownReachTheirSettings) {
  struct TCase {
    int Units;
    const char* Spin;
    const char* Typed;
    std::function<int(TWindow&)> Setting;
    int Expected;
  };
  const auto Top = [](TWindow& W) { return int(W->Print().TopMarginMM); };
  const auto Left = [](TWindow& W) { return int(W->Print().LeftMarginMM); };
  const auto Right = [](TWindow& W) { return int(W->Print().RightMarginMM); };
  const auto Bottom = [](TWindow& W) { return int(W->Print().BottomMarginMM); };
  const TCase Cases[] = {
      {Inches, "prTop", "1.00", Top, 25},       // 25.4 mm
      {Inches, "prLeft", "0.5", Left, 13},      // 12.7 mm
      {Inches, "prBottom", "1.5", Bottom, 38},  // 38.1 mm
      {Millimetres, "prRight", "25", Right, 25},
      {Millimetres, "prBottom", "40", Bottom, 40},
      // The editor's margins are screen pixels: 0.5" and 10 mm at 96 per inch.
      {Inches, "tbEditorTop", "0.5", [](TWindow& W) { return int(W.Editor().TopMargin()); }, 48},
      {Millimetres, "tbEditorBottom", "10",
       [](TWindow& W) { return int(W.Editor().BottomMargin()); }, 38},
      {Inches, "spinFirstPage", "12",
       [](TWindow& W) { return int(W->FHeaderFooterSettings.FirstPageNumber); }, 12},
  };
  TWindowHome Home;
  TWindow W;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Spin) + " \"" + Case.Typed + "\"");
    W->DisplayFormat->setCurrentIndex(Case.Units);
    TypeInto(W.Find<QAbstractSpinBox>(Case.Spin), Case.Typed);
    EXPECT_EQ(Case.Setting(W), Case.Expected);
    // The document carries the change.
    EXPECT_TRUE(W.Editor().Modified());
    EXPECT_EQ(W.Editor().DocProperties().Count(), 15);
  }
}

TEST(PageSetup, SwitchingUnitsRefillsEverySpinAndTheLabel) {
  struct TCase {
    int Units;
    const char* Label;
    std::array<double, 6> Shown;  // top, left, right, bottom, editor top, editor bottom
  };
  const TCase Cases[] = {
      {Millimetres, "Margins (millimeters)", {19, 19, 19, 25, 1, 1}},
      {Inches, "Margins (inches)", {0.75, 0.75, 0.75, 0.98, 0.05, 0.05}},
      {Millimetres, "Margins (millimeters)", {19, 19, 19, 25, 1, 1}},
  };
  TWindowHome Home;
  TWindow W;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    W->DisplayFormat->setCurrentIndex(Case.Units);
    const QDoubleSpinBox* Spins[] = {W->prTop,    W->prLeft,      W->prRight,
                                     W->prBottom, W->tbEditorTop, W->tbEditorBottom};
    for (int I = 0; I < 6; ++I)
      EXPECT_DOUBLE_EQ(Spins[I]->value(), Case.Shown[I]) << Spins[I]->objectName().toStdString();
    EXPECT_EQ(W->lblInches->text().toStdString(), Case.Label);
    // Refilling is no change: 1 mm shown for 5 pixels must not come back as 4 pixels.
    EXPECT_EQ(W->Print().TopMarginMM, 19);
    EXPECT_EQ(W->Print().BottomMarginMM, 25);
    EXPECT_EQ(W.Editor().TopMargin(), 5);
    EXPECT_EQ(W.Editor().BottomMargin(), 5);
    EXPECT_FALSE(W.Editor().Modified());
  }
}

TEST(PageSetup, ChangesWhileTheControlsAreFilledDoNothing) {
  TWindowHome Home;
  TWindow W;
  const mvx::app::THeaderFooterSettings Before = W->FHeaderFooterSettings;
  W->FUpdatingControls = true;
  for (QDoubleSpinBox* Spin :
       {W->prTop, W->prLeft, W->prRight, W->prBottom, W->tbEditorTop, W->tbEditorBottom})
    Spin->setValue(3);
  W->spinFirstPage->setValue(40);
  W->headeredit->setText("Not taken");
  W->cbFooterAlign->setCurrentIndex(0);
  W->cbMirror->setChecked(true);
  W->cbOrientation->setCurrentIndex(1);
  W->FUpdatingControls = false;
  EXPECT_EQ(W->Print().LeftMarginMM, 19);
  EXPECT_EQ(W->Print().TopMarginMM, 19);
  EXPECT_EQ(W->Print().BottomMarginMM, 25);
  EXPECT_EQ(W.Editor().TopMargin(), 5);
  EXPECT_FALSE(W->Print().MirrorMargins);
  EXPECT_EQ(W->FHeaderFooterSettings, Before);
  EXPECT_FALSE(W.Printer.Landscape());
  EXPECT_FALSE(W.Editor().Modified());
  EXPECT_EQ(W.Editor().DocProperties().Count(), 0);
}

TEST(PageSetup, HeaderAndFooterControlsFillTheSettings) {
  TWindowHome Home;
  TWindow W;
  QTest::keyClicks(W->headeredit, "Page &p of &P");
  QTest::keyClicks(W->FooterEdit, "Draft");
  W->cbHeaderAlign->setCurrentIndex(0);
  W->cbFooterAlign->setCurrentIndex(2);
  W->cbHeaderColor->setCurrentIndex(W->cbHeaderColor->findText("Red"));
  W->cbFooterColor->setCurrentIndex(W->cbFooterColor->findText("Navy"));
  W->cbHeaderFont->setCurrentText("Liberation Serif");
  W->cbFooterFont->setCurrentText("Liberation Mono");
  W->cbHOnFirstPage->setChecked(false);
  W->HPrintTypeGroup->setCurrentIndex(1);
  W->FPrintTypeGroup->setCurrentIndex(2);
  W->cbMirror->setChecked(true);
  W->cbPBackGround->setChecked(false);

  const mvx::app::THeaderFooterSettings& S = W->FHeaderFooterSettings;
  EXPECT_EQ(S.HeaderInfo.Text, "Page &p of &P");
  EXPECT_EQ(S.FooterInfo.Text, "Draft");
  EXPECT_EQ(S.HeaderInfo.Alignment, 0);
  EXPECT_EQ(S.FooterInfo.Alignment, 2);
  EXPECT_EQ(S.HeaderInfo.FontColor, clRed);
  EXPECT_EQ(S.FooterInfo.FontColor, clNavy);
  EXPECT_EQ(S.HeaderInfo.FontName, "Liberation Serif");
  EXPECT_EQ(S.FooterInfo.FontName, "Liberation Mono");
  EXPECT_FALSE(S.HeaderInfo.PrintOnFirstPage);
  EXPECT_TRUE(S.FooterInfo.PrintOnFirstPage);
  EXPECT_EQ(S.HeaderPrintType, 1);
  EXPECT_EQ(S.FooterPrintType, 2);
  EXPECT_TRUE(W->Print().MirrorMargins);
  EXPECT_TRUE(W->Print().TransparentBackground());
  EXPECT_TRUE(W->FooterEdit->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(W.Editor().DocProperties().Strings(0), "HeaderText=Page &p of &P");

  // A new document shows its settings again, colours and all.
  W->cbFooterColor->setCurrentIndex(W->cbFooterColor->findText("Teal"));
  W->SetPageMarginUnits();
  EXPECT_EQ(W->cbHeaderColor->currentText(), "Red");
  EXPECT_EQ(W->cbFooterColor->currentText(), "Teal");
}

TEST(PageSetup, ClickingThePictureTurnsThePrinterAndTheTextWidth) {
  // The window's fake printer: A4 at 96 dpi, no offsets; margins 19 mm (72 pixels) each side,
  // the editor's own 5 pixels each side.
  struct TCase {
    const char* Orientation;
    bool Landscape;
    int MaxTextWidth;
  };
  const TCase Cases[] = {{"Landscape", true, 1123 - 144 - 10}, {"Portrait", false, 794 - 144 - 10}};
  TWindowHome Home;
  TWindow W;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Orientation);
    QTest::mouseClick(W->Image5, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(W->cbOrientation->currentIndex(), Case.Landscape ? 1 : 0);
    EXPECT_EQ(W->cbOrientation->currentText().toStdString(), Case.Orientation);
    EXPECT_EQ(W.Printer.Landscape(), Case.Landscape);
    EXPECT_EQ(W->Image5->property("Orientation").toString().toStdString(), Case.Orientation);
    EXPECT_EQ(W.Editor().MaxTextWidth(), Case.MaxTextWidth);
  }
}

TEST(PageSetup, TheTextWidthIsThePrintableWidthLessWhatTheMarginsTake) {
  // A4 at 300 dpi: 2480 device pixels wide, 19 mm margins are 224 of them. A margin inside
  // the strip the device cannot print costs nothing more (no negative loss).
  struct TCase {
    const char* Name;
    int Offset;  // device pixels on each side
    bool Installed;
    int MaxTextWidth;  // screen pixels; 0: as it was
  };
  const TCase Cases[] = {
      {"no unprintable strip", 0, true, 650 - 10},              // 2480 - 448 = 2032 -> 650
      {"a strip inside the margins", 100, true, 650 - 10},      // the same 2032
      {"a strip wider than the margins", 300, true, 602 - 10},  // 2480 - 600 = 1880 -> 602
      {"no printer installed", 300, false, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMVFakePrinter Printer(300, 300, 2480, 3508, Case.Offset, Case.Offset);
    Printer.IsInstalled = Case.Installed;
    TPrinterWindow W(Printer);
    const int Before = W.Editor().MaxTextWidth();
    W->prLeft->setValue(W->prLeft->value());  // no change: nothing happens
    W->cbMirror->setChecked(true);            // a change: the width is fitted again
    EXPECT_EQ(W.Editor().MaxTextWidth(), Case.MaxTextWidth != 0 ? Case.MaxTextWidth : Before);
    // Printing goes with the printer.
    EXPECT_EQ(W->Actions().mvActionPrint1->isEnabled(), Case.Installed);
    W->Actions().UpdateStates();
    EXPECT_EQ(W->Actions().mvActionPrint1->isEnabled(), Case.Installed);
  }
}

TEST(PageSetup, PaperFormsComeFromThePrinter) {
  TMVFakePrinter Printer(96, 96, 794, 1123, 0, 0);
  Printer.Forms = {{"A4", 794, 1123}, {"Letter", 816, 1056}, {"A5", 559, 794}};
  TPrinterWindow W(Printer);
  int Asked = 0;
  int Answer = QDialog::Rejected;
  W->RunPrinterDialog = [&](QWidget& Dialog) {
    ++Asked;
    EXPECT_NE(qobject_cast<QPrintDialog*>(&Dialog), nullptr);
    return Answer;
  };
  const auto Forms = [&] {
    std::vector<std::string> Names;
    for (int I = 0; I < W->PageSizeCombo->count(); ++I)
      Names.push_back(W->PageSizeCombo->itemText(I).toStdString());
    return Names;
  };
  // A cancelled dialog changes nothing.
  const std::vector<std::string> Shown = Forms();
  W->PrinterSelection1Click();
  EXPECT_EQ(Forms(), Shown);

  Printer.SetPaperForm("A4");
  Answer = QDialog::Accepted;
  W->PrinterSelection1Click();
  EXPECT_EQ(Asked, 2);
  EXPECT_EQ(Forms(), (std::vector<std::string>{"A4", "Letter", "A5"}));
  EXPECT_EQ(W->PageSizeCombo->currentText(), "A4");

  // Letter chosen in landscape: the sheet and the text width follow.
  W->cbOrientation->setCurrentIndex(1);
  W->PageSizeCombo->setFocus();
  QTest::keyClick(W->PageSizeCombo, Qt::Key_Down);
  QApplication::processEvents();
  EXPECT_EQ(W->PageSizeCombo->currentText(), "Letter");
  EXPECT_EQ(Printer.PaperForm(), "Letter");
  EXPECT_EQ(Printer.DeviceCaps().PhysicalWidth, 1056);
  EXPECT_EQ(Printer.DeviceCaps().PhysicalHeight, 816);
  EXPECT_EQ(W.Editor().MaxTextWidth(), 1056 - 144 - 10);
}

}  // namespace
}  // namespace mvx::test
