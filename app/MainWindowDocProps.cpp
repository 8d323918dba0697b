// The document's property lines: the page set-up of the "Layout" tab, the print margins and
// the PDF subject, written into the editor's list before a save and applied from it after an
// open or a new document.
#include "app/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "engine/layout/PrintComponent.h"
#include "platform/StringList.h"

namespace mvx::app {

void TForm1::SaveDocProps() {
  TDocPropsState State = FHeaderFooter;
  State.Subject = Subject->text().toStdString();
  State.LeftMarginMM = FPrint->LeftMarginMM;
  State.TopMarginMM = FPrint->TopMarginMM;
  State.RightMarginMM = FPrint->RightMarginMM;
  State.BottomMarginMM = FPrint->BottomMarginMM;
  State.HeaderFont = cbHeaderFont->currentText().toStdString();
  State.FooterFont = cbFooterFont->currentText().toStdString();
  State.HPrintType = HPrintTypeGroup->currentIndex();
  State.FPrintType = FPrintTypeGroup->currentIndex();
  mvx::app::SaveDocProps(State, MarrowViewEdit1.DocProperties());
}

void TForm1::LoadDocProps() {
  FUpdatingControls = true;
  bool WasEmpty = false;
  TDocPropsState State = mvx::app::LoadDocProps(MarrowViewEdit1.DocProperties(),
                                                defFont->text().toStdString(), WasEmpty);
  if (WasEmpty) {
    // A new document: the first-page flags are not part of its defaults and stay as they are.
    State.HeaderFP = FHeaderFooter.HeaderFP;
    State.FooterFP = FHeaderFooter.FooterFP;
  }
  HPrintTypeGroup->setCurrentIndex(State.HPrintType);
  FPrintTypeGroup->setCurrentIndex(State.FPrintType);
  FHeaderFooter = State;
  Subject->setText(QString::fromStdString(State.Subject));
  FPrint->LeftMarginMM = State.LeftMarginMM;
  FPrint->TopMarginMM = State.TopMarginMM;
  FPrint->RightMarginMM = State.RightMarginMM;
  FPrint->BottomMarginMM = State.BottomMarginMM;
  FPrint->HeaderYMM = 20;
  FPrint->FooterYMM = 20;
  cbHeaderAlign->setCurrentIndex(State.HeaderAlign);
  cbFooterAlign->setCurrentIndex(State.FooterAlign);
  // The text boxes show their text aligned as it prints: 0 left, 1 right, 2 centre.
  auto Alignment = [](int Align) {
    return Align == 1 ? Qt::AlignRight : Align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  };
  edHeader->setText(QString::fromStdString(State.HeaderText));
  edFooter->setText(QString::fromStdString(State.FooterText));
  edHeader->setAlignment(Alignment(State.HeaderAlign) | Qt::AlignVCenter);
  edFooter->setAlignment(Alignment(State.FooterAlign) | Qt::AlignVCenter);
  cbHOnFirstPage->setChecked(State.HeaderFP);
  cbFOnFirstPage->setChecked(State.FooterFP);
  cbHeaderFont->setCurrentText(QString::fromStdString(State.HeaderFont));
  cbFooterFont->setCurrentText(QString::fromStdString(State.FooterFont));
  ApplyPageMarginUnits();
  FUpdatingControls = false;
}

}  // namespace mvx::app
