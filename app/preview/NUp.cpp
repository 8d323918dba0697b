/*
 * A dialog that places a document's pages on sheets, one, two or four at a time or as a booklet,
 * previews the sheets, and prints them or saves them as a metafile or PDF. Rebuild is the hub: it
 * takes the paper from the printer, has the sheets laid out and draws them into the preview. The
 * paper and layout it leaves in FPaper and FLayout are used again for the margin lines and the
 * PDF. No sheets are built before the dialog is first shown. The printer is turned to suit the
 * sheets while the dialog is open and set to the document's orientation on closing.
 */
#include "app/preview/NUp.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/preview/SheetPreview.h"
#include "engine/layout/PrintComponent.h"
#include "pdf/PDFDocument.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/Exception.h"
#include "platform/graphics/Canvas.h"
#include "platform/printing/Printer.h"

namespace mvx::app {

namespace {

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <class T> T* Named(T* Widget, const char* Name) {
  Widget->setObjectName(Name);
  return Widget;
}

// Made without a parent; the dialog's layout adopts the button later. With no hint the caption
// serves as tooltip.
QToolButton* Button(const char* Name, const QString& Text, const QString& Hint = {}) {
  auto* Result = Named(new QToolButton, Name);
  Result->setText(Text);
  Result->setToolTip(Hint.isEmpty() ? Text : Hint);
  return Result;
}

// A number as "##.##" formats it: at most two decimals, no trailing zeros, no leading zero.
QString Hundredths(int32_t Value) {
  // 850 gives "8.50", then "8.5"; 50 gives "0.50", "0.5" and then ".5". The point stops the loop,
  // so 1000 goes from "10.00" to "10." and keeps the zero of its whole part.
  QString Text = QString::number(Value / 100.0, 'f', 2);
  while (Text.endsWith('0'))
    Text.chop(1);
  if (Text.endsWith('.'))
    Text.chop(1);
  if (Text.startsWith("0."))
    Text.remove(0, 1);
  return Text;
}

// Name with its extension replaced by Extension (".pdf", ".emf").
std::string WithExtension(const std::string& Name, const std::string& Extension) {
  // A name without an extension gets one.
  return std::filesystem::path(Name).replace_extension(Extension).string();
}

}  // namespace

TNUp::TNUp(TCustomMVPrint& MVPrint1, TPrinter& Printer, QWidget* Parent)
    : QDialog(Parent), FPrint(MVPrint1), FPrinter(Printer) {
  setObjectName("NUp");
  setWindowTitle(FTitle);
  // The controls must exist before ConnectPreview, which hangs its callbacks on Preview.
  CreateControls();
  ConnectPreview();
  PrintButton->setEnabled(FPrinter.Installed());
}

TNUp::~TNUp() = default;

void TNUp::CreateControls() {
  Preview = Named(new TSheetPreview(this), "Preview");
  NPUp = Named(new QComboBox, "NPUp");
  // Mode casts the index to TNUpMode, so these items must stay in the order of that enumeration.
  NPUp->addItems({"1-Up", "2-Up", "4-Up", "Booklet"});
  ShowBorders = Named(new QCheckBox(" Borders "), "ShowBorders");
  Proportional = Named(new QCheckBox("Stretched"), "Proportional");
  LaserBox = Named(new QCheckBox("Laser Printer"), "LaserBox");
  // NPUpChange shows the boxes that suit the chosen mode.
  for (QCheckBox* Box : {ShowBorders, Proportional, LaserBox})
    Box->setVisible(false);
  FromPage = Named(new QSpinBox, "FromPage");
  ToPage = Named(new QSpinBox, "ToPage");
  for (QSpinBox* Spin : {FromPage, ToPage}) {
    // Rebuild widens the range once the number of sheets is known.
    Spin->setRange(1, 1);
    Spin->setValue(1);
  }
  NumCopies = Named(new QSpinBox, "NumCopies");
  NumCopies->setRange(1, 10000);
  NumCopies->setValue(1);
  PStyle = Named(new QComboBox, "PStyle");
  // The index is cast to TSheetChoice when printing, so the order matters here as well.
  PStyle->addItems({"All", "Odd", "Even"});
  PStyleCaption = Named(new QLabel("Print Pages:"), "PStyleCaption");
  Label6 = Named(new QLabel("Start with"), "Label6");
  ZoomComboBox = Named(new QComboBox, "ZoomComboBox");
  // ZoomComboBoxChange goes by position: 0 to 6 are the percentages, 7 is the page width and 8 the
  // whole page. The two zoom buttons set positions 7 and 2, so a new entry means changing those
  // places too.
  ZoomComboBox->addItems(
      {"50%", "75%", "100%", "125%", "150%", "175%", "200%", "Page Width", "Whole Page"});
  PgNbr = Named(new QLabel, "PgNbr");
  Label1 = Named(new QLabel, "Label1");
  PrintButton = Button("PrintButton", "Print");
  SaveEmf = Button("SaveEmf", "Emf");
  bsSkinSpeedButton1 = Button("bsSkinSpeedButton1", "PDF");
  FirstBtn = Button("FirstBtn", "|<", "First Page");
  PrevPage = Button("PrevPage", "<", "Prior Page");
  NextPage = Button("NextPage", ">", "Next Page");
  LastBtn = Button("LastBtn", ">|", "Last Page");
  bsSkinSpeedButton2 = Button("bsSkinSpeedButton2", "Width", "Page Width");
  bsSkinSpeedButton3 = Button("bsSkinSpeedButton3", "100", "100%");
  ExitBtn = Button("ExitBtn", "Exit");

  auto* Bar = new QHBoxLayout;
  for (QWidget* Widget : std::initializer_list<QWidget*>{NPUp,
                                                         ShowBorders,
                                                         Proportional,
                                                         LaserBox,
                                                         PStyleCaption,
                                                         PStyle,
                                                         Label6,
                                                         FromPage,
                                                         ToPage,
                                                         NumCopies,
                                                         PrintButton,
                                                         SaveEmf,
                                                         bsSkinSpeedButton1,
                                                         FirstBtn,
                                                         PrevPage,
                                                         PgNbr,
                                                         NextPage,
                                                         LastBtn,
                                                         ZoomComboBox,
                                                         bsSkinSpeedButton2,
                                                         bsSkinSpeedButton3,
                                                         Label1,
                                                         ExitBtn})
    Bar->addWidget(Widget);
  Bar->addStretch(1);
  // Installing the layout on the dialog makes the widgets in it the dialog's children, which are
  // deleted with it.
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Bar);
  Layout->addWidget(Preview, 1);

