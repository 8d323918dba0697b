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

#include "app/pages/HeaderFooter.h"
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
class QDoubleSpinBox;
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
class TXmlTyping;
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
  // --- The OpenDocument and Office Open XML package road ---
  // The parser events of the package imports (the typing object's), and the placing of the
  // pictures in the editor.
  void ParserEndOOoElement(const std::string& Name);
  void ParserOOoAttribute(const std::string& Name, const std::string& Value);
  void ParserStartWordElement(const std::string& Name);
  void ParserWordAttribute(const std::string& Name, const std::string& Value);
  void ParserWordCharData(const std::string& Text);
  void ReplaceMarkersWithPicture(const std::string& Marker, const std::string& File);
  void InsertPackagePictures(const std::string& Folder);
  // The package road of Open1Click: a new, unnamed document, or a message and the document in
  // hand kept.
  bool OpenPackage(const std::string& File);
  // The typing state of the XML and package imports; it types into RMemo.
  std::unique_ptr<TXmlTyping> Typing;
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
  // The Save window's caption (message 24), personal folder and the folder it lists (the
  // default "Save To" folder, else the documents folder) with Filter.
  void PrepareSaveWindow(TSaveFrm& Window, const std::string& Filter);
  // The save prompt of a modified document: true when the document may go (No, or Yes and the
  // document was stored), false to keep it (Cancel, or a save that was cancelled or failed).
  bool AskSaveChanges();
  void Exit1Click();

  // --- Mail, the converter import and the remaining commands (MainWindowCommands.cpp) ---
  // The document by mail. Tag 1: as RTF, written into a folder of its own inside the private
  // work folder (kept while the window lives, for the mail program reads it later) and handed
  // to xdg-email with the subject "Emailing: " and the attachment's name; a mail program that
  // did not take it is reported later with a box ("Error sending mail"). Tag 0: the same with
  // the document's PDF export (ExportPdf; a failed export sends nothing). Nothing while
  // "Save As" is disabled. True when the mail program was started.
  bool EmailIt(int Tag);
  // The import through the built-in RTF reader or a document converter installed on the
  // machine (an HTML file through the HTML importer). The file is converted first: a failure
  // shows message 227 with the file and the reason and keeps the document; an import becomes a
  // new document without a file. True when a document was loaded.
  bool Import1Click();
  void Help2Click();
  // The maker's mail address (xdg-email with a mailto: link) and web site (xdg-open), both
  // settings; a program that cannot be started is said in the status bar.
  void EmailOstrivane1Click();
  void OstrivaneWebsite1Click();
  // The selection deleted, as one undoable step.
  void Delete1Click();
  // Tag 0: from the document's start to the end of the word at the caret; Tag 1: from the
  // start of that word to the document's end. Other tags do nothing.
  void SelectSpecial(int Tag);
  // The pages laid out for the printer become the editor's soft page breaks; the status bar's
  // InfoPanel shows their number ("3 Pages").
  void ViewPageBreaks1Click();
  // The spell check dialog over the document, then live spelling as the button says.
  void SpellCheck1Click();
  // The thesaurus dialog for the word at the caret.
  void hesaurus1Click();
  // The spelling options (checking as you type); the button and live spelling follow them.
  void SpellingOptionsClick();
  // Live spelling's question, on the spelling thread.
  void MarrowViewEdit1SpellingCheck(const std::string& Word, int32_t StyleNo, bool& Misspelled);
  // Tab, Enter and Space end a hyperlink being typed and make the address typed before the
  // caret a hyperlink; an apostrophe or another word delimiter but a blank ends a hyperlink.
  void MarrowViewEdit1KeyDown(TKey& Key, TShiftState Shift);
  void MarrowViewEdit1KeyPress(char16_t& Key);
  void MarrowViewEdit1Click();
  // Runs the spell check, thesaurus or spelling options dialog (a QDialog) in place of its
  // modal loop (tests set it); answers the dialog's result.
  std::function<int(QWidget& Dialog)> RunCommandDialog;

private:
  // The converters (mvconv, looked for on PATH when the window is made) and the thesaurus.
  struct TCommandParts;
  void CreateCommandParts();
  void SendMail(std::vector<std::string> Arguments);
  bool EnsureSpellChecker();
  void FollowLiveSpellingOption(bool On);
  void EndTypedHyperlink();
  void DetectURLBeforeCaret();
  std::shared_ptr<TCommandParts> FCommandParts;
  // The code page live spelling's words come in.
  uint32_t FSpellCodePage = 1252;

