// The main window's "Print Preview": the document's printed pages on sheets in the N-up window,
// and the buttons that open it.
#include "app/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <string>

#include "app/export/PdfExport.h"
#include "app/preview/NUp.h"
#include "app/preview/SheetPreview.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/layout/PrintComponent.h"
#include "platform/printing/Printer.h"

namespace mvx::app {

namespace {

QString Without(QString Text, QChar Removed) {
  return Text.remove(Removed);
}

}  // namespace

void TForm1::CreateNUpButtons() {
  auto Make = [this](const char* Name, QWidget* Parent) {
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(Name);
    Button->setText("Print Preview");
    connect(Button, &QToolButton::clicked, this, [this] { NUpPrintClick(); });
    return Button;
  };
  // Beside the print buttons of the File bar, as a picture: the bar shares its row with the
  // edit bar and has no room for one more caption.
  if (auto* FileBar = findChild<QToolBar*>("dxBarManager1Bar1")) {
    NUpPreview = Make("NUpPreview", FileBar);
    NUpPreview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    NUpPreview->setToolButtonStyle(Qt::ToolButtonIconOnly);
    NUpPreview->setIconSize(QSize(16, 16));
    NUpPreview->setFixedSize(24, btnPrint != nullptr ? btnPrint->sizeHint().height() : 24);
    QAction* Before = nullptr;
    for (QAction* Action : FileBar->actions())
      if (FileBar->widgetForAction(Action) == btnPdfPreview)
        Before = Action;
    if (Before != nullptr)
      FileBar->insertWidget(Before, NUpPreview);
    else
      FileBar->addWidget(NUpPreview);
  }
  if (auto* Layout = findChild<QWidget*>("TabLayout")) {
    NUpPreview2 = Make("NUpPreview2", Layout);
    if (auto* Grid = qobject_cast<QGridLayout*>(Layout->layout()))
      Grid->addWidget(NUpPreview2, 0, Grid->columnCount(), Qt::AlignLeft);
  }
}

void TForm1::NUpPrintClick() {
  TPrinter& Device = *FOptions.Printer;
  // Step 14 of the opener, whatever happens: the component lets go of the document, its page
  // event is unhooked and the printer takes back its orientation.
  struct TRestore {
    TMVPrint& Print;
    TPrinter& Device;
    bool Landscape;
    TMarrowViewEdit& Editor;
    ~TRestore() {
      Print.Clear();
      // The sheets were drawn from the printer's layout of the editor's own items.
      Editor.Format();
      Editor.Invalidate();
      Print.OnPagePrepaint = nullptr;
      Device.SetLandscape(Landscape);
    }
  } Restore{*FPrint, Device, Device.Landscape(), MarrowViewEdit1};

  FPrint->OnPagePrepaint = [this](TCustomMVPrint& Sender, int32_t PageNo, TCanvas& Canvas,
                                  bool Preview, const TRect& PageRect, const TRect& PrintAreaRect) {
    if (PagePrepaint)
      PagePrepaint(Sender, PageNo, Canvas, Preview, PageRect, PrintAreaRect);
  };
  FPrint->OnPrintComponent = [this](TCustomMVPrint&, IMVControl& PrintMe,
                                    std::unique_ptr<TBitmap>& Image, TCustomMainPtblMVData&) {
    MVPrint1PrintComponent(PrintMe, Image);
  };
  FPrint->AssignSource(MarrowViewEdit1.EditData());
  const int32_t Pages = FPrint->FormatPages();

  TNUp Window(*FPrint, Device, this);
  Window.ToPage->setMaximum(std::max(Pages, 1));
  Window.ToPage->setValue(std::max(Pages, 1));

  // The texts of the current language.
  const TLanguageTables& Language = TLanguageTables::Instance();
  auto S = [&](int Number) { return Language.S(Number); };
  Window.SetTitle(S(554));
  Window.ExitBtn->setToolTip(S(210));
  Window.FirstBtn->setToolTip(S(560));
  Window.PrevPage->setToolTip(S(561));
  Window.NextPage->setToolTip(S(562));
  Window.LastBtn->setToolTip(S(563));
  const QString PrintHint = Without(S(30), '&');
  Window.PrintButton->setToolTip(PrintHint);
  Window.Label6->setText(S(624));
  Window.ZoomComboBox->setItemText(7, S(555));
  Window.ZoomComboBox->setItemText(8, S(556));
  Window.ShowBorders->setText(" " + S(432) + " ");
  Window.PStyleCaption->setText(Without(PrintHint, '.') + " " + S(557));
  Window.ZoomComboBox->setCurrentIndex(8);

  Window.PrintJobTitle = FDocumentName;
  Window.DocumentFolder = FDocumentFolder;
  Window.Landscape = Device.Landscape();
  // The PDF tabs' settings; addresses in the drawn text become links when "Hyperlinks" is on.
  Window.PdfSettings = PdfExportSettings();
  Window.PdfSettings.AutoCreateURL = HyperLinkBox != nullptr && HyperLinkBox->isChecked();
  Window.RunFileWindow = [this](QFileDialog& Dialog) { return RunWindow(Dialog); };
  Window.AskDuplex = [&Window](const std::string& Text) {
    return SkinMessageBox(&Window, QString::fromStdString(Text), Window.Title(),
                          QMessageBox::Ok | QMessageBox::Cancel,
                          QMessageBox::Information) == QMessageBox::Ok;
  };
  Window.ShowFailure = [&Window](const std::string& Text) {
    SkinMessageBox(&Window, QString::fromStdString(Text), Window.Title(), QMessageBox::Ok,
                   QMessageBox::Warning);
  };
  Window.FinishSettingUp();
  if (RunNUpWindow)
    RunNUpWindow(Window);
  else
    Window.exec();
  Window.FormClose();
}

}  // namespace mvx::app
