/*
 * Lays out a preview dialog and turns its toolbar clicks into calls on the sheet preview it holds.
 * A page button calls SetCurrentPage; the preview answers through its OnChange callback, and
 * PrintPreviewChange then reads the preview again to set the page label and the buttons, so no
 * page number is kept here. Zooming goes through the combo box: both speed buttons select an item
 * and run the same handler. Printing borrows the printer's orientation for the length of the job.
 */
#include "app/preview/PdfPreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/preview/SheetPreview.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "platform/Exception.h"
#include "platform/printing/Printer.h"

namespace mvx::app {

namespace {

// The combo box index is used directly as an index here, so this order must match the items added
// in the constructor: item 4 reads "150%" and gives 150. The two fitting items follow the table.
constexpr int ZoomPercents[] = {50, 75, 100, 125, 150, 175, 200};
constexpr int ZoomPageWidthItem = 7, ZoomWholePageItem = 8, Zoom100Item = 2;

QToolButton* Button(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint) {
  auto* B = new QToolButton(Parent);
  B->setObjectName(Name);
  B->setText(Text);
  B->setToolTip(Hint);
  B->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return B;
}

}  // namespace

TPdfFrm::TPdfFrm(QWidget* Parent) : QDialog(Parent) {
  setObjectName("PdfFrm");
  setWindowTitle("Pdf Preview");
  resize(900, 700);
  auto* Column = new QVBoxLayout(this);
  auto* Bar = new QHBoxLayout;
  Column->addLayout(Bar);
  FirstBtn = Button(this, "FirstBtn", "|<", "First Page");
  PrevPage = Button(this, "PrevPage", "<", "Previous Page");
  PgNbr = new QLabel(this);
  PgNbr->setObjectName("PgNbr");
  PgNbr->setMinimumWidth(80);
  PgNbr->setAlignment(Qt::AlignCenter);
  NextPage = Button(this, "NextPage", ">", "Next Page");
  LastBtn = Button(this, "LastBtn", ">|", "Last Page");
  ZoomComboBox = new QComboBox(this);
  ZoomComboBox->setObjectName("ZoomComboBox");
  ZoomComboBox->addItems(
      {"50%", "75%", "100%", "125%", "150%", "175%", "200%", "Page Width", "Whole Page"});
  ZoomComboBox->setCurrentIndex(ZoomWholePageItem);
  bsSkinSpeedButton1 = Button(this, "bsSkinSpeedButton1", "Page Width", "Page Width");
  bsSkinSpeedButton2 = Button(this, "bsSkinSpeedButton2", "100%", "100%");
  PdfButton = Button(this, "PdfButton", "PDF", "Create PDF");
  PrintButton = Button(this, "PrintButton", "Print", "Send to Printer");
  ExitBtn = Button(this, "ExitBtn", "Exit", "Exit");
  for (QWidget* W : std::initializer_list<QWidget*>{FirstBtn, PrevPage, PgNbr, NextPage, LastBtn,
                                                    ZoomComboBox, bsSkinSpeedButton1,
                                                    bsSkinSpeedButton2, PdfButton, PrintButton})
    Bar->addWidget(W);
  Bar->addStretch(1);
  Bar->addWidget(ExitBtn);
  PrintPreview = new TSheetPreview(this);
  PrintPreview->setObjectName("PrintPreview");
  Column->addWidget(PrintPreview, 1);

  // Hooked up only now because PrintPreviewChange uses the label and the buttons, which must exist
  // by then.
  PrintPreview->OnChange = [this] { PrintPreviewChange(); };
  PrintPreview->ZoomWholePage();
  // activated fires for a user's choice only, not for setCurrentIndex, so code that selects an
  // item has to call ZoomComboBoxChange itself.
  connect(ZoomComboBox, &QComboBox::activated, this, [this] { ZoomComboBoxChange(); });
  connect(FirstBtn, &QToolButton::clicked, this, [this] { FirstBtnClick(); });
  connect(PrevPage, &QToolButton::clicked, this, [this] { PrevPageClick(); });
  connect(NextPage, &QToolButton::clicked, this, [this] { NextPageClick(); });
  connect(LastBtn, &QToolButton::clicked, this, [this] { LastBtnClick(); });
  connect(ExitBtn, &QToolButton::clicked, this, [this] { ExitBtnClick(); });
  connect(PdfButton, &QToolButton::clicked, this, [this] { PdfButtonClick(); });
  connect(PrintButton, &QToolButton::clicked, this, [this] { PrintButtonClick(); });
  connect(bsSkinSpeedButton1, &QToolButton::clicked, this, [this] { bsSkinSpeedButton1Click(); });
  connect(bsSkinSpeedButton2, &QToolButton::clicked, this, [this] { bsSkinSpeedButton2Click(); });
  // ResultExit equals QDialog::Rejected, so closing with Escape gives the same result as the Exit
  // button.
  setResult(ResultExit);
  PrintPreviewChange();
}

TPdfFrm::~TPdfFrm() = default;

// Printer is a plain field whose assignment notifies nobody, so the Print button is worked out
// again when the window appears.
void TPdfFrm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  PrintPreviewChange();
}

