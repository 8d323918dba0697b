// TForm1: the main window. It holds the editor and the panels around it (the ribbon on top,
// the utilities on the right, the options below, the image manager on the left), the menus and
// the status bar, and the state the whole shell shares: folders, the identity of the document in
// hand and the mode flags. Its parts are split by concern: creation and settings
// (MainWindowCreate.cpp), panels, skins and language (MainWindowPanels.cpp), status and
// commands (MainWindowStatus.cpp), the document's identity (MainWindowDocument.cpp), the open
// roads by file type, the drop and the browser panel's double click (MainWindowOpen.cpp), the
// generic XML import's parser events (MainWindowXmlImport.cpp), New, Save, Save As, the
// compressed and Palm roads and what the writers ask of the window (MainWindowFile.cpp), the
// document properties (MainWindowDocProps.cpp).
#pragma once

#include <QColor>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/DocProps.h"
#include "app/shell/Folders.h"
#include "app/shell/Settings.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/MVStyle.h"

class QAbstractButton;
class QFileDialog;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class QUrl;
class QToolBar;
class QToolButton;
class TMVPrint;
class TPrinter;
class TQtControlHost;
class TMarrowViewXML;
class THunspellChecker;
class IMVControl;
class TGraphic;
class TMvHtmlImporter;

namespace mvx::app {

class TBrowserPanel;
class TOpenFrm;
class TSaveFrm;
class TCalculatorDialog;
class TPanelSplitter;
class TRollPanel;
class TRuler;
class TmvActionsResource;
class TRichMemo;
class TXmlEventParser;
class TfrmExtract;

// The user data of the paragraph conversion that gives the selected paragraphs the ruler's
// indents.
inline constexpr int mvscRulerIndents = 100;

// The operations of the compressed road.
enum TMVAFileOperation : int { mvafoOpen = 0, mvafoSave = 1, mvafoExport = 2, mvafoInsert = 3 };

// The Save window's type positions.
enum TSaveType : int {
  stNative = 0,
  stCompressed = 1,
  stRTF = 2,
  stText = 3,
  stTextW = 4,
  stXML = 5,
  stPDF = 6,
  stPalm = 7
};

// What the program hands the window at creation.
struct TForm1Options {
  // The command line after the program's name; the first one names the document to open.
  std::vector<std::string> Arguments;
  // The printer the page set-up and printing use (borrowed; none: the system's default, made
  // when first needed).
  TPrinter* Printer = nullptr;
  // Called once, right after the first frame of the document has been painted.
  std::function<void()> OnFirstDocumentFrame;
};

class TForm1 : public QMainWindow {
public:
  // Runs FormCreate: folders, settings, language. The action pack is borrowed.
  TForm1(TmvActionsResource& Actions, TForm1Options Options = {});
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // --- The document's identity and state ---
  void ShowModifiedState(bool Modified);
  void SetCurrentFileName(const std::string& Name);
  void ResetDocument();
  void mvActionSave1DocumentFileChange(TMarrowViewEdit& Editor, bool IsNew, int FileFormat,
                                       const std::string& FileName);
  // Opens FFileToOpen (asking for a file in the Open window first when FShowOpenWindow) by the
  // road of its extension. Every road reads the file into a document of its own first and
  // replaces the editor's only when it read: a failure shows a box naming the file and the
  // reason and keeps the document, its identity and its modified state. True when a document
  // was loaded.
  bool Open1Click();
  // The page width and margins a converted document's property lines carry become the print
  // margins and the editor's text width.
  void ApplyImportedPageGeometry();
  // The HTML importer's picture request: a picture file of the page's folder (or below) or a
  // data: URL, else a white placeholder of the requested size with a red "?!".
  void MvHtmlImporter1ImageRequired2(const std::string& Src, int Width, int Height,
                                     std::unique_ptr<TGraphic>& Img);
  // The editor's file drop: a compressed document or an HTML page inserted at the caret as one
  // undoable insertion (DoDefault false); any other file is left to the editor.
  void MarrowViewEdit1DropFiles(const std::vector<std::string>& Files,
                                TMVDropFileAction& FileAction, bool& DoDefault);
  // A file double-clicked in the browser panel: a document type opens, another non-picture
  // file goes to the desktop's program for it, a picture to the image manager.
  void JamShellList1DblClick(const std::string& File);
  // The generic XML road's parser events: they type into RMemo.
  void ParserStartOOoElement(const std::string& Name);
  void ParserEndWordElement(const std::string& Name);
  void ParserOOoCharData(const std::string& Text);
  // The File buttons' and menu items' command by Tag: 0 open, 1 New, 2 Save, 3 Save As, 4 print,
  // 5 quick print, 7 insert file, 8 horizontal line, 9 page break, 10 live spelling; the others
  // do nothing. The command's outcome (false also for a cancelled one).
  bool btnFileClick(int Tag);
  bool New1Click() { return btnFileClick(1); }
  bool Save1Click() { return btnFileClick(2); }
  bool SaveAs1Click() { return btnFileClick(3); }
  // A new document, after the save prompt; false when the prompt kept the document.
  bool NewDocument();
  // Saves the document by its file's extension (asking for a name when it has none or the
  // extension is no format the program writes); true only when it was stored. A failure shows
  // a box with the file and the reason, writes one line to standard error and keeps the
  // document modified and its identity.
  bool SaveDocument();
  // Save As through the Save window; true only when the document was stored. The PDF position
  // is an export: it never changes the document's identity or modified state.
  bool SaveAsDocument();
  // The save prompt of a modified document: true when the document may go (No, or Yes and the
  // document was stored), false to keep it (Cancel, or a save that was cancelled or failed).
  bool AskSaveChanges();
  void Exit1Click();