  // Connected last: filling an empty combo box moves its index from -1 to 0, which would otherwise
  // call these handlers during construction.
  connect(NPUp, &QComboBox::currentIndexChanged, this, [this] { NPUpChange(); });
  connect(ShowBorders, &QCheckBox::clicked, this, [this] { ShowBordersClick(); });
  connect(Proportional, &QCheckBox::clicked, this, [this] { ShowBordersClick(); });
  connect(PStyle, &QComboBox::currentIndexChanged, this, [this] { PStyleClick(); });
  connect(ZoomComboBox, &QComboBox::currentIndexChanged, this, [this] { ZoomComboBoxChange(); });
  connect(PrintButton, &QToolButton::clicked, this, [this] { PrintButtonClick(); });
  connect(SaveEmf, &QToolButton::clicked, this, [this] { SaveEmfClick(); });
  connect(bsSkinSpeedButton1, &QToolButton::clicked, this, [this] { SavePdfClick(); });
  connect(FirstBtn, &QToolButton::clicked, this, [this] { FirstBtnClick(); });
  connect(PrevPage, &QToolButton::clicked, this, [this] { PrevPageClick(); });
  connect(NextPage, &QToolButton::clicked, this, [this] { NextPageClick(); });
  connect(LastBtn, &QToolButton::clicked, this, [this] { LastBtnClick(); });
  // The zoom buttons go through the combo box, so it shows the zoom in force and one handler does
  // the work.
  connect(bsSkinSpeedButton2, &QToolButton::clicked, this,
          [this] { ZoomComboBox->setCurrentIndex(7); });
  connect(bsSkinSpeedButton3, &QToolButton::clicked, this,
          [this] { ZoomComboBox->setCurrentIndex(2); });
  connect(ExitBtn, &QToolButton::clicked, this, [this] { close(); });
}

