// The main window's PDF export: the three PDF option tabs, the settings record read from them,
// and the run of the export with its status texts and messages.
#include "app/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "app/export/PdfExport.h"
#include "app/ui/BookmarkList.h"
#include "app/ui/FileWindows.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/layout/PrintComponent.h"
#include "pdf/PDFPage.h"

namespace mvx::app {

namespace {

// The order is the contract: PdfExportSettings stores the item index plus one as PageSizeCode, so
// "A4" at index 1 becomes code 2. The 19 entries match the count passed to ItemIndex there;
// insert, drop or move an entry and both need checking.
const QStringList PageSizes{"Letter",          "A4",          "A3",          "Legal",
                            "B5",              "C5",          "8x11",        "B4",
                            "A5",              "Folio",       "Executive",   "Envelope B4",
                            "Envelope B5",     "Envelope C6", "Envelope DL", "Envelope Monarch",
                            "Envelope #9",     "Envelope #10", "Envelope #11"};
// Paired by position with the Options table in PdfExportSettings, so "Copy" at index 2 stands for
// coCopyInformation. Reorder both together.
const QStringList ProtectNames{"Printing", "Modify", "Copy", "Annotation"};
// Paired by position with the Views table in PdfExportSettings.
const QStringList ViewNames{"Hide Toolbar", "Hide Menubar", "Fit in Window", "Center in Window"};

// Hands the same pointer back with its own type, so a widget can be created, named and stored or
// placed in one expression.
template <class T> T* Named(T* Widget, const char* Name) {
  Widget->setObjectName(Name);
  return Widget;
}

// Filling an empty combo box makes its first item current, so a list starts at index 0 unless the
// caller selects another one.
QComboBox* NamedList(const char* Name, const QStringList& Items, QWidget* Parent) {
  auto* Box = Named(new QComboBox(Parent), Name);
  Box->addItems(Items);
  return Box;
}

// A titled group of check boxes, one per text, named by the text.
QGroupBox* CheckGroup(const char* Name, const QString& Title, const QStringList& Texts,
                      std::vector<QCheckBox*>& Boxes, QWidget* Parent) {
  auto* Group = Named(new QGroupBox(Title, Parent), Name);
  auto* Column = new QVBoxLayout(Group);
  for (const QString& Text : Texts) {
    auto* Box = new QCheckBox(Text, Group);
    Box->setObjectName(Text);
    Column->addWidget(Box);
    // Boxes is appended to in the order of Texts. It must come in empty, because PdfExportSettings
    // reads each box's meaning from its position.
    Boxes.push_back(Box);
  }
  return Group;
}

// Scope guard for the hourglass. Qt keeps override cursors on a stack, so each set needs exactly
// one restore; copying is deleted because a copy's destructor would pop a cursor it never pushed.
class TWaitCursor {
public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The item index of Box when it lies in 0..Count-1, else -1.
int ItemIndex(const QComboBox* Box, int Count) {
  // A missing box and a box with nothing selected both come out as -1, which callers take as
  // "leave the setting at its default".
  const int Index = Box ? Box->currentIndex() : -1;
  return Index >= 0 && Index < Count ? Index : -1;
}

// A missing field reads as empty text; otherwise the result is UTF-8.
std::string Text(const QLineEdit* Edit) {
  return Edit ? Edit->text().toStdString() : std::string();
}

// "3" or "3, 5 and 7".
std::string PageList(const std::vector<int32_t>& Pages) {
  std::string List;
  // The separator goes in front of each number but the first. For {3, 5, 7}, I = 1 gives ", "
  // since 2 is not the size, and I = 2 gives " and " since 3 is. An empty list gives empty text.
  for (size_t I = 0; I < Pages.size(); ++I) {
    if (I > 0)
      List += I + 1 == Pages.size() ? " and " : ", ";
    List += std::to_string(Pages[I]);
  }
  return List;
}

}  // namespace

// --- The tabs --------------------------------------------------------------------------------

void TForm1::CreatePdfTabs(QTabWidget& Pages) {
  auto* Pdf = Named(new QWidget(&Pages), "TabPdfOptions");
  auto* PdfForm = new QGridLayout(Pdf);
  cmbPdfPageSize = NamedList("cmbPdfPageSize", PageSizes, Pdf);
  rgPageOrientation = NamedList("rgPageOrientation", {"Portrait", "Landscape"}, Pdf);
  PageModeBox = NamedList("PageModeBox", {"Normal", "Thumbnails", "Full Screen"}, Pdf);
  FontEmbedBox = NamedList(
      "FontEmbedBox", {"Full Font Set", "Full Charset", "Used Glyphs Only", "Not Embedded"}, Pdf);
  // Index 2 is "Used Glyphs Only", read back as fetUsedGlyphsOnly.
  FontEmbedBox->setCurrentIndex(2);
  rgPageLayout = NamedList("rgPageLayout", {"Single Page", "Continuous", "Two Column"}, Pdf);
  // Index 1 is "Continuous", read back as plOneColumn.
  rgPageLayout->setCurrentIndex(1);
  verInfo = NamedList("verInfo", {"Acrobat 4+", "Acrobat 5+"}, Pdf);
  verInfo->setCurrentIndex(1);
  JpgQuality = Named(new QSpinBox(Pdf), "JpgQuality");
  // The range also bounds JPEGQuality in the settings record, which takes the value unchecked.
  JpgQuality->setRange(1, 100);
  JpgQuality->setValue(80);
  AutoLaunch = Named(new QCheckBox("AutoLaunch", Pdf), "AutoLaunch");
  HyperLinkBox = Named(new QCheckBox("Hyperlinks", Pdf), "HyperLinkBox");
  HyperLinkBox->setChecked(true);
  CreateHLBox = Named(new QCheckBox("Create Hyperlink", Pdf), "CreateHLBox");
  CreateHLBox->setChecked(true);
  PdfSave = Named(new QToolButton(Pdf), "PdfSave");
  PdfSave->setText("Save");
  PdfSave->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto Label = [Pdf](const char* Name, const char* Text) {
    return Named(new QLabel(Text, Pdf), Name);
  };
  PdfForm->addWidget(Label("LblPdfPageSize", "Page Size"), 0, 1);
  PdfForm->addWidget(cmbPdfPageSize, 0, 2);
  PdfForm->addWidget(Label("LblPdfOrientation", "Orientation"), 1, 1);
  PdfForm->addWidget(rgPageOrientation, 1, 2);
  PdfForm->addWidget(Label("LblPdfFont", "Font"), 2, 1);
  PdfForm->addWidget(FontEmbedBox, 2, 2);
  PdfForm->addWidget(Label("LblPdfPageMode", "Page Mode"), 0, 3);
  PdfForm->addWidget(PageModeBox, 0, 4);
  PdfForm->addWidget(Label("LblPdfLayout", "Layout"), 1, 3);
  PdfForm->addWidget(rgPageLayout, 1, 4);
  PdfForm->addWidget(Label("LblPdfVersion", "Version"), 2, 3);
  PdfForm->addWidget(verInfo, 2, 4);
  PdfForm->addWidget(HyperLinkBox, 0, 5);
  PdfForm->addWidget(CreateHLBox, 1, 5);
  PdfForm->addWidget(AutoLaunch, 2, 5);
  PdfForm->addWidget(Label("LblJpgQuality", "JPEG Quality"), 0, 6);
  PdfForm->addWidget(JpgQuality, 0, 7);
  PdfForm->addWidget(PdfSave, 2, 7);
  // The empty column after the last used one takes the spare width, so the controls stay packed to
  // the left.
  PdfForm->setColumnStretch(8, 1);
  Pages.addTab(Pdf, "PDF Options");
  connect(PdfSave, &QToolButton::clicked, this, [this] { ConvertoPDF1Click(); });

  auto* Protection = Named(new QWidget(&Pages), "TabProtection");
  auto* ProtectionGrid = new QGridLayout(Protection);
  EnableProtection = Named(new QCheckBox("Enable", Protection), "EnableProtection");
  // Fills ProtectItems, which PdfExportSettings later walks by index.
  ProtectBox = CheckGroup("ProtectBox", "Permissions", ProtectNames, ProtectItems, Protection);
  UPassword = Named(new QLineEdit(Protection), "UPassword");
  OPassword = Named(new QLineEdit(Protection), "OPassword");
  for (QLineEdit* Password : {UPassword, OPassword}) {
    Password->setEchoMode(QLineEdit::Password);
    // Asks input methods not to predict or store what is typed here, which the echo mode alone
    // does not do.
    Password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                  Qt::ImhNoPredictiveText);
  }
  ProtectionGrid->addWidget(EnableProtection, 0, 0);
  // Spans three rows so that the two password rows sit beside the group, below the "Enable" box.
  ProtectionGrid->addWidget(ProtectBox, 1, 0, 3, 1);
  ProtectionGrid->addWidget(Named(new QLabel("User Password", Protection), "bsSkinStdLabel3"), 1, 1);
  ProtectionGrid->addWidget(UPassword, 1, 2);
  ProtectionGrid->addWidget(Named(new QLabel("Owner Password", Protection), "bsSkinStdLabel4"), 2, 1);
  ProtectionGrid->addWidget(OPassword, 2, 2);
  ProtectionGrid->setColumnStretch(3, 1);
  Pages.addTab(Protection, "PDF Protection");
  connect(EnableProtection, &QCheckBox::toggled, this, [this] { EnableProtectionClick(); });
  // The toggled signal fires on a change only, so this first call brings the group and the
  // password fields in line with the box as it starts out.
  EnableProtectionClick();