  // --- The compressed road ---
  // Open, insert at the caret or save (FileName gets ".mvc") a compressed document. Open and
  // insert read the whole container first and change the document only when it read; the
  // password asked for a protected file becomes FDocumentPassword only then. A cancelled
  // password prompt (Cancelled set) and a wrong password or a file that is no container are
  // each reported with a box here, so callers show nothing more. Save writes through a
  // temporary file renamed over the target. True when the operation was done.
  bool MVAControlPanel1CustomFileOperation(int Operation, const std::string& FileName,
                                           bool& Cancelled);
  // The document as a Palm DOC e-book (single-byte text, lines of 80), with the gauge.
  bool SavePalmDoc(const std::string& FileName);
  // What the HTML, text and RTF writers put for an embedded control.
  void MarrowViewEdit1SaveComponentToFile(const std::string& Path, IMVControl& Control,
                                          TMVSaveFormat SaveFormat, std::string& OutStr);
  // The document's page size and margins in RTF (area mv_rtfs_Doc only).
  void MarrowViewEdit1SaveRTFExtra(TMVRTFSaveArea Area, std::string& RTFCode);

  // --- Document properties ---
  void SaveDocProps();
  void LoadDocProps();

  // --- Presentation ---
  void LanguageComboBoxCloseUp();
  void LocalizeCaptions();
  void bsSkinComboBox1Change();
  void Image1Click();
  void Image2Click();
  void Image3Click();
  void Image4Click();
  // --- Spreadsheet window (MainWindowSpreadsheet.cpp) ---
  // Creates the window on first use and shows it modeless; it lives until the program ends.
  void ShowSpreadsheet();
  // The open road's ".xls": loads the file into the window's book and shows the window.
  bool OpenSpreadsheet(const std::string& File);
  // At exit: a modified book asks to be saved; false stops the exit.
  bool SpreadsheetCloseQuery();
  QMainWindow* frmSpreadsheet = nullptr;  // a TfrmSpreadsheet, owned as a child window
  void Splitter1Moved();
  void Splitter2Moved();
  void Splitter3Moved();
  void PgControlChange();
  void UpdateCommandStates();
  void MarrowViewEdit1CurTextStyleChanged();
  void MarrowViewEdit1Select();
  void MarrowViewEdit1Progress(TMVProgressStage Stage, int Percent);
  // The font boxes: a name not in the list or a size that is no integer beeps and changes
  // nothing.
  void cmbFontChange();
  void cmbFontSizeChange();
  void btnFontClick(int Tag);
  void bsSkinSpeedButton1Click();
  void bsSkinSpeedButton29Click();
  void RegisterFileTypesClick();
  void HelpClick();