void TNUp::ConnectPreview() {
  Preview->OnChange = [this] {
    // The page label follows the count while sheets are being made; the buttons wait, and Rebuild
    // updates them when it is done.
    PgNbr->setText(QString("%1 of %2").arg(Preview->CurrentPage()).arg(Preview->TotalPages()));
    if (Preview->Building())
      return;
    UpdateControls();
  };
  Preview->OnBeginDoc = [this] {
    setWindowTitle(FTitle + " - Creating pages...");
    PrintButton->setEnabled(false);
  };
  Preview->OnEndDoc = [this] {
    setWindowTitle(FTitle);
    // Asks EnablePrint instead of switching the button on, since there may be no printer or no
    // sheet.
    EnablePrint();
  };
  Preview->OnBeforePrint = [this] {
    // Override cursors are stacked by Qt, so this one needs the matching restore in OnAfterPrint.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setWindowTitle(FTitle + " - Preparing to print...");
    PrintButton->setEnabled(false);
  };
  Preview->OnAfterPrint = [this] {
    setWindowTitle(FTitle);
    QApplication::restoreOverrideCursor();
    EnablePrint();
  };
  Preview->OnPrintProgress = [this](int32_t PageNo, int32_t Percent) {
    setWindowTitle(QString("%1 - Printing page %2 of %3 (%%4 done)...")
                       .arg(FTitle)
                       .arg(PageNo)
                       .arg(Preview->TotalPages())
                       .arg(Percent));
  };
  // The printable area's edges, dotted across the whole paper, on every sheet shown.
  Preview->OnAnnotation = [this](TCanvas& Canvas, const TRect& Paper) {
    // FPaper is in hundredths of an inch measured from the paper's corner. The edges are therefore
    // converted to pixels here and moved by the corner of Paper when drawn.
    const TRect Area = {HundredthsToSheetPixels(FPaper.Printable.Left),
                        HundredthsToSheetPixels(FPaper.Printable.Top),
                        HundredthsToSheetPixels(FPaper.Printable.Right),
                        HundredthsToSheetPixels(FPaper.Printable.Bottom)};
    Canvas.Pen().SetColor(clSilver);
    Canvas.Pen().SetStyle(psDot);
    Canvas.Pen().SetWidth(0);
    for (const int32_t X : {Area.Left, Area.Right}) {
      Canvas.MoveTo(Paper.Left + X, Paper.Top);
      Canvas.LineTo(Paper.Left + X, Paper.Bottom);
    }
    for (const int32_t Y : {Area.Top, Area.Bottom}) {
      Canvas.MoveTo(Paper.Left, Paper.Top + Y);
      Canvas.LineTo(Paper.Right, Paper.Top + Y);
    }
    Label1->setText(PaperText());
  };
}

void TNUp::SetTitle(const QString& Title) {
  FTitle = Title;
  setWindowTitle(FTitle);
}

// While FSettingUp is set, changes of the mode and zoom boxes have no effect. This has to be
// called before the dialog is first shown, or the zoom applied by FormActivate is skipped.
void TNUp::FinishSettingUp() {
  FSettingUp = false;
}

TNUpMode TNUp::Mode() const {
  // An empty selection, index -1, counts as one-up.
  return TNUpMode(std::clamp(NPUp->currentIndex(), 0, int(nuBooklet)));
}

QString TNUp::PaperText() const {
  return Hundredths(Preview->PaperWidth()) + "\" x " + Hundredths(Preview->PaperHeight()) + "\"";
}

// Qt sends this event at each showing; FormActivate does its work at the first.
void TNUp::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormActivate();
}

void TNUp::closeEvent(QCloseEvent* Event) {
  FormClose();
  QDialog::closeEvent(Event);
}

void TNUp::FormActivate() {
  if (!FFirstActivation)
    return;
  // Cleared before the call, because Rebuild returns at once while the flag is set.
  FFirstActivation = false;
  Rebuild();
  ZoomComboBoxChange();
}

void TNUp::FormClose() {
  if (FClosed)
    return;
  FClosed = true;
  // TakePaper may have turned the printer for the sheets; this gives it the orientation of the
  // document's pages. FClosed keeps a second close from doing so again.
  FPrinter.SetLandscape(Landscape);
}

// One and four to a sheet keep the pages' orientation, two to a sheet and booklets turn it;
// the printer turns with the sheets so that a print fills its page.
void TNUp::Rebuild() {
  // Before the first showing, a changed control just keeps its new setting, which the first build
  // then reads.
  if (FFirstActivation)
    return;
  // The paper comes first: BuildPages lays out on FPaper, and the preview needs its size before
  // pages are added.
  TakePaper(SheetLandscape(Mode(), Landscape));
  Preview->BeginDoc();
  try {
    BuildPages();
  } catch (...) {
    // The preview must leave its building state on failure too, since printing is refused while it
    // builds.
    Preview->EndDoc();
    throw;
  }
  Preview->EndDoc();
  // At least 1, so that the spin boxes keep a valid range when there are no sheets.
  const int Sheets = std::max(Preview->TotalPages(), 1);
  // The maximum goes before the value, because a spin box cuts a value down to its present range.
  ToPage->setMaximum(Sheets);
  ToPage->setValue(Sheets);
  FromPage->setMaximum(Sheets);
  FromPage->setValue(1);
  UpdateControls();
  Label1->setText(PaperText());
}