public:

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
  // --- Image manager and picture insert (MainWindowImages.cpp) ---
  // Makes the image manager in Parent (the content of the image manager panel).
  QWidget* CreateImageManager(QWidget* Parent);
  // Insert > Picture and InsPictureBtn: asks for a picture file and inserts it at the caret; a
  // file that cannot be inserted is named in a message with the reason.
  void Picture1Click();
  // Loads File into the image manager (the browser panel's pictures).
  void LoadIntoImageManager(const std::string& File);
  class TImageManager* ImageManager1 = nullptr;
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
  // --- Chart designer (MainWindowChart.cpp) ---
  // "Chart Editor": the designer, modal and made for this one use; the chart it embeds goes in
  // at the caret as a JPEG picture, handed over in memory.
  void ChartEditor1Click();
  // Runs the designer in place of its modal loop (tests set it).
  std::function<void(class TfrmChart& Designer)> ChartDesignerHook;
  void Splitter2Moved();
  void Splitter3Moved();
  void PgControlChange();
  void UpdateCommandStates();
  void MarrowViewEdit1CurTextStyleChanged();
  void MarrowViewEdit1Select();
  void MarrowViewEdit1Progress(TMVProgressStage Stage, int Percent);
  // --- The Table tab's commands (MainWindowTable.cpp); each works on the table at the caret ---
  // The scheme buttons and the theme label in the third row of Tab's grid layout, and the
  // connections of the tab's commands and controls.
  void CreateTableCommands(QWidget& Tab);
  // Colour scheme Scheme (0..27) on the table: its own colour none and every cell coloured by
  // the scheme's pattern, as one undo step. Nothing for another number, without a table or in
  // an editor that may not change.
  void ApplyTableScheme(int Scheme);
  // The padding, spacing and horizontal rule of the tab's controls into the table, as one undo
  // step; nothing while the controls are being loaded or without a table.
  void ApplyTableQuickProperties();
  void SpinHRuleChange();
  void HRuleVisibleClick();
  void bsSkinSpeedButton3Click();
  // The table in two at the row of the edited cell (not the first row, not across a cell that
  // spans rows over the split), as one undo step.
  void btnSplitTableClick();
  // The table replaced by its cells' paragraphs, row by row, as one undo step.
  void btnTableToTextClick();
  // Asks for the column and sorts the rows by its text ignoring case: Tag 0 ascending, 1
  // descending. A table with a cell spanning rows is refused with a message.
  void DoTableSort(int Tag);
  // The table's rows ordered by the text of Column (stable: equal keys keep their order) in the
  // collation of the system locale, replacing the table as one undo step. False when the
  // column is outside the table or a cell spans rows.
  bool SortTable(TCustomMarrowViewEdit& Editor, int32_t Column, bool Ascending, bool IgnoreCase);
  // Runs the tab's dialogs in place of their exec (tests set it): the sort's column question
  // (a QInputDialog) and the rule colour (a QColorDialog); answers the dialog's result.
  std::function<int(QWidget& Dialog)> RunTableDialog;
  // The swatch of the rule colour and the colour it shows.
  void ShowRuleColor(const QColor& Color);
  QColor RuleColor() const;
  // Runs a command of the tab; an error it raises is shown in a box.
  void RunGuarded(const std::function<void()>& Command);
  // The font boxes: a name not in the list or a size that is no integer beeps and changes
  // nothing.
  void cmbFontChange();
  void cmbFontSizeChange();
  void btnFontClick(int Tag);
  void bsSkinSpeedButton1Click();
  // --- Tool windows (MainWindowTools.cpp): scratch pads, unit converter, picture resize ---
  // "ScratchPads": the pads window, made at the first use and shown modeless.
  void ScratchPadsClick();
  // "Init Converter": the unit converter, modal, transferring into the editor at the caret.
  void UnitConverterClick();
  // The unit converter, its "Transfer" going to the editor at the caret or (ToSpreadsheet) to
  // the spreadsheet's active cell.
  void OpenUnitConverter(bool ToSpreadsheet);
  // The resize dialog over Picture (for the image manager): true when Picture was resampled.
  bool ResizePicture(QImage& Picture);
  // The tool windows, made at their first use and owned as this window's children (so they
  // go, and write their files, with it).
  class TScratchPad* ScratchPad = nullptr;
  class TCvrtFrm* CvrtFrm = nullptr;
  class TfResize* fResize = nullptr;
  // Runs the unit converter in place of its modal loop (tests set it).
  std::function<void(TCvrtFrm& Converter)> UnitConverterHook;
  void bsSkinSpeedButton29Click();
  // --- Notes, dates, lines, word count, format painter, links (MainWindowNotes.cpp,
  // MainWindowEditing.cpp, MainWindowLinks.cpp) ---
  // A footnote or an endnote at the caret whose text starts with its number and one blank; the
  // note editor gets the focus. A refused insertion changes nothing.
  void Footnote1Click();
  void Endnote1Click();
  // After the command-state update of a caret move: the note editor shows the note at the
  // caret of the innermost editor, or hides.
  void MarrowViewEdit1CaretMove();
  void ShowNoteText(TCustomMVItemInfo* Note);
  // The note editor's edited text replaces the shown note's text as one undoable change; a
  // note no longer in the document (undone or deleted meanwhile) drops the text.
  void SaveNoteText();
  void HideNoteEditor(bool Force);
  void mveNoteExit();
  // The "Date" menu's sixteen captions from the clock; an entry inserts its caption and one
  // blank; the calendar's double click its date "dd/mm/yyyy" and one blank.
  void Date1Click();
  void InsertDateTimeClick(QAction* Sender);
  QString FormatDateByIndex(int Index) const;
  void Calendar1DblClick();
  // The horizontal-line controls: an entry of the width box drawn in Painter; the colour; a
  // line inserted at the caret; the caret's line given the chosen width and colour.
  void LineSizeBoxComboBoxDrawItem(QPainter& Painter, const QRect& Rect, int Index, bool Selected);
  void btnHBreakClick();
  void btnHOkClick();
  void btnHUpdateClick();
  // The box with the document's words and characters.
  void WordCount1Click();
  // The characters of the text items of Data and of every sub-document of its items.
  static int CountCharacters(TCustomMVData& Data);
  void FormatPainterBtnClick();
  void BlockDecreaseIndentBtnClick();
  void BlockIncreaseIndentBtnClick();
  // The editor's hyperlink events.
  void MarrowViewEdit1Jump(int Id);
  void MarrowViewEdit1MVMouseMove(int Id);
  // Follows a link target: "#name" a bookmark; a file (relative to the document's folder, or
  // a "file:" URL) of the Open road's types by that road, an executable one refused with a
  // box, any other after Yes to a question naming it; http, https, ftp and mailto addresses
  // ("www." and mail addresses completed) to the desktop; any other scheme refused with a box.
  void FollowLinkTarget(const std::string& Target);
  void ScanforHyperlinks1Click();
  void RemoveHyperlinks1Click();
  void Remove1Click();
  void GetLinkTextStyle(int StyleNo, int& NewStyleNo, bool ToHypertext);
  std::string TagToText(const TMVTag& Tag) const;
  // The note editor below the main editor and the note it shows (none: hidden).
  TMarrowViewEdit mveNote;
  std::unique_ptr<TQtControlHost> FNoteHost;
  TCustomMVItemInfo* FShownNote = nullptr;
  // The text style the format painter remembers, -1 for none.
  int FQuickFormatStyle = -1;
  QAction *Footnote1 = nullptr, *Endnote1 = nullptr, *Date1 = nullptr, *WordCount1 = nullptr,
          *ScanforHyperlinks1 = nullptr, *Remove1 = nullptr, *RemoveHyperlinks1 = nullptr;
  std::vector<QAction*> FDateEntries;
  QToolButton *FootnoteButton = nullptr, *EndNoteButton = nullptr, *FormatPainterBtn = nullptr,
              *BlockDecreaseIndentBtn = nullptr, *BlockIncreaseIndentBtn = nullptr,
              *btnHUpdate = nullptr;
  QComboBox* LineSizeBox = nullptr;
  QWidget *Panel1 = nullptr, *Calendar1 = nullptr;
  // Asks the horizontal line's colour (tests set it; default a colour dialog): false when
  // cancelled.
  std::function<bool(QColor& Color)> AskColor;

