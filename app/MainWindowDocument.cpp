// The document in hand: its identity (file names, caption), its modified state in the status
// bar, and the first show's open or New.
#include "app/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include "app/actions/ActionsResource.h"
#include "app/shell/FileNames.h"
#include "app/ui/FileWindows.h"
#include "app/ui/Languages.h"
#include "app/ui/Ruler.h"
#include "engine/model/FontInfo.h"
#include "platform/StringList.h"
#include "platform/controls/QtHost.h"
#include "platform/printing/Printer.h"

namespace mvx::app {

namespace {

const char* const DefaultExtensions[] = {".mvd", ".mvc", ".rtf", ".xml"};

// The status bar's glyphs: a page with a band in the colour of its kind.
QPixmap Glyph(int Index) {
  static const QColor Colors[] = {Qt::gray,
                                  Qt::gray,
                                  QColor(40, 90, 200),
                                  QColor(90, 90, 90),
                                  QColor(200, 60, 40),
                                  Qt::gray,
                                  QColor(40, 150, 60),
                                  QColor(160, 90, 20),
                                  Qt::lightGray,
                                  Qt::gray,
                                  QColor(220, 140, 0),
                                  QColor(120, 120, 120)};
  QPixmap Picture(16, 16);
  Picture.fill(Qt::transparent);
  QPainter Painter(&Picture);
  Painter.setPen(QColor(80, 80, 80));
  Painter.setBrush(Qt::white);
  Painter.drawRect(2, 1, 11, 13);
  Painter.fillRect(4, 9, 8, 4, Colors[std::clamp(Index, 0, 11)]);
  return Picture;
}

}  // namespace

std::string TForm1::DefaultExtension() const {
  const int Format = DefFormat->currentIndex();
  return Format >= 0 && Format < 4 ? DefaultExtensions[Format] : ".mvd";
}

// --- Modified state and identity -------------------------------------------------------------

void TForm1::ShowModifiedState(bool Modified) {
  MarrowViewEdit1.SetModified(Modified);
  const std::string Extension = UpperExtension(FCurrentFileName);
  int Index = 8;
  if (Extension == ".MVC")
    Index = 6;
  else if (Extension == ".RTF")
    Index = 4;
  else if (Extension == ".XML")
    Index = 7;
  else if (Extension == ".MVD")
    Index = 2;
  else if (Extension == ".TXT")
    Index = 3;
  else {
    static const int ByFormat[] = {2, 6, 4, 7};
    const int Format = DefFormat->currentIndex();
    if (Format >= 0 && Format < 4)
      Index = ByFormat[Format];
  }
  PanelModifiedGlyph = Index;
  PanelModified->setPixmap(QPixmap());
  PanelModified->setText(Modified ? "Modified" : "");
  PanelModified->setToolTip(QString::fromStdString(FCurrentFileName));
  if (auto* Icon = findChild<QLabel*>("PanelModifiedGlyph"))
    Icon->setPixmap(Glyph(Index));
  InfoPanelGlyph = FDesignMode ? 10 : 11;
  InfoPanel->setPixmap(Glyph(InfoPanelGlyph));
  InfoPanel->setText("");
  // Save is there for a modified document only.
  btnSave->setEnabled(Modified);
  if (auto* Save = findChild<QAction*>("Save1"))
    Save->setEnabled(Modified);
  Ruler->update();
}

void TForm1::SetCurrentFileName(const std::string& Name) {
  FCurrentFileName = std::filesystem::path(Name).filename().string();
}

void TForm1::ResetDocument() {
  MarrowViewEdit1.Clear();
  MarrowViewEdit1.DocProperties().Clear();
  MarrowViewEdit1.SetBackgroundBitmap(nullptr);
  MarrowViewEdit1.Format();
  MarrowViewEdit1.DeleteUnusedStyles(true, true, true);
  FSavedFileName.clear();
  FControlCount = 0;
  ShowModifiedState(false);
}

void TForm1::mvActionSave1DocumentFileChange(TMarrowViewEdit& Editor, bool IsNew, int FileFormat,
                                             const std::string& FileName) {
  // Step 1.
  FSavedFileName = FileName;
  FSavedAsUnicodeText = false;
  FQuickFormatStyle = -1;
  // Steps 2 and 3: the name shown.
  const std::string Name =
      IsNew ? "Untitled" + DefaultExtension() : std::filesystem::path(FileName).filename().string();
  FDocumentName = Name;
  setWindowTitle(QString::fromStdString("MVX - " + Name));
  FDesignMode = false;
  PdfTitle->setText(QString::fromStdString(std::filesystem::path(Name).stem().string()));
  FDocumentPath = IsNew ? Name : (std::filesystem::path(FileName).parent_path() / Name).string();
  FOptions.Printer->SetTitle(Name);
  // Step 4.
  if (IsNew) {
    FDocumentPassword.clear();
    FSavedFileName.clear();
    Editor.DocProperties().Clear();
    LoadDocProps();
    // Text style 0 takes the default font and size (10 when the size is no number).
    if (Editor.Style() != nullptr && Editor.Style()->TextStyles().Count() > 0) {
      TFontInfo& Font = *Editor.Style()->TextStyles().Items(0);
      Font.SetFontName(defFont->text().toStdString());
      const std::string SizeText = defSize->text().toStdString();
      int Size = 10;
      const char* End = SizeText.data() + SizeText.size();
      auto [Stop, Error] = std::from_chars(SizeText.data(), End, Size);
      if (SizeText.empty() || Error != std::errc() || Stop != End)
        Size = 10;
      Font.SetSize(Size);
    }
    Editor.SetModified(false);
  } else {
    LoadDocProps();
  }
  // Step 5.
  SetCurrentFileName(Name);
  ShowModifiedState(false);
  MarrowViewEdit1CurTextStyleChanged();
  (void)FileFormat;
}

// --- The first show --------------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (FShown)
    return;
  // The command-line open, New and the printer's page run at the first show only: showing the
  // window again must not load the file over the user's edits.
  FShown = true;
  FormShow();
}

