// The document's property lines: the page set-up of the "Layout" tab (the header and footer
// settings), the print margins and the PDF subject, written into the editor's list before a
// save and applied from it after an open or a new document.
#include "app/MainWindow.h"

#include <QComboBox>
#include <QLineEdit>

#include "engine/layout/PrintComponent.h"
#include "platform/StringList.h"

namespace mvx::app {

void TForm1::SaveDocProps() {
  const THeaderFooterSettings& S = FHeaderFooterSettings;
  TDocPropsState State;
  State.HeaderText = S.HeaderInfo.Text;
  State.FooterText = S.FooterInfo.Text;
  State.Subject = Subject->text().toStdString();
  State.HeaderAlign = S.HeaderInfo.Alignment;
  State.FooterAlign = S.FooterInfo.Alignment;
  State.HeaderFP = S.HeaderInfo.PrintOnFirstPage;
  State.FooterFP = S.FooterInfo.PrintOnFirstPage;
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
  const TDocPropsState State = mvx::app::LoadDocProps(MarrowViewEdit1.DocProperties(),
                                                      defFont->text().toStdString(), WasEmpty);
  THeaderFooterSettings& S = FHeaderFooterSettings;
  S.HeaderPrintType = State.HPrintType;
  S.FooterPrintType = State.FPrintType;
  S.HeaderInfo.Text = State.HeaderText;
  S.FooterInfo.Text = State.FooterText;
  S.HeaderInfo.Alignment = State.HeaderAlign;
  S.FooterInfo.Alignment = State.FooterAlign;
  // A new document's defaults leave the first-page flags as they are.
  if (!WasEmpty) {
    S.HeaderInfo.PrintOnFirstPage = State.HeaderFP;
    S.FooterInfo.PrintOnFirstPage = State.FooterFP;
  }
  // The font names the lines give (the default font for a new document) are the boxes' and
  // the settings'.
  S.HeaderInfo.FontName = State.HeaderFont;
  S.FooterInfo.FontName = State.FooterFont;
  Subject->setText(QString::fromStdString(State.Subject));
  FPrint->LeftMarginMM = State.LeftMarginMM;
  FPrint->TopMarginMM = State.TopMarginMM;
  FPrint->RightMarginMM = State.RightMarginMM;
  FPrint->BottomMarginMM = State.BottomMarginMM;
  FPrint->HeaderYMM = 20;
  FPrint->FooterYMM = 20;
  // The Layout tab shows all of it.
  SetPageMarginUnits();
  FUpdatingControls = false;
}

}  // namespace mvx::app