  // The editor and its style sheet.
  TMarrowViewEdit MarrowViewEdit1;
  TMVStyle MVStyle1;
  TmvActionsResource& Actions() const { return FActions; }
  TMVPrint& Print() const;
  TQtControlHost& EditorHost() const { return *FEditorHost; }
  // Asks the folder of the "Select Folder" button (tests set it; default a folder dialog).
  std::function<bool(const QString& Start, QString& Folder)> AskFolder;
  // Opens the help page (tests set it; default the desktop's browser).
  std::function<void(const QUrl& Page)> OpenHelpPage;
  // Runs the calculator in place of its modal loop (tests set it): true confirms.
  std::function<bool(TCalculatorDialog& Calculator)> CalculatorHook;
  // Asks the password of a protected compressed file: false when cancelled (tests set it;
  // default a password dialog).
  std::function<bool(std::string& Password)> AskPassword;
  // Runs the Save or Open window prepared by the caller in place of its ShowModal (tests set
  // it); answers the dialog's result.
  std::function<int(QFileDialog& Window)> RunFileWindow;
  // Starts a program with its arguments, not waiting for it (tests set it; default
  // QProcess::startDetached). False when it could not be started.
  std::function<bool(const QString& Program, const QStringList& Arguments)> StartDetached;
  // Runs the PDF text extractor window in place of its ShowModal (tests set it).
  std::function<void(TfrmExtract& Window)> RunExtractWindow;

  // The Save and Open windows, made once and kept, and the XML document component.
  std::unique_ptr<TSaveFrm> SaveFrm;
  std::unique_ptr<TOpenFrm> OpenFrm;
  std::unique_ptr<TMarrowViewXML> MarrowViewXML1;
  // The dictionary live spelling checks against (made when live spelling first starts).
  std::unique_ptr<THunspellChecker> FSpellChecker;
  // The HTML importer of the HTML, PDF and Palm roads and of drops.
  std::unique_ptr<TMvHtmlImporter> MvHtmlImporter1;
  // The hidden memo and the event parser of the generic XML road.
  std::unique_ptr<TRichMemo> RMemo;
  std::unique_ptr<TXmlEventParser> Parser;
  // The PDF text extractor while a PDF opens.
  std::unique_ptr<TfrmExtract> frmExtract;
  // The file being opened, the whole path (during and after the open): relative picture names
  // of an HTML page resolve against its folder.
  std::string FOpenFileName;

  // --- Shared state ---
  std::string FSettingsFolder, FWorkFolder, FDocumentFolder, FExtractFolder, FTempFolder;
  bool FSettingsUsable = true;
  std::string FFileToOpen;
  bool FShowOpenWindow = true;
  std::string FCurrentFileName;
  std::string FSavedFileName;
  std::string FDocumentName;
  std::string FDocumentPath;
  std::string FLastOpenFolder;
  std::string FDocumentPassword;
  std::string FWatermarkImageFile;
  bool FDesignMode = false;
  bool FUpdatingControls = false;
  bool FSuspendCommandUpdate = false;
  bool FAskPdfFileName = true;
  bool FMailMergeAbort = false;
  QColor FBarColor = QColor(230, 230, 230);
  // The form controls written to HTML so far, by kind (the PDF export sets them back to 0).
  int FCheckBoxCount = 0, FTextFieldCount = 0, FComboBoxCount = 0, FMemoCount = 0;
  // The character set of the form's, hint and menu fonts (the language's).
  int FFontCharset = 0;
  // The settings as read at creation and as the controls hold them at close.
  TShellSettings FSettings;
  // The page header and footer information (texts, alignments, first-page flags).
  TDocPropsState FHeaderFooter;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // Creation (MainWindowCreate.cpp).
  void CreateWidgets();
  QWidget* CreateToolBars();
  QWidget* CreatePropertiesPanel();
  QWidget* CreateUtilitiesPanel();
  QWidget* CreateOptionsPanel();
  QWidget* CreateImageManagerPanel();
  void CreateStatusBar();
  void CreateMenus();
  void ConnectEditor();
  void PostSelect(bool CaretMoved);
  void FormCreate();
  void ReadSettings();
  void WriteSettings();
  bool FormCloseQuery();
  void RestorePlacement();
  void StorePlacement();
  // The first show (MainWindowDocument.cpp): the command-line open or New, the printer's page.
  void FormShow();
  void TakePrinterPage();