// The paper and its printable area come from the printer in the sheets' orientation; without
// a printer the preview's own paper, all of it printable.
void TNUp::TakePaper(bool SheetTurned) {
  // Turned before its capabilities are read, so that they describe the page in the sheets'
  // orientation.
  FPrinter.SetLandscape(SheetTurned);
  TNUpPaper Paper;
  if (FPrinter.Installed())
    Paper = PaperOfDevice(FPrinter.DeviceCaps());
  if (Paper.Width <= 0 || Paper.Height <= 0) {
    // Taken upright whatever way the preview last stood; the swap below turns it when the sheets
    // lie on their side.
    Paper.Width = std::min(Preview->PaperWidth(), Preview->PaperHeight());
    Paper.Height = std::max(Preview->PaperWidth(), Preview->PaperHeight());
    Paper.Printable = {};
  }
  // A device that does not turn its page still gets sheets of the wanted orientation.
  if ((Paper.Width > Paper.Height) != SheetTurned && Paper.Width != Paper.Height) {
    // The printable area is swapped along with the sides: 850 x 1100 with area (25, 50, 825, 1050)
    // becomes 1100 x 850 with (50, 25, 1050, 825). Square paper has nothing to turn and is left
    // out by the condition.
    std::swap(Paper.Width, Paper.Height);
    const TRect Area = Paper.Printable;
    Paper.Printable = {Area.Top, Area.Left, Area.Bottom, Area.Right};
  }
  if (Paper.Printable.IsEmpty())
    Paper.Printable = {0, 0, Paper.Width, Paper.Height};
  FPaper = Paper;
  Preview->SetPaperSize(Paper.Width, Paper.Height);
}

void TNUp::BuildPages() {
  TNUpInput Input;
  Input.Mode = Mode();
  Input.Pages = FPrint.GetPagesCount();
  Input.PagesLandscape = Landscape;
  Input.PageWidth = FPrint.GetFullPageWidth();
  Input.PageHeight = FPrint.GetFullPageHeight();
  Input.PaperWidth = FPaper.Width;
  Input.PaperHeight = FPaper.Height;
  Input.Printable = FPaper.Printable;
  Input.Stretched = Proportional->isChecked();
  // Kept in a field because DrawSheet takes the dividers from it and MakePdf the sheets, which
  // gives the PDF the same cells as the preview.
  FLayout = LayOutSheets(Input);
  for (const TNUpSheet& Sheet : FLayout.Sheets)
    DrawSheet(Preview->NewPage(), Sheet, 96);
}

// The pages of Sheet, and the dividers when "Borders" is on, on a canvas of Resolution units
// to the inch.
void TNUp::DrawSheet(TCanvas& Canvas, const TNUpSheet& Sheet, int32_t Resolution) {
  // A slot whose number is outside 1 to the page count stays blank.
  for (const TNUpSlot& Slot : Sheet.Slots)
    if (Slot.Page >= 1 && Slot.Page <= FPrint.GetPagesCount())
      FPrint.DrawPreview(Slot.Page, Canvas, HundredthsToUnits(Slot.Place, Resolution));
  if (!ShowBorders->isChecked() || Mode() == nuOneUp)
    return;
  Canvas.Pen().SetColor(clSilver);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetWidth(1);
  for (const TNUpLine& Line : FLayout.Dividers) {
    // The two ends travel as corners of a rectangle, so they go through the same conversion as the
    // page cells and meet them at any resolution.
    const TRect Ends = HundredthsToUnits({Line.X1, Line.Y1, Line.X2, Line.Y2}, Resolution);
    Canvas.MoveTo(Ends.Left, Ends.Top);
    Canvas.LineTo(Ends.Right, Ends.Bottom);
  }
}

void TNUp::EnablePrint() {
  // Called from several callbacks and from UpdateControls, so it tests the whole condition afresh
  // and does not depend on which of them comes last.
  PrintButton->setEnabled(FPrinter.Installed() && Preview->TotalPages() > 0 &&
                          !Preview->Building() && !Preview->Printing());
}