bool TPdfFrm::CanPrint() const {
  return Printer && Printer->Installed() && PrintPreview->TotalPages() > 0;
}

// NewPage raises OnChange for each sheet while the current page is still 0, so the label counts up
// as "0 of 1", "0 of 2"; the buttons wait for the call from EndDoc. Without sheets both numbers
// are 0 and the paging buttons are disabled.
void TPdfFrm::PrintPreviewChange() {
  const int32_t Current = PrintPreview->CurrentPage(), Total = PrintPreview->TotalPages();
  PgNbr->setText(QString::number(Current) + " of " + QString::number(Total));
  if (PrintPreview->Building())
    return;
  PrintButton->setEnabled(CanPrint() && !PrintPreview->Printing());
  PrevPage->setEnabled(Current > 1);
  FirstBtn->setEnabled(Current > 1);
  NextPage->setEnabled(Current < Total);
  LastBtn->setEnabled(Current < Total);
}

void TPdfFrm::ZoomComboBoxChange() {
  const int Item = ZoomComboBox->currentIndex();
  if (Item >= 0 && Item < int(std::size(ZoomPercents)))
    PrintPreview->SetZoom(ZoomPercents[Item]);
  else if (Item == ZoomPageWidthItem)
    PrintPreview->ZoomPageWidth();
  else if (Item == ZoomWholePageItem)
    PrintPreview->ZoomWholePage();
  // Takes the keyboard from the combo box, where arrow keys would go on changing the item.
  PrintPreview->setFocus();
}

void TPdfFrm::FirstBtnClick() {
  if (PrintPreview->TotalPages() > 0)
    PrintPreview->SetCurrentPage(1);
}

void TPdfFrm::PrevPageClick() {
  if (PrintPreview->CurrentPage() > 1)
    PrintPreview->SetCurrentPage(PrintPreview->CurrentPage() - 1);
}

void TPdfFrm::NextPageClick() {
  if (PrintPreview->CurrentPage() < PrintPreview->TotalPages())
    PrintPreview->SetCurrentPage(PrintPreview->CurrentPage() + 1);
}

void TPdfFrm::LastBtnClick() {
  if (PrintPreview->TotalPages() > 0)
    PrintPreview->SetCurrentPage(PrintPreview->TotalPages());
}

void TPdfFrm::ExitBtnClick() {
  done(ResultExit);
}

void TPdfFrm::PdfButtonClick() {
  done(ResultCreatePdf);
}

void TPdfFrm::PrintButtonClick() {
  if (PrintPreview->Building() || PrintPreview->Printing() || !CanPrint())
    return;
  // The sheets keep their orientation; the printer's is given back so that the page set-up
  // of the document does not change behind its back.
  const bool WasLandscape = Printer->Landscape();
  if (WasLandscape != PrintPreview->Landscape())
    Printer->SetLandscape(PrintPreview->Landscape());
  try {
    PrintPreview->Print(*Printer, PrintJobTitle, 1, PrintPreview->TotalPages(), 1, scAll);
  } catch (const Exception& Error) {
    // PrintSheets has already aborted the job and cleared its printing flag when the error
    // arrives, so only the message remains.
    SkinMessageBox(this, QString::fromStdString(Error.Message()),
                   TLanguageTables::Instance().S(226), QMessageBox::Ok, QMessageBox::Critical);
  }
  // Reached after a caught error too, so a failed job also gives the orientation back.
  if (Printer->Landscape() != WasLandscape)
    Printer->SetLandscape(WasLandscape);
  // Printing raises no OnChange, so the buttons are refreshed by hand.
  PrintPreviewChange();
}

void TPdfFrm::bsSkinSpeedButton1Click() {
  ZoomComboBox->setCurrentIndex(ZoomPageWidthItem);
  ZoomComboBoxChange();
}

void TPdfFrm::bsSkinSpeedButton2Click() {
  ZoomComboBox->setCurrentIndex(Zoom100Item);
  ZoomComboBoxChange();
}

}  // namespace mvx::app