  auto* UserInfo = Named(new QWidget(&Pages), "TabUserInfo");
  auto* UserGrid = new QHBoxLayout(UserInfo);
  auto* UserForm = new QFormLayout();
  PdfTitle = Named(new QLineEdit(UserInfo), "Title");
  Author = Named(new QLineEdit(UserInfo), "Author");
  Subject = Named(new QLineEdit(UserInfo), "Subject");
  KeyWords = Named(new QLineEdit(UserInfo), "KeyWords");
  UserForm->addRow(Named(new QLabel("Title:", UserInfo), "cxLabel3"), PdfTitle);
  UserForm->addRow(Named(new QLabel("Author:", UserInfo), "LblAuthor"), Author);
  UserForm->addRow(Named(new QLabel("Subject:", UserInfo), "cxLabel4"), Subject);
  UserForm->addRow(Named(new QLabel("Keywords:", UserInfo), "cxLabel5"), KeyWords);
  UserGrid->addLayout(UserForm, 1);
  ViewBox = CheckGroup("ViewBox", "Viewer", ViewNames, ViewItems, UserInfo);
  UserGrid->addWidget(ViewBox);
  Pages.addTab(UserInfo, "PDF User Info");
}

// Disabling keeps the ticks and the typed passwords, so they are back when protection is enabled
// again; PdfExportSettings passes over them while the box is off.
void TForm1::EnableProtectionClick() {
  const bool On = EnableProtection->isChecked();
  ProtectBox->setEnabled(On);
  UPassword->setEnabled(On);
  OPassword->setEnabled(On);
}

void TForm1::PdfMarrowviewReadHyperlink(TCustomMarrowView&, const std::string& Target,
                                        const std::string&, TMVLoadFormat, int32_t&,
                                        TMVTag& ItemTag, std::string&) {
  // The link's target itself becomes the item's tag; the remaining arguments are left as they
  // came.
  ItemTag = Target;
}

// --- The settings record ---------------------------------------------------------------------

TPdfExportSettings TForm1::PdfExportSettings() const {
  // Starts from the record's own defaults. A combo box that is missing or has no valid selection
  // leaves its field at that default.
  TPdfExportSettings S;
  if (const int Size = ItemIndex(cmbPdfPageSize, 19); Size >= 0)
    S.PageSizeCode = Size + 1;
  if (const int Orientation = ItemIndex(rgPageOrientation, 2); Orientation >= 0)
    S.Orientation = uint8_t(Orientation);
  // The margins are lengths on paper: canvas units of the PDF's 96 per inch, whatever the
  // screen's resolution.
  auto Margin = [this](const QDoubleSpinBox* Spin) {
    // A missing spin box counts as a margin of 0. The value goes from display units through
    // millimetres to PDF units.
    return Spin ? MMToPdfUnits(DisplayUnitsToMM(Spin->value())) : 0;
  };
  S.MarginLeft = Margin(prLeft);
  // Only the top margin is raised to 0 here; the others go in as converted.
  S.MarginTop = std::max(0, Margin(prTop));
  S.MarginRight = Margin(prRight);
  S.MarginBottom = Margin(prBottom);
  // Half the header height. Dividing by 2.0 keeps the fraction for rounding: 25 units give 12.5,
  // stored as 13, where integer division would give 12.
  S.ExtraAreaHeight = int32_t(std::lround(MMToPdfUnits(Print().HeaderYMM) / 2.0));
  S.ViewLeftMargin = MarrowViewEdit1.LeftMargin();
  S.ViewRightMargin = MarrowViewEdit1.RightMargin();
  S.ViewTopMargin = MarrowViewEdit1.TopMargin();
  S.ViewBottomMargin = MarrowViewEdit1.BottomMargin();

  // This table and the ones below follow the item order of their boxes in CreatePdfTabs; the count
  // given to ItemIndex keeps the lookup inside the table.
  static const TPageMode Modes[] = {pmUseNone, pmUseThumbs, pmFullScreen};
  if (const int Mode = ItemIndex(PageModeBox, 3); Mode >= 0)
    S.PageMode = Modes[Mode];
  static const TPageLayout Layouts[] = {plSinglePage, plOneColumn, plTwoColumnRight};
  if (const int Layout = ItemIndex(rgPageLayout, 3); Layout >= 0)
    S.PageLayout = Layouts[Layout];
  if (const int Version = ItemIndex(verInfo, 2); Version >= 0)
    S.Version = Version == 0 ? v13 : v14;
  static const TPDFFontEmbeddingType Embedding[] = {fetFullFont, fetFullCharset,
                                                    fetUsedGlyphsOnly, fetNotEmbed};
  if (const int Style = ItemIndex(FontEmbedBox, 4); Style >= 0)
    S.EmbeddingStyle = Embedding[Style];
  if (JpgQuality)
    S.JPEGQuality = JpgQuality->value();
  S.Hyperlinks = HyperLinkBox && HyperLinkBox->isChecked();
  // Needs both boxes: with "Hyperlinks" off, a ticked "Create Hyperlink" has no effect.
  S.AutoCreateURL = S.Hyperlinks && CreateHLBox && CreateHLBox->isChecked();
  S.AutoLaunch = AutoLaunch && AutoLaunch->isChecked();

  static const TViewerPreference Views[] = {vpHideToolBar, vpHideMenuBar, vpFitWindow,
                                            vpCenterWindow};
  // The bound of 4 is the length of Views, so a longer ViewItems cannot read past the table.
  for (size_t I = 0; I < ViewItems.size() && I < 4; ++I)
    if (ViewItems[I]->isChecked())
      S.ViewerPreferences.Include(Views[I]);
  S.ProtectionEnabled = EnableProtection && EnableProtection->isChecked();
  // Permissions and passwords are copied under this condition alone, so text left in the disabled
  // fields does not reach the record.
  if (S.ProtectionEnabled) {
    static const TPDFCriptoOption Options[] = {coPrint, coModifyStructure, coCopyInformation,
                                               coModifyAnnotation};
    for (size_t I = 0; I < ProtectItems.size() && I < 4; ++I)
      if (ProtectItems[I]->isChecked())
        S.ProtectionOptions.Include(Options[I]);
    S.OwnerPassword = Text(OPassword);
    S.UserPassword = Text(UPassword);
  }
  S.Title = Text(PdfTitle);
  S.Author = Text(Author);
  S.Subject = Text(Subject);
  S.Keywords = Text(KeyWords);
  S.Creator = "Marrowlet Vantor v4";
  return S;
}

// --- The run ---------------------------------------------------------------------------------

void TForm1::ConvertoPDF1Click() {
  // Shared entry for the "Save" button and for the preview window's request to create the PDF. The
  // result can be dropped because ExportPdf reports the outcome to the user itself.
  ExportPdf();
}

TPdfExportResult TForm1::ExportPdf() {
  TPdfExportResult Result;
  // The output file.
  TSaveFrm& Window = *SaveFrm;
  // With the flag off, no window opens and the name already in ChosenFileName is used. A caller
  // that clears the flag must set that name first.
  if (FAskPdfFileName) {
    Window.SetTypes({"Portable Document Format (*.pdf)"});
    PrepareSaveWindow(Window, "*.pdf");
    // Proposes the document's own name with the extension swapped: "docs/Report.txt" gives
    // "Report.pdf". A document without a path gets "NewPdf.pdf".
    const std::string Name = std::filesystem::path(FDocumentPath).filename().string();
    Window.SetFileName(Name.empty() ? std::string("NewPdf.pdf")
                                    : std::filesystem::path(Name).replace_extension(".pdf").string());
    if (RunWindow(Window) != QDialog::Accepted)
      Window.ChosenFileName.clear();
    // The Save As window shows all its types again.
    Window.SetTypes({});
  }
  // Skipping the question holds for one run. The flag is set back before the early returns below,
  // so a cancelled or refused run resets it too.
  FAskPdfFileName = true;
  const std::string FileName = Window.ChosenFileName;
  // An empty name is the sign of cancelling, which is why a window not accepted clears
  // ChosenFileName: a name from an earlier save must not be written to.
  if (FileName.empty()) {
    Result.Cancelled = true;
    return Result;
  }

  TPdfExportSettings Settings = PdfExportSettings();
  Settings.FileName = FileName;
  FCheckBoxCount = FTextFieldCount = FComboBoxCount = FMemoCount = 0;
  // Checked before the bookmark list is touched, so refused margins leave it as it was.
  if (const std::string Margins = PdfMarginsMessage(Settings); !Margins.empty()) {
    SkinMessageBox(this, QString::fromStdString(Margins), TLanguageTables::Instance().S(226),
                   QMessageBox::Ok);
    Result.Failure = Margins;
    return Result;
  }

  // Created after the file window and the margins message, so neither comes up under the
  // hourglass. Every later way out restores the cursor.
  const TWaitCursor Hourglass;
  // Emptied first so that FHasBookmarks speaks for this document and not for names left from an
  // earlier fill.
  frmList->Clear();
  FillBookmarkList(MarrowViewEdit1.MVData());
  FHasBookmarks = !frmList->Names().empty();

  TPdfExportEvents Events;
  Events.Progress = [this](const std::string& Text) {
    InfoPanel->setText(QString::fromStdString(Text));
    // Paints at once; the export keeps this thread busy, and a plain update would wait for the
    // event loop.
    InfoPanel->repaint();
  };
  Events.PageExtras = [this](TPDFDocument&, TPDFPage& Page, int32_t PageNo, int32_t PagesCount,
                             const TRect& TextArea) {
    // DrawPdfPageExtras takes just the page number, so the page and its text area reach it through
    // these members. They must be set before the call, for each page. An area from Left 50 to
    // Right 750 gives a width of 700.
    FPdfPage = &Page;
    FPdfMarginLeft = TextArea.Left;
    FPdfMarginTop = TextArea.Top;
    FPdfAreaWidth = TextArea.Right - TextArea.Left;
    FPdfAreaHeight = TextArea.Bottom - TextArea.Top;
    FPdfPagesCount = PagesCount;
    DrawPdfPageExtras(PageNo);
  };
  Events.ControlPicture = [this](IMVControl& PrintMe, std::unique_ptr<TBitmap>& ComponentImage) {
    MVPrint1PrintComponent(PrintMe, ComponentImage);
  };
  if (PdfCancelled)
    Events.Cancelled = PdfCancelled;

  try {
    Result = ExportDocumentPdf(MarrowViewEdit1.MVData(), MVStyle1, MarrowViewEdit1.Color(),
                               Settings, Events);
  } catch (const std::exception& Error) {
    // An exception is turned into an ordinary failed result, so the reporting below handles it
    // like a failure the export returned.
    Result = TPdfExportResult{};
    Result.Failure = Error.what();
  }
  // The page was borrowed from the export, so the pointer is dropped after success and failure
  // alike.
  FPdfPage = nullptr;

  auto Box = [this](const std::string& Text) {
    SkinMessageBox(this, QString::fromStdString(Text), TLanguageTables::Instance().S(226),
                   QMessageBox::Ok);
  };
  if (!Result.Finished) {
    // Cancelling counts as such only without a failure text; a run that has both is reported as a
    // failure.
    if (Result.Cancelled && Result.Failure.empty()) {
      InfoPanel->setText("PDF export cancelled");
    } else if (Result.Failure == "Failed to save to stream" ||
               Result.Failure == "Failed to load from stream" ||
               Result.Failure == PdfMarginsMessage(Settings)) {
      // These messages are shown on their own, without file name or prefix, and the panel is
      // cleared of the last progress text.
      InfoPanel->setText("");
      Box(Result.Failure);
    } else {
      InfoPanel->setText("Error during conversion...");
      // Any other failure names the file: "out.pdf" with the failure "disk full" ends in "out.pdf:
      // disk full".
      Box("Error during conversion...\n" + FileName + ": " + Result.Failure);
    }
  } else if (!Result.FailedPages.empty()) {
    // The export finished but some pages are incomplete. That goes to the panel without a message
    // box: pages {3, 5} read "Pages 3 and 5 were not drawn completely: " and the reason.
    const std::string Pages = PageList(Result.FailedPages);
    InfoPanel->setText(QString::fromStdString(
        (Result.FailedPages.size() == 1 ? "Page " : "Pages ") + Pages +
        (Result.FailedPages.size() == 1 ? " was" : " were") + " not drawn completely: " +
        Result.FailedPagesReason));
  } else {
    InfoPanel->setText("Done");
  }
  InfoPanel->repaint();
  return Result;
}

}  // namespace mvx::app