void TNUp::UpdateControls() {
  const int32_t Current = Preview->CurrentPage();
  const int32_t Total = Preview->TotalPages();
  PrevPage->setEnabled(Current > 1);
  FirstBtn->setEnabled(Current > 1);
  NextPage->setEnabled(Current < Total);
  LastBtn->setEnabled(Current < Total);
  SaveEmf->setEnabled(Total > 0);
  EnablePrint();
}

void TNUp::NPUpChange() {
  if (FSettingUp)
    return;
  const TNUpMode Chosen = Mode();
  // A booklet needs at least two sheets; with fewer the pages go two to a sheet.
  if (Chosen == nuBooklet && Preview->TotalPages() < 2) {
    // Without the blocker, setting the index would enter NPUpChange again and build the sheets
    // twice. The lines below call Mode again and so see the corrected choice.
    const QSignalBlocker Blocker(NPUp);
    NPUp->setCurrentIndex(nuTwoUp);
  }
  ShowBorders->setVisible(Mode() != nuOneUp);
  Proportional->setVisible(Mode() == nuTwoUp);
  LaserBox->setVisible(Mode() == nuBooklet);
  Rebuild();
  // Gives the keyboard to the preview, so that arrow keys no longer change the mode.
  Preview->setFocus();
}

// Serves both "Borders" and "Stretched". One-up draws no dividers and hides both boxes, so there
// is nothing to redo.
void TNUp::ShowBordersClick() {
  if (Mode() != nuOneUp)
    Rebuild();
}

void TNUp::PStyleClick() {
  // "Odd" and "Even" keep the range the user entered; going back to "All" selects every sheet
  // again.
  if (PStyle->currentIndex() != 0)
    return;
  FromPage->setValue(1);
  ToPage->setValue(std::max(Preview->TotalPages(), 1));
}

void TNUp::ZoomComboBoxChange() {
  if (FSettingUp)
    return;
  static constexpr int32_t Percents[] = {50, 75, 100, 125, 150, 175, 200};
  const int Index = ZoomComboBox->currentIndex();
  // Index -1, no selection, matches no branch and leaves the zoom alone.
  if (Index >= 0 && Index < 7)
    Preview->SetZoom(Percents[Index]);
  else if (Index == 7)
    Preview->ZoomPageWidth();
  else if (Index == 8)
    Preview->ZoomWholePage();
}

void TNUp::FirstBtnClick() {
  Preview->SetCurrentPage(1);
}
void TNUp::PrevPageClick() {
  Preview->SetCurrentPage(std::max(Preview->CurrentPage() - 1, 1));
}
void TNUp::NextPageClick() {
  Preview->SetCurrentPage(std::min(Preview->CurrentPage() + 1, Preview->TotalPages()));
}
void TNUp::LastBtnClick() {
  Preview->SetCurrentPage(Preview->TotalPages());
}

void TNUp::PrintButtonClick() {
  // Tested here again, as the button's state may be older than the printer's or the preview's.
  if (Preview->Building() || Preview->Printing() || !FPrinter.Installed() ||
      Preview->TotalPages() == 0)
    return;
  // The printer was turned elsewhere (a printer dialog): the sheets are made again for it.
  if (FPrinter.Landscape() != Preview->Landscape())
    Rebuild();
  try {
    // With "All", a booklet is printed in two passes. With "Odd" or "Even" it takes the ordinary
    // path below, which prints that choice within the range.
    if (Mode() == nuBooklet && PStyle->currentIndex() == 0) {
      ManualDuplex();
      return;
    }
    const TSheetChoice Choice = TSheetChoice(std::clamp(PStyle->currentIndex(), 0, int(scEven)));
    Preview->Print(FPrinter, PrintJobTitle, FromPage->value(), ToPage->value(), NumCopies->value(),
                   Choice);
  } catch (const Exception& Error) {
    // Errors from ManualDuplex arrive here as well, since it is called inside the same try.
    Fail(Error.Message());
  }
}