void TForm1::FormShow() {
  // Step 2: the document named on the command line, or a new one.
  if (!FOptions.Arguments.empty()) {
    MarrowViewEdit1.SetModified(false);
    FFileToOpen = FOptions.Arguments.front();
    FShowOpenWindow = false;
    Open1Click();
    move(pos() + QPoint(10, 10));
  } else {
    FActions.New();
  }
  // Step 3.
  ShowModifiedState(false);
  // Steps 5 and 6: the printer's paper and orientation.
  TakePrinterPage();
  FActions.UpdateStates();
  UpdateCommandStates();
  RefreshRuler();
}

void TForm1::TakePrinterPage() {
  const TDeviceCaps Caps = FOptions.Printer->DeviceCaps();
  const int Width = Caps.PhysicalWidth > 0 ? Caps.PhysicalWidth : Caps.Width;
  const int Height = Caps.PhysicalHeight > 0 ? Caps.PhysicalHeight : Caps.Height;
  const bool Landscape = Width > Height;
  // The paper forms the page-size list offers, and the printer's own.
  static const QPageSize::PageSizeId Forms[] = {
      QPageSize::A3,         QPageSize::A4,        QPageSize::A5,        QPageSize::B5,
      QPageSize::Letter,     QPageSize::Legal,     QPageSize::Executive, QPageSize::Tabloid,
      QPageSize::EnvelopeDL, QPageSize::Envelope10};
  const bool Updating = FUpdatingControls;
  FUpdatingControls = true;
  if (!FOptions.Printer->PaperForms().empty()) {
    // A printer that names its forms offers those.
    FillPaperForms();
    cbOrientation->setCurrentIndex(Landscape ? 1 : 0);
    ShowOrientation(Landscape);
    FUpdatingControls = Updating;
    return;
  }
  PageSizeCombo->clear();
  for (QPageSize::PageSizeId Id : Forms)
    PageSizeCombo->addItem(QPageSize::name(Id));
  QString Current;
  if (auto* Qt = dynamic_cast<TMVQtPrinter*>(FOptions.Printer))
    Current = Qt->QtPrinter().pageLayout().pageSize().name();
  else if (Caps.PixelsPerInchX > 0 && Caps.PixelsPerInchY > 0) {
    // The form the page's size is, portrait.
    const double WidthMM =
        std::min(Width, Height) * 25.4 / (Landscape ? Caps.PixelsPerInchY : Caps.PixelsPerInchX);
    const double HeightMM =
        std::max(Width, Height) * 25.4 / (Landscape ? Caps.PixelsPerInchX : Caps.PixelsPerInchY);
    const QPageSize Size(QSizeF(WidthMM, HeightMM), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    if (Size.id() != QPageSize::Custom)
      Current = QPageSize::name(Size.id());
  }
  // The last equal entry wins; none is selected when nothing matches.
  PageSizeCombo->setCurrentIndex(-1);
  for (int I = 0; I < PageSizeCombo->count(); ++I)
    if (PageSizeCombo->itemText(I) == Current)
      PageSizeCombo->setCurrentIndex(I);
  cbOrientation->setCurrentIndex(Landscape ? 1 : 0);
  ShowOrientation(Landscape);
  FUpdatingControls = Updating;
}

}  // namespace mvx::app