private:
  void CreateEditingControls();
  void CreateEditingMenus();
  void CreateNoteEditor();
  void InsertNote(bool Endnote);
  void EnableNoteCommands(bool Enabled);
  // True when Item is an item of the main document or of one of its sub-documents.
  bool InDocument(const TCustomMVItemInfo* Item);
  // The scan (Detect) or removal of links over the selection, or the whole document.
  void ChangeHyperlinks(bool Detect);
  void FollowLinkToFile(const std::string& Path);

public:
  // --- Form fields and embedded controls (MainWindowFields.cpp) ---
  // The six field buttons at the end of Bar (the Insert tab's; the OLE one stays hidden: no OLE
  // servers run here), the "Selections" window, and the editor's control events.
  void CreateFieldCommands(QToolBar& Bar);
  // The five insert buttons are there while the caret is not in a table.
  void UpdateFieldCommandStates(bool InTable);
  // Tag 0 a text field, 1 a check box, 2 a combo box, 3 a text box at the caret, named by the
  // clock and unique in the document; 4 (an OLE object) inserts nothing; 5 toggles design mode.
  // True when a field went in. A refused insertion frees the control and counts nothing.
  bool InsertFieldClick(int Tag);
  // The name suffix of a field made at Now: the time of day's and the date's decimal texts,
  // each character but the digits made "a" (12:00 on day 39000 gives "0a539000").
  static std::string FieldNameSuffix(double Now);
  // The handlers a field's control calls (Sender: the document's control), attached when a
  // field is made and when one comes from a loaded or pasted document.
  void ControlMouseDown(IMVControl& Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ControlMouseMove(IMVControl& Sender, TShiftState Shift, int X, int Y);
  void OnControlClick(IMVControl& Sender);
  // Design mode: the choices and hint of a combo box through the "Selections" window, the
  // hint of a text field or text box through AskFieldHint. Nothing outside design mode.
  void ComboBoxDblClick(IMVControl& Sender);
  // A field's value changed: a text field fits its text when "AutoSize Text Fields" is
  // checked; the document is modified.
  void FormFieldChange(IMVControl& Sender);
  // The editor's OnControlAction.
  void MarrowViewEdit1ControlAction(TMVControlAction Action, int32_t ItemNo,
                                    std::unique_ptr<IMVControl>& Control);
  // No OLE object is ever opened here: these only forget the containers.
  void CloseOleObjects();
  // What an OLE server would report; none runs here, so they do nothing.
  void OnOleResize(IMVControl&) {}
  void OnOleActivate(IMVControl&) {}
  void OnOleDeactivate(IMVControl&) {}
  // Runs the "Selections" window in place of its ShowModal (tests set it); answers the
  // dialog's result.
  std::function<int(class TFrmCombo& Window)> RunComboWindow;
  // Asks a field's hint with Caption and Prompt, Text holding the hint before (tests set it;
  // default an input dialog): false when cancelled.
  std::function<bool(const QString& Caption, const QString& Prompt, QString& Text)> AskFieldHint;
  // The "Selections" window, made with the buttons and kept (a child window of this one).
  TFrmCombo* FrmCombo = nullptr;
  // The fields inserted into the document since it was new, opened or imported.
  int FControlCount = 0;
  // The active OLE container (never one here) and the one last pressed with the right button.
  IMVControl* FActiveOleContainer = nullptr;
  IMVControl* FPopupOleContainer = nullptr;
  // The control pressed with the left button in design mode and the point of the press.
  IMVControl* FDragControl = nullptr;
  TPoint FDragStartPoint;

private:
  void AttachFieldEvents(IMVControl& Control);
  void SetUpLoadedControl(IMVControl& Control);
  int RunSelections();
  // The controls that came into the document (loaded, pasted, undone) wait here until their
  // names are made unique: once the operation bringing them is over, or before a save.
  void MakeControlNamesUnique();
  void ForgetControl(const IMVControl* Control);
  std::vector<IMVControl*> FUncheckedNames;
  bool FNameCheckPosted = false;

public:

  // --- Bookmarks and the table of contents (MainWindowBookmarks.cpp) ---
  // The "Bookmarks" tab after the Insert tab, the Insert tab's table-of-contents button and the
  // never-shown name list window.
  void CreateBookmarksTab();
  // Appends the names of Data's bookmarks to the name list in document order, descending into
  // every existing cell of its tables (the cell's current document); the list is not cleared.
  void FillBookmarkList(TCustomMVData& Data);
  // The caret of Editor to the bookmark called Name (case counts); false when there is none.
  bool GoToBookmark(TCustomMarrowViewEdit& Editor, const std::string& Name);
  // The same in Data: a bookmark in a cell opens the cell editor (and those of the cells around
  // it) and the caret goes into it; Viewer scrolls to the bookmark.
  bool GoToBookmarkInData(TCustomMVData& Data, TCustomMarrowView& Viewer, const std::string& Name);
  // "0" and the empty text give 0; other texts a string with blanks as "_" under string tags,
  // else the number they read as (0 when none).
  TMVTag MakeCheckpointTag(const std::string& Text) const;
  void btnEditBookmarkClick();
  void BMNameChange();
  // Adds the bookmark at the caret, or renames the caret's: a leading "#" dropped, blanks as
  // "_"; a name the document holds already is refused with a box.
  void btnAddBMClick();
  void btnDeleteBMClick();
  void BMComboBoxEnter();
  void BMComboBoxCloseUp();
  // A heading and a link to each bookmark at the caret, as one undoable insertion; nothing in a
  // document without bookmarks.
  void InsertTableOfContentsClick();
  // The command-state update's part: the tab back to its rest state; the table-of-contents
  // commands only while the caret is not in a table.
  void ResetBookmarkCommands();
  class TfrmList* frmList = nullptr;  // owned as a child window
  QLabel *BMStatusLabel = nullptr, *bsSkinStdLabel9 = nullptr;
  QLineEdit* BMName = nullptr;
  QToolButton *btnEditBookmark = nullptr, *btnAddBM = nullptr, *btnDeleteBM = nullptr,
              *bsSkinSpeedButton4 = nullptr, *bsSkinSpeedButton17 = nullptr;
  QComboBox* BMComboBox = nullptr;

  // --- Headers, footers and watermarks (MainWindowPageExtras.cpp) ---
  // Header, footer and watermark of exported PDF page PageNo (from 1) on FPdfPage, whose text
  // area starts at (FPdfMarginLeft, FPdfMarginTop) and is FPdfAreaWidth x FPdfAreaHeight canvas
  // units. Nothing without a page or once the writer was cancelled (PdfCancelled).
  void DrawPdfPageExtras(int PageNo);
  // The same on preview page PageNo: FPreviewCanvas, with the same text area, on a sheet of
  // FPreviewSheet (empty: FPdfPage's). Nothing without a canvas or once the writer was
  // cancelled.
  void DrawPreviewPageExtras(int PageNo);
  // The print component's OnPagePrepaint: header and footer by PrintAreaRect, the watermark
  // centred on PageRect, page count from Sender.
  void MVPrint2PagePrepaint(TCustomMVPrint& Sender, int32_t PageNo, TCanvas& Canvas, bool Preview,
                            const TRect& PageRect, const TRect& PrintAreaRect);
  // The text watermark of WaterMarkText (ToPdf: on FPdfPage, Canvas and Rect unused; else on
  // Canvas, centred on Rect) and the picture watermark centred on Rect.
  void DoText(TCanvas* Canvas, const TRect& Rect, bool ToPdf);
  void DoImage(TCanvas& Canvas, const TRect& Rect);
  // "Load Watermark Image" and "Clear Watermark Image".
  void bsSkinSpeedButton30Click();
  void bsSkinSpeedButton31Click();
  // The watermark picture, or null: the picture of FWatermarkImageFile, loaded again whenever
  // that path changed (the settings file names it at start).
  TGraphic* WatermarkPicture();
  // Asks the watermark picture's file, starting in Folder (tests set it; default an open-file
  // dialog): false when cancelled.
  std::function<bool(const QString& Folder, QString& File)> AskWatermarkImage;
  // Set by the PDF export and preview: true once the writer was cancelled.
  std::function<bool()> PdfCancelled;
  QComboBox* WaterMarkGroup = nullptr;  // "None", "Text", "Image"
  QCheckBox* AngledWatermarks = nullptr;
  QToolButton *bsSkinSpeedButton30 = nullptr, *bsSkinSpeedButton31 = nullptr;
  std::shared_ptr<TPicture> WaterMarkImage;
  // The page being exported (borrowed from the writer) and its geometry in canvas units; the
  // count of the report's pages; the preview page being drawn and its sheet.
  TPDFPage* FPdfPage = nullptr;
  int FPdfMarginLeft = 0, FPdfMarginTop = 0, FPdfAreaWidth = 0, FPdfAreaHeight = 0;
  int FPdfPagesCount = 0;
  TCanvas* FPreviewCanvas = nullptr;
  TRect FPreviewSheet;

private:
  // The watermark controls on the Settings page (Parent, laid out by a grid), beside
  // WaterMarkText.
  void CreateWatermarkControls(QWidget* Parent);
  // The text area of the PDF page and of the preview page.
  TRect PdfTextArea() const;
  std::string FWatermarkImageSource;  // the path WaterMarkImage holds the picture of
  QString FWatermarkImageFolder;      // where the picture dialog opens

public:

  // --- Page setup and printing (MainWindowPageSetup.cpp) ---
  // The "Layout" tab, added to Tabs: the print margins (the print component keeps them in
  // whole millimetres), the editor's top and bottom margins, the first page number, the
  // orientation and paper form, the header and footer settings, mirror margins and background
  // printing, shown in inches or millimetres. The print command runs btnPrintClick from then on.
  void CreateLayoutTab(QTabWidget& Tabs);
  // The units shown are millimetres, or inches when the display format is "Inches"; pixels are
  // the screen's.
  bool InchesShown() const;
  double MMToDisplayUnits(int MM) const;
  int DisplayUnitsToMM(double Value) const;
  double PixelsToDisplayUnits(int Pixels) const;
  int DisplayUnitsToPixels(double Value) const;
  static int MMToScreenPixels(int MM);
  // The printer's printable area less the print margins, in screen pixels; a margin that lies
  // within the strip the device cannot print takes nothing more.
  QSize GetPrintableSize() const;
  // The editor's text width follows the printable width (not without an installed printer);
  // its modified flag stays as it was.
  void UpdatePageWidth();
  // Fills the tab's controls in the units shown from the print component, the editor, the
  // printer and the header and footer settings; no change event acts meanwhile.
  void SetPageMarginUnits();
  // Change events; none acts while the controls are being filled. prTopChange takes the
  // spin's value by its Tag, then cbHeaderAlignChange writes the header and footer controls,
  // mirror margins and background printing into the settings and the print component, marks
  // the document modified and rewrites its property lines.
  void prTopChange(QObject& Sender);
  void cbHeaderAlignChange();
  void cbOrientationChange();
  void Image5Click();
  void PageSizeComboCloseUp();
  void DisplayFormatCloseUp();
  void MVAControlPanel1MarginsChanged();
  // "Printer Selection": the printer dialog; once confirmed the paper forms and the
  // orientation follow the printer.
  void PrinterSelection1Click();
  // "Print...": the document laid out for the printer, then the print dialog (pages, the
  // selection when the editor has one, copies, collation) and all pages, a page range, or the
  // selection paginated on its own. An empty layout beeps. A printer error is shown in a box,
  // its job aborted. True when a job was sent.
  bool btnPrintClick();
  // The picture printed for a control: edits and memos without their border, a combo box as
  // its text, any other control as it looks.
  void MVPrint1PrintComponent(IMVControl& PrintMe, std::unique_ptr<TBitmap>& ComponentImage);
  // The gauge of a long writer: shown at Percent, hidden from 100 on.
  void ShowGaugeProgress(int Percent);
  // Run the print dialog and the printer dialog (QPrintDialog) in place of exec (tests set
  // them); answer the dialog's result.
  std::function<int(QWidget& Dialog)> RunPrintDialog, RunPrinterDialog;
  // Draws the header, footer and watermark of each printed page (the print component's page
  // event while printing): MVPrint2PagePrepaint unless a test sets another.
  std::function<void(TCustomMVPrint& Sender, int32_t PageNo, TCanvas& Canvas, bool Preview,
                     const TRect& PageRect, const TRect& PrintAreaRect)>
      PagePrepaint;

private:
  void FillPaperForms();
  void ShowOrientation(bool Landscape);
  void EnablePrinting();
  // Prints the selection from a viewer of its own, laid out for it alone.
  void PrintSelection(const std::string& Title, int Copies, bool Collate);

public:

  // @@anchor: PDF export of the document (MainWindowPdf.cpp)
  // The PDF option tabs ("PDF Options", "PDF Protection", "PDF User Info") read into the
  // export's settings record, with the margins of the "Layout" tab and the editor's own view
  // margins; a list showing no item leaves the record's default. FileName stays empty. Holds
  // the passwords while protection is enabled: never log or show the record.
  struct TPdfExportSettings PdfExportSettings() const;
  // The three PDF tabs, added to Pages (from CreateOptionsPanel).
  void CreatePdfTabs(QTabWidget& Pages);
  // The whole export of the document. The output file: the Save window (PDF type only) when
  // FAskPdfFileName is true, else SaveFrm->ChosenFileName as the caller preset it; the flag is
  // true again afterwards. Cancelling the Save window writes nothing and says nothing (the
  // result is Cancelled). Progress goes to InfoPanel; "Done" only when the file was finished
  // with every page drawn; failed pages are named there with the reason; a margins failure is
  // a box; a failure of the writer says "Error during conversion..." and the reason in a box.
  struct TPdfExportResult ExportPdf();
  // The PDF Options tab's "Save" and btnPDF: ExportPdf.
  void ConvertoPDF1Click();
  // ProtectBox and the two passwords are enabled exactly while EnableProtection is checked.
  void EnableProtectionClick();
  // A read-hyperlink handler that keeps the target as the item's tag (not bound to an event).
  void PdfMarrowviewReadHyperlink(TCustomMarrowView& Sender, const std::string& Target,
                                  const std::string& Extras, TMVLoadFormat DocFormat,
                                  int32_t& StyleNo, TMVTag& ItemTag, std::string& ItemName);
  // The document held a bookmark at the last export.
  bool FHasBookmarks = false;
  QComboBox *cmbPdfPageSize = nullptr, *rgPageOrientation = nullptr, *verInfo = nullptr;
  QSpinBox* JpgQuality = nullptr;
  QCheckBox *CreateHLBox = nullptr, *HyperLinkBox = nullptr, *EnableProtection = nullptr;
  QToolButton* PdfSave = nullptr;  // "Save" of the PDF Options tab
  // The four permission boxes ("Printing", "Modify", "Copy", "Annotation") in ProtectBox, and
  // the four viewer boxes ("Hide Toolbar", "Hide Menubar", "Fit in Window", "Center in Window")
  // in ViewBox, in that order.
  QWidget *ProtectBox = nullptr, *ViewBox = nullptr;
  std::vector<QCheckBox*> ProtectItems, ViewItems;
  QLineEdit *OPassword = nullptr, *UPassword = nullptr, *KeyWords = nullptr;
  // @@anchor: PDF preview (MainWindowPdfPreview.cpp)
  // "PDF Preview": the document laid out as the export lays it out, each page drawn on a sheet
  // of the PDF page's size with its header, footer and watermark (controls as pictures, no
  // links), shown in the "Pdf Preview" window. Nothing is written: no file is made for it.
  // The margins and copy failures are the export's boxes, and no window is shown then. "PDF"
  // in the window creates the PDF afterwards (ConvertoPDF1Click, asking for the file name).
  void PreviewPDFClick();
  // Runs the preview window in place of its modal loop (tests set it); answers its result.
  std::function<int(class TPdfFrm& Window)> RunPdfPreviewWindow;
  // @@anchor: N-up and booklet printing (MainWindowNUp.cpp)
  // "Print Preview": the document laid out for the printer and its pages shown on sheets, one,
  // two or four to a sheet or as a booklet, in the modal TNUp window. The print component lets
  // go of the document, its page event is unhooked and the printer gets its orientation back
  // afterwards, whatever happened.
  void NUpPrintClick();
  // Runs the window in place of exec (tests set it); answers the dialog's result.
  std::function<int(class TNUp& Window)> RunNUpWindow;
  // The buttons opening the window: NUpPreview on the File bar beside the print buttons,
  // NUpPreview2 on the Layout tab.
  QToolButton *NUpPreview = nullptr, *NUpPreview2 = nullptr;
  void CreateNUpButtons();
  // @@anchor: mail merge (MainWindowMailMerge.cpp)
  // The "Mail Merge" tab, added to Pages: the data grid and its "Insert Field" popup, "Select
  // DB", "Close DB", "Execute", "Abort", "Selected Records Only" and "Output Type".
  void CreateMailMergeTab(QTabWidget& Pages);
  // "Select DB": the delimited wizard; after "Import" its file's first record names the fields
  // and the others fill the data table. A file that cannot be read is reported with its name
  // and the reason, and the table stays as it was. True when the table was filled.
  bool bsSkinSpeedButton37Click();
  // "Close DB".
  void bsSkinSpeedButton38Click();
  // The placeholder of the clicked cell's column ("<" name ">"), or none while the table is
  // closed.
  void DBGrid1CellClick(int Column);
  // "Insert Field": the pending placeholder and a blank at the caret; the editor gets the focus.
  void InsertField1Click();
  // "Execute": one output per record (all, or the grid's selected rows), the document refilled
  // from the template each time; the template, the modified state and the controls come back
  // in every case. A failed print, save or export stops the run with the record and the reason
  // in a box; an aborted run says how many records were done. Answers the records done.
  int bsSkinSpeedButton35Click();
  void AbortBtnClick();
  // The placeholders of Document filled from the data table's current record.
  void FillMergeFields(TCustomMVData& Document);
  std::string GetMergeFieldValue(const std::string& FieldName) const;
  // "Replace Text with Field": the "Auto Field Insert" window over the selected text.
  void ReplaceTextwFieldClick();
  // Each occurrence of the window's word (case and whole word matched) becomes a form field of
  // the chosen kind, from the first visible word on.
  void ReplaceTextWithFields(class TFrmFields& Window);
  // The PDF output of one record: the window's export (ExportPdf) into SaveFrm->ChosenFileName
  // without asking (FAskPdfFileName cleared). False, with the reason, when the file was not
  // finished or a page was not drawn completely.
  bool MailMergeExportPdf(std::string& Failure);
  // Runs in place of MailMergeExportPdf (tests set it).
  std::function<bool(std::string& Failure)> MailMergePdf;
  // Runs the "Auto Field Insert" window in place of its modal loop (tests set it).
  std::function<int(class TFrmFields& Window)> RunFieldsWindow;
  // Called after each record's output, before the run lets events through (tests set it).
  std::function<void(int Number)> OnMailMergeRecord;

  // Shared only so that the window's other parts need not see the table's type.
  std::shared_ptr<class TMergeTable> ClientDataSet1;
  class TMergeTableModel* DataSource1 = nullptr;
  class TMergeGrid* DBGrid1 = nullptr;
  QMenu* PopupMenu3 = nullptr;
  QAction* InsertField1 = nullptr;
  QLabel* bsSkinStdLabel12 = nullptr;
  QToolButton *bsSkinSpeedButton35 = nullptr, *bsSkinSpeedButton36 = nullptr,
              *bsSkinSpeedButton37 = nullptr, *bsSkinSpeedButton38 = nullptr;
  QCheckBox* OtherSelectedOnlyCB = nullptr;
  class TRadioGroup* OtherOutputCB = nullptr;
  std::string FPendingMergeField;
  // @@anchor: quick file converter (MainWindowConverter.cpp)
  // "Quick File Converter" (menu and tool button): the PDF margins from the margin boxes (display
  // units to whole millimetres to screen pixels, a negative top margin 0), the converter at
  // FDocumentFolder, shown modally and freed when it closes, also when an exception leaves it.
  void QuickFileConverterClick();
  // Runs the converter in place of its modal loop (tests set it).
  std::function<void(class TQCFrm& Window)> RunConverter;
  void RegisterFileTypesClick();
  void HelpClick();
  // --- Delimited data import (MainWindowDelimited.cpp) ---
  // "Delimited Table Import": the wizard, made afresh for each use; after "Import" the table of
  // the whole file is built first and then inserted at the caret as one undoable change. A file
  // that cannot be imported is reported with its name and the reason, and the document and its
  // undo list stay as they were. True when a table was inserted.
  bool BtnInsCsvClick();
  // The wizard borrows the Open window, listing the last folder opened (else the documents
  // folder), and runs it through RunWindow.
  void LendOpenWindow(class TfrmImport& Wizard);
  // Runs the wizard in place of its modal loop (tests set it); answers the dialog's result.
  std::function<int(class TfrmImport& Window)> RunImportWindow;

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
  // The header, footer and first page number every produced page shows.
  THeaderFooterSettings FHeaderFooterSettings;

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
  // The WordPerfect road (MainWindowWordPerfect.cpp).
  // The converter is a program of the system found on PATH, not a file the window writes: its
  // full path, empty when it is not installed.
  std::string PlaceWpdConverter();
  // Converts the document first and replaces the editor's only when it converted and read;
  // a failure shows the box naming the file and the reason and keeps the document. The result
  // is a new, unnamed document with the page of plain imports; no work file stays.
  bool OpenWordPerfect(const std::string& File);
  // The page of plain imports: narrow editor margins, fixed print margins, stored in and
  // applied from the document properties; the document normalised, its URLs made links,
  // scrolled to the top.
  void ApplyPlainImportPageSetUp();
  // Imports the page Bytes (of file Page) into Probe with the importer.
  void ImportHTMLInto(TMarrowViewEdit& Probe, const std::string& Page, std::string Bytes);
  // The same for the page file Page; false (the reason recorded) when it cannot be read.
  bool ImportHTMLFile(TMarrowViewEdit& Probe, const std::string& Page);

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
  // Layout tab. The margin spins carry their "Tag" (0..3 the print margins top, left, right,
  // bottom; 4, 5 the editor's top and bottom; 6 the first page number).
  QDoubleSpinBox *prTop = nullptr, *prLeft = nullptr, *prRight = nullptr, *prBottom = nullptr,
                 *tbEditorTop = nullptr, *tbEditorBottom = nullptr;
  QSpinBox* spinFirstPage = nullptr;
  QComboBox *PageSizeCombo = nullptr, *cbOrientation = nullptr;
  QLabel *Image5 = nullptr, *lblInches = nullptr;
  QCheckBox *cbMirror = nullptr, *cbPBackGround = nullptr;
  QLineEdit *headeredit = nullptr, *FooterEdit = nullptr;
  QComboBox *cbHeaderAlign = nullptr, *cbFooterAlign = nullptr, *cbHeaderFont = nullptr,
            *cbFooterFont = nullptr, *cbHeaderColor = nullptr, *cbFooterColor = nullptr;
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