  // Panels (MainWindowPanels.cpp).
  void SetArrow(QLabel* Arrow, const char* Direction, const QString& Hint);
  void SetOptionsPanelHeight(int Height);
  void SetUtilitiesPanelWidth(int Width);
  void SetImageManagerWidth(int Width);
  void SetPropertiesPanelHeight(int Height);
  void SetBarColor(const QColor& Color);
  void FitFileBars();
  bool LayoutTabActive() const;

  // Commands (MainWindowStatus.cpp).
  void StyleConversion(int32_t StyleNo, int32_t UserData, int32_t& NewStyleNo);
  void ParaStyleConversion(int32_t StyleNo, int32_t UserData, int32_t& NewStyleNo);
  void ApplyFontBoxes(bool Name);
  void ShowError(const std::string& Text);
  void MarrowViewEdit1Change();
  void ApplyPageMarginUnits();
  void ApplyRulerIndents();
  void RefreshRuler();
  // The default format's extension (".mvc" for the default "*.mvc").
  std::string DefaultExtension() const;

  // Saving (MainWindowFile.cpp).
  void CreateFileComponents();
  // Writes the document in the format of the Save window's type position.
  bool WriteDocument(const std::string& FileName, int Position);
  // The box and the standard-error line of a save that failed.
  void ReportSaveFailure(const std::string& FileName);
  int RunWindow(QFileDialog& Window);
  // The document was last stored as UTF-16 text: Save keeps writing it so.
  bool FSavedAsUnicodeText = false;

  // Opening (MainWindowOpen.cpp).
  void CreateOpenComponents();
  // Read runs on a scratch editor set up as the editor, over a copy of its style sheet; when it
  // succeeds the result replaces the editor's document (through the native format) and the
  // editor is not modified. Otherwise the box of a failed load names File and the reason, and
  // nothing changed.
  bool LoadThroughScratch(const std::string& File,
                          const std::function<bool(TMarrowViewEdit& Probe)>& Read);
  void ReportLoadFailure(const std::string& File);
  // The roads; each answers whether the editor got the file's document.
  bool OpenPalmDoc(const std::string& File);
  bool OpenNative(const std::string& File, bool Rtf);
  bool OpenCompressed(const std::string& File);
  bool OpenXML(const std::string& File);
  bool OpenHTML(const std::string& File);
  bool OpenPDF(const std::string& File);
  bool OpenText(const std::string& File);
  // Imports the page Bytes (of file Page) into Probe with the importer.
  void ImportHTMLInto(TMarrowViewEdit& Probe, const std::string& Page, std::string Bytes);
  // The same for the page file Page; false (the reason recorded) when it cannot be read.
  bool ImportHTMLFile(TMarrowViewEdit& Probe, const std::string& Page);
  // The typing state of the parser events: pending colour and size, inside a picture.
  std::string FPendingColor, FPendingSize;
  bool FInsidePicture = false;