// A booklet on a one-sided printer: one side of every sheet, the paper put back, the other
// side. Each pass gives every sheet its copies, so every copy gets both sides.
void TNUp::ManualDuplex() {
  // The passes are worked out for the full set of sheets, so the range boxes are set to show just
  // that.
  const int32_t Sheets = Preview->TotalPages();
  FromPage->setMaximum(Sheets);
  ToPage->setMaximum(Sheets);
  ToPage->setValue(Sheets);
  FromPage->setValue(1);
  const bool Laser = LaserBox->isChecked();
  const TDuplexPasses Passes = ManualDuplexPasses(Sheets, NumCopies->value(), Laser);
  if (!Passes.First.empty())
    Preview->PrintSheets(FPrinter, PrintJobTitle, Passes.First);
  // The laser choice goes into the passes and into the instruction, so that the text fits the
  // order in which the sheets were printed.
  const std::string Text = Laser ? SDuplexLaser : SDuplexFlip;
  // AskDuplex, when set, replaces the message box. The question stands between the passes because
  // the paper has to be put back first; on Cancel the second side is not printed.
  const bool Go = AskDuplex ? AskDuplex(Text)
                            : QMessageBox::information(this, FTitle, QString::fromStdString(Text),
                                                       QMessageBox::Ok | QMessageBox::Cancel) ==
                                  QMessageBox::Ok;
  if (!Go)
    return;
  if (!Passes.Second.empty())
    Preview->PrintSheets(FPrinter, PrintJobTitle, Passes.Second);
}

// Asks for a name to save under, starting in DocumentFolder with Name filled in. FileName is
// written when the answer is true and left as it was otherwise; its extension is Extension
// whatever was typed.
bool TNUp::AskFile(const QString& Caption, const QString& Filter, const std::string& Name,
                   const std::string& Extension, std::string& FileName) {
  QFileDialog Dialog(this, Caption, QString::fromStdString(DocumentFolder), Filter);
  Dialog.setObjectName("SD");
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.selectFile(QString::fromStdString(Name));
  // RunFileWindow, when set, runs the dialog in place of exec and must answer with a dialog code.
  const int Result = RunFileWindow ? RunFileWindow(Dialog) : Dialog.exec();
  if (Result != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
    return false;
  FileName = WithExtension(Dialog.selectedFiles().front().toStdString(), Extension);
  return true;
}

void TNUp::SaveEmfClick() {
  const int32_t Sheet = Preview->CurrentPage();
  // Sheets count from 1, so a lower number means that there is none to save.
  if (Sheet < 1)
    return;
  std::string FileName;
  if (!AskFile("Save page", "Enhanced Meta File (*.emf)", NUpEmfFileName(PrintJobTitle, Sheet),
               ".emf", FileName))
    return;
  if (!Preview->SaveSheet(Sheet, FileName))
    Fail("Save failed");
}

void TNUp::SavePdfClick() {
  std::string FileName;
  if (!AskFile("Save file", " PDF Files (*.pdf)", NUpPdfFileName(PrintJobTitle, Mode()), ".pdf",
               FileName))
    return;
  MakePdf(FileName);
}

// Every sheet becomes a PDF page of the paper's size at 96 units to the inch, its pages drawn
// into the same cells as on the preview.
bool TNUp::MakePdf(const std::string& FileName) {
  TPDFDocument Pdf;
  try {
    // The settings and the file name are in place before StartDocument begins the output.
    ApplyPdfWriterSettings(Pdf, PdfSettings);
    Pdf.SetFileName(FileName);
    Pdf.StartDocument();
    // Cut to whole canvas units: 850 hundredths give 816, and 827 give 793 from 793.92.
    const double Width = std::trunc(FPaper.Width / 100.0 * PdfCanvasResolution);
    const double Height = std::trunc(FPaper.Height / 100.0 * PdfCanvasResolution);
    // The test for index 0 lets the loop run once for an empty layout, which leaves a PDF with one
    // blank page. The first page is there after StartDocument, so AddPage begins with the second.
    for (size_t Index = 0; Index == 0 || Index < FLayout.Sheets.size(); ++Index) {
      if (Index > 0)
        Pdf.AddPage();
      // Set for each page before its canvas is drawn on, so the sheet is drawn at its final size.
      Pdf.CurrentPage()->SetWidth(Width);
      Pdf.CurrentPage()->SetHeight(Height);
      if (Index < FLayout.Sheets.size())
        DrawSheet(*Pdf.GetCanvas(), FLayout.Sheets[Index], PdfCanvasResolution);
    }
    Pdf.FinishDocument();
    return true;
  } catch (const Exception& Error) {
    // An error before the document was started leaves nothing to cancel.
    if (Pdf.Active())
      Pdf.CancelDocument();
    Fail(Error.Message());
    return false;
  }
}

void TNUp::Fail(const std::string& Text) {
  // ShowFailure, when set, takes the message in place of the warning box.
  if (ShowFailure)
    ShowFailure(Text);
  else
    QMessageBox::warning(this, FTitle, QString::fromStdString(Text));
}

}  // namespace mvx::app