  TmvActionsResource& FActions;
  TForm1Options FOptions;
  std::unique_ptr<TQtControlHost> FEditorHost;
  std::unique_ptr<TPrinter> FOwnPrinter;
  std::unique_ptr<TMVPrint> FPrint;
  TShellFolders FFolders;
  bool FShown = false;
  bool FFirstFrameReported = false;
  bool FClosing = false;
  bool FSelectPosted = false;
  bool FCaretMovePosted = false;
  int FRulerLeft = 0, FRulerRight = 0, FRulerFirst = 0;  // the indents the ruler was dragged to

public:
  // --- Components, each named as on the form (tests find them by objectName) ---
  // Tool bars and their docks.
  std::vector<QWidget*> FDocks;
  std::vector<QToolBar*> FToolBars;
  QToolButton *btnNew = nullptr, *btnOpen = nullptr, *btnSave = nullptr, *btnSaveAs = nullptr,
              *btnPDF = nullptr, *btnPrint = nullptr, *btnQuickPrint = nullptr,
              *btnPdfPreview = nullptr;
  // Panels and their arrows.
  QWidget *bsSkinPanel1 = nullptr, *bsSkinPanel3 = nullptr, *bsSkinPanel4 = nullptr,
          *bsSkinPanel5 = nullptr, *bsSkinPanel8 = nullptr;
  QLabel *Image1 = nullptr, *Image2 = nullptr, *Image3 = nullptr, *Image4 = nullptr;
  TPanelSplitter *Splitter1 = nullptr, *Splitter2 = nullptr, *Splitter3 = nullptr;
  QTabWidget* PgControl = nullptr;
  QTabWidget* OptionsPages = nullptr;
  TRuler* Ruler = nullptr;
  // Home tab.
  QComboBox *cmbFont = nullptr, *cmbFontSize = nullptr;
  QToolButton *btnSuper = nullptr, *btnSub = nullptr, *btnIncIndent = nullptr,
              *btnDecIndent = nullptr;
  // Table tab.
  QCheckBox* cbHRule = nullptr;
  QSpinBox *spinRuleWidth = nullptr, *spinCellSpace = nullptr, *spinCellPad = nullptr;
  QToolButton* btnRuleColor = nullptr;
  // Layout tab.
  QSpinBox *spinLeft = nullptr, *spinTop = nullptr, *spinRight = nullptr, *spinBottom = nullptr;
  QComboBox *PageSizeCombo = nullptr, *cbOrientation = nullptr;
  QLabel* Image5 = nullptr;
  QLineEdit *edHeader = nullptr, *edFooter = nullptr;
  QComboBox *cbHeaderAlign = nullptr, *cbFooterAlign = nullptr, *cbHeaderFont = nullptr,
            *cbFooterFont = nullptr;
  QCheckBox *cbHOnFirstPage = nullptr, *cbFOnFirstPage = nullptr;
  QComboBox *HPrintTypeGroup = nullptr, *FPrintTypeGroup = nullptr;
  // Utilities.
  TRollPanel *bsSkinExPanel10 = nullptr, *bsSkinExPanel6 = nullptr;
  TBrowserPanel* BrowserPanel = nullptr;
  // Options panel.
  QComboBox *PageModeBox = nullptr, *FontEmbedBox = nullptr, *rgPageLayout = nullptr;
  QCheckBox *AutoLaunch = nullptr, *AutoSizeTF = nullptr;
  QLineEdit *Author = nullptr, *Subject = nullptr, *PdfTitle = nullptr, *WaterMarkText = nullptr;
  QComboBox *LanguageComboBox = nullptr, *bsSkinComboBox1 = nullptr, *DefFormat = nullptr,
            *DisplayFormat = nullptr;
  QLineEdit *defSize = nullptr, *defFont = nullptr;
  QLabel* DefSaveToLabel = nullptr;
  // Status bar.
  QLabel *PanelModified = nullptr, *InfoPanel = nullptr, *WordCountPanel = nullptr;
  QProgressBar* bsSkinGauge1 = nullptr;
  // The glyph index each status panel shows (the file type, the design mode).
  int PanelModifiedGlyph = -1;
  int InfoPanelGlyph = -1;
};

}  // namespace mvx::app
