/*
 * Runs the spreadsheet window: a grid, an edit box, sheet tabs, menus and tool bars over one book
 * that the window owns. Edits to cell text and styles are collected as before and after states and
 * pushed on FHistory, whose push carries them out and whose callbacks recalculate or redraw and
 * mark the book modified. Text typed in the edit box is previewed in the cell and becomes a
 * command when FinishTyping runs, so code that reads or changes the book calls that first.
 * FRefreshing is set while the window updates its own controls, so that their signals are not
 * taken for the user's.
 */
#include "app/ui/Spreadsheet.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProxyStyle>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <qdrawutil.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "app/ui/SpreadsheetGrid.h"
#include "app/ui/SpreadsheetShiftDialog.h"
#include "formats/xls/FormulaEngine.h"
#include "formats/xls/SheetEdit.h"
#include "platform/Format.h"

namespace mvx::app {
namespace {

// The look of the undo and redo lists: items 90 pixels wide and as high as a "W" of the menu's
// font, drawn highlighted while chosen (the item under the pointer and those above it); the
// count item at the end, 10 pixels higher, shows its text centred in a sunken frame. The count
// item is the one that cannot be checked.
class THistoryListStyle : public QProxyStyle {
public:
  // QWidget::setStyle does not take ownership of a style, so the menu is made its parent and
  // deletes it.
  explicit THistoryListStyle(QObject* Owner) { setParent(Owner); }

  QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                         const QWidget* Widget) const override {
    const auto* Item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
    // Separators and submenus keep the base style's size; just normal items get the fixed one.
    if (Type != CT_MenuItem || !Item || Item->menuItemType != QStyleOptionMenuItem::Normal)
      return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
    const int Height = QFontMetrics(Widget ? Widget->font() : Item->font).height();
    // With a font 16 pixels high, a history item is 90 by 16 and the count item 90 by 26.
    return {90, Height + (IsCount(*Item) ? 10 : 0)};
  }

  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget) const override {
    const auto* Item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
    if (Element != CE_MenuItem || !Item || Item->menuItemType != QStyleOptionMenuItem::Normal) {
      QProxyStyle::drawControl(Element, Option, Painter, Widget);
      return;
    }
    const QRect Rect = Item->rect;
    const QPalette& Palette = Item->palette;
    Painter->save();
    if (IsCount(*Item)) {
      Painter->fillRect(Rect, Palette.color(QPalette::Button));
      qDrawShadePanel(Painter, Rect.adjusted(1, 1, -1, -1), Palette, true, 1);
      Painter->setPen(Palette.color(QPalette::ButtonText));
      Painter->drawText(Rect, Qt::AlignCenter, Item->text);
    } else {
      // An item counts as chosen when RebuildHistoryList has checked it or when the menu itself
      // has it selected.
      const bool Chosen = Item->checked || (Item->state & State_Selected);
      Painter->fillRect(Rect, Palette.color(Chosen ? QPalette::Highlight : QPalette::Base));
      Painter->setPen(Palette.color(Chosen ? QPalette::HighlightedText : QPalette::Text));
      const QRect Text = Rect.adjusted(2, 0, -2, 0);
      Painter->drawText(Text, Qt::AlignLeft | Qt::AlignVCenter,
                        Item->fontMetrics.elidedText(Item->text, Qt::ElideRight, Text.width()));
    }
    Painter->restore();
  }

private:
  // RebuildHistoryList makes the history items checkable and leaves the count item as it is; this
  // difference is all that tells them apart here.
  static bool IsCount(const QStyleOptionMenuItem& Item) {
    return Item.checkType == QStyleOptionMenuItem::NotCheckable;
  }
};

// Summary indexes this table, so its order must match the summary actions created in
// CreateActions.
constexpr const char* SummaryNames[] = {"SUM", "AVERAGE", "COUNT", "MAX", "MIN"};

// Row and Col count from 0: row 4, column 2 gives "R5C3" in the R1C1 form and "C5" in the other.
std::string CellName(int32_t Row, int32_t Col, bool R1C1) {
  if (R1C1)
    return "R" + std::to_string(Row + 1) + "C" + std::to_string(Col + 1);
  return ColumnName(Col) + std::to_string(Row + 1);
}
}  // namespace

TfrmSpreadsheet::TfrmSpreadsheet(QWidget* Parent)
    : QMainWindow(Parent), FBook(std::make_unique<TSpreadBook>()) {
  setObjectName("frmSpreadsheet");
  setWindowTitle("Spreadsheet");
  // QUndoStack accepts a limit only while it is empty, so it is set before anything can be pushed.
  FHistory.setUndoLimit(25);

  auto* Central = new QWidget(this);
  auto* Layout = new QVBoxLayout(Central);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(2);
  auto* CellBar = new QWidget(Central);
  CellBar->setObjectName("pnCell");
  auto* CellLayout = new QHBoxLayout(CellBar);
  CellLayout->setContentsMargins(2, 2, 2, 2);
  pnCellRect = new QLabel("A1", CellBar);
  pnCellRect->setObjectName("pnCellRect");
  pnCellRect->setMinimumWidth(90);
  pnCellRect->setFrameShape(QFrame::Panel);
  pnCellRect->setFrameShadow(QFrame::Sunken);
  auto* CellText = new QLabel("Cell text = ", CellBar);
  CellText->setObjectName("pnCellText");
  edtCellEdit = new QLineEdit(CellBar);
  edtCellEdit->setObjectName("edtCellEdit");
  CellLayout->addWidget(pnCellRect);
  CellLayout->addWidget(CellText);
  CellLayout->addWidget(edtCellEdit, 1);
  Layout->addWidget(CellBar);

  FModel = new TSpreadTableModel(*FBook, this);
  // Edits made in the grid take the same way as those of the edit box, and so become undoable
  // commands.
  FModel->OnEdit = [this](int32_t Row, int32_t Col, const std::string& Text) { SetCellText(Row, Col, Text); };
  FGrid = new QTableView(Central);
  FGrid->setObjectName("cxSpreadBook");
  FGrid->setHorizontalHeader(new TMyPainter(Qt::Horizontal, FGrid));
  FGrid->setVerticalHeader(new TMyPainter(Qt::Vertical, FGrid));
  // The view gets its selection model from setModel, so the selection signals further down can be
  // connected only after this line.
  FGrid->setModel(FModel);
  FGrid->setItemDelegate(new TSpreadCellDelegate(FGrid));
  FGrid->verticalHeader()->setDefaultSectionSize(17);
  FGrid->horizontalHeader()->setDefaultSectionSize(64);
  Layout->addWidget(FGrid, 1);
  FTabs = new QTabBar(Central);
  FTabs->setObjectName("SheetCaptions");
  FTabs->setShape(QTabBar::RoundedSouth);
  Layout->addWidget(FTabs);
  setCentralWidget(Central);

  const int Widths[] = {125, 150, 50};
  for (int I = 0; I < 3; ++I) {
    FPanels[I] = new QLabel(statusBar());
    FPanels[I]->setMinimumWidth(Widths[I]);
    statusBar()->addWidget(FPanels[I]);
  }

  connect(FGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { RefreshSelectionDisplay(); });
  // The third status panel reports the last column or row resized; moving to another cell clears
  // it.
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    FPanels[2]->clear();
    RefreshSelectionDisplay();
  });
  // RefreshSheetTabs and SetActiveSheet change the tabs themselves; the flag keeps those changes
  // from switching the sheet again.
  connect(FTabs, &QTabBar::currentChanged, this, [this](int Index) {
    if (!FRefreshing && Index >= 0)
      SetActiveSheet(Index);
  });
  connect(FGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int Size) {
    FPanels[2]->setText("Column Width: " + QString::number(Size));
  });
  connect(FGrid->verticalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int Size) {
    FPanels[2]->setText("Row height: " + QString::number(Size));
  });
  // textEdited reports the user's typing but not setText, so refreshing the box does not start an
  // edit.
  connect(edtCellEdit, &QLineEdit::textEdited, this, [this](const QString& Text) { EditBoxTyped(Text); });
  // Enter also brings editingFinished, and so a second EditBoxDone. By then the typing is over and
  // the box matches the cell, so the second call writes nothing.
  connect(edtCellEdit, &QLineEdit::returnPressed, this, [this] {
    EditBoxDone();
    FGrid->setFocus();
  });
  connect(edtCellEdit, &QLineEdit::editingFinished, this, [this] { EditBoxDone(); });

  // The actions come first because the calls after it look them up by name and set their state.
  CreateActions();
  RefreshSheetTabs();
  ApplySheetLayout();
  FGrid->setCurrentIndex(FModel->index(0, 0));
  RefreshSelectionDisplay();
  SetOnTop(true);
  resize(800, 560);
}

TfrmSpreadsheet::~TfrmSpreadsheet() {
  // The children outlive this body; what they signal while they go must not reach the window.
  for (QObject* Child : findChildren<QObject*>())
    disconnect(Child, nullptr, this, nullptr);
  disconnect(FGrid->selectionModel(), nullptr, this, nullptr);
}

void TfrmSpreadsheet::CreateActions() {
  // Qt calls slots in the order they were connected, so FinishTyping runs before the handler. A
  // null Menu gives an action that the caller places itself. The object name matters: findChild
  // looks actions up by it later, in showEvent for one.
  auto Add = [this](QMenu* Menu, const char* Name, const QString& Caption, auto Handler) {
    auto* Action = new QAction(Caption, this);
    Action->setObjectName(Name);
    // Typing in the edit box ends before any command runs (this slot is called first).
    connect(Action, &QAction::triggered, this, [this] { FinishTyping(); });
    connect(Action, &QAction::triggered, this, Handler);
    if (Menu)
      Menu->addAction(Action);
    return Action;
  };
  QMenu* File = menuBar()->addMenu("&File");
  Add(File, "actNew", "&New", [this] { NewBook(); });
  Add(File, "actOpenSpreadSheet", "&Open", [this] { OpenClick(); })->setShortcut(QKeySequence("Ctrl+O"));
  Add(File, "actSaveSpeadSheet", "&Save As", [this] { SaveAsClick(); })->setShortcut(QKeySequence("Ctrl+S"));
  Add(File, "Print1", "Print", [this] { PrintClick(false); });
  Add(File, "PrintPreview1", "Print Preview", [this] { PrintClick(true); });
  QMenu* Area = File->addMenu("Print Area");
  Add(Area, "PrintAreaClear1", "Clear", [this] { ClearPrintArea(); });
  Add(Area, "PrintAreaSet1", "Set", [this] { SetPrintArea(); });
  // The dialog starts from the layout in use, and an accepted one is kept in FPageLayout for later
  // printing.
  Add(File, "PageSetup1", "Page Setup", [this] {
    QPrinter Printer(QPrinter::HighResolution);
    PreparePrinter(Printer);
    if (QPageSetupDialog(&Printer, this).exec() == QDialog::Accepted)
      FPageLayout = Printer.pageLayout();
  });
  Add(File, "actExit", "E&xit", [this] { hide(); })->setShortcut(QKeySequence("Alt+X"));

  QMenu* Edit = menuBar()->addMenu("&Edit");
  auto* Undo = Add(nullptr, "actUndo", "Undo", [this] { FHistory.undo(); });
  Undo->setShortcut(QKeySequence::Undo);
  // canUndoChanged is sent only when the state changes, so the state for the empty stack is set by
  // hand.
  Undo->setEnabled(false);
  connect(&FHistory, &QUndoStack::canUndoChanged, Undo, &QAction::setEnabled);
  auto* Redo = Add(nullptr, "actRedo", "Redo", [this] { FHistory.redo(); });
  Redo->setShortcut(QKeySequence::Redo);
  Redo->setEnabled(false);
  connect(&FHistory, &QUndoStack::canRedoChanged, Redo, &QAction::setEnabled);
  Edit->addAction(Undo);
  Edit->addAction(Redo);
  // The handler hangs on triggered, which setChecked does not send; checking the item below
  // therefore starts no recalculation.
  auto* Automatic = Add(Edit, "actAutomaticCalc", "&Automatic calculation", [this](bool On) {
    FAutomatic = On;
    if (On)
      Recalculate();
  });
  Automatic->setCheckable(true);
  Automatic->setChecked(true);
  // Works on the engine directly, because the member Recalculate skips the formulas while
  // automatic calculation is off.
  Add(Edit, "actRecalcFormulas", "&Recalc formulas", [this] {
    TFormulaEngine(*FBook).Recalculate();
    FModel->Refresh();
  });
  // Selects from A1 to the last used row and column; on an empty sheet that is A1 alone.
  Add(Edit, "SelectAll1", "Select All", [this] {
    const std::optional<TSpreadRange> Used = FBook->Sheet(ActiveSheet()).UsedRange();
    Select(TSpreadRange{0, 0, Used ? Used->Bottom : 0, Used ? Used->Right : 0});
  });
  Add(Edit, "DeleteCurrentSheet1", "Delete Current Sheet", [this] { DeleteCurrentSheet(); });
  Add(Edit, "actCut", "Cu&t", [this] { CopyClick(true); })->setShortcut(QKeySequence::Cut);
  Add(Edit, "actCopy", "&Copy", [this] { CopyClick(false); })->setShortcut(QKeySequence::Copy);
  Add(Edit, "actPaste", "&Paste", [this] { PasteClick(); })->setShortcut(QKeySequence::Paste);
  Add(Edit, "ClearCells1", "Clear Cells", [this] { ClearCells(true); })->setShortcut(QKeySequence::Delete);
  Add(Edit, "DeleteContents1", "Delete Contents", [this] { ClearCells(false); });
  Add(Edit, "ClearAllContents1", "Clear All Contents", [this] {
    Select(TSpreadRange{0, 0, mvx::xls::MaxRows - 1, mvx::xls::MaxColumns - 1});
    ClearCells(true);
  });
  QMenu* Cells = Edit->addMenu("Cells");
  Add(Cells, "actHideCells", "Hide", [this] { SetHidden(true, true, true); });
  Add(Cells, "actShowCells", "Show", [this] { SetHidden(true, true, false); });
  QMenu* ColumnsMenu = Edit->addMenu("Columns");
  Add(ColumnsMenu, "actHideCol", "Hide", [this] { SetHidden(false, true, true); });
  Add(ColumnsMenu, "actShowCol", "Show", [this] { SetHidden(false, true, false); });
  QMenu* RowsMenu = Edit->addMenu("Rows");
  Add(RowsMenu, "actHideRow", "Hide", [this] { SetHidden(true, false, true); });
  Add(RowsMenu, "actShowRow", "Show", [this] { SetHidden(true, false, false); });
  Add(Cells, "actDeleteCells", "Delete...", [this] { DeleteCellsClick(); });
  Add(Cells, "actCells", "Insert...", [this] { InsertCellsClick(); });
  QMenu* Insert = menuBar()->addMenu("&Insert");
  Add(Insert, "actInsertCells", "&Cells...", [this] { InsertCellsClick(); });
  // ModifyCells takes 3 for whole rows and 2 for whole columns; the dialogs behind the Cells
  // entries supply the code themselves.
  Add(Insert, "actRow", "&Row", [this] { ModifyCells(true, 3); });
  Add(Insert, "actColumn", "&Column", [this] { ModifyCells(true, 2); });
  Add(Insert, "actSheet", "&Sheet", [this] {
    // The name comes from the count before adding: a book of three sheets gets "Sheet4".
    FBook->AddSheet("Sheet" + std::to_string(FBook->SheetCount() + 1));
    RefreshSheetTabs();
    SetModified();
  });
  QMenu* View = menuBar()->addMenu("View");
  // The choice is stored in the sheet, so SetActiveSheet can restore it for each sheet.
  auto* Grid = Add(View, "actShowgrid", "Show &grid", [this](bool On) {
    FBook->Sheet(ActiveSheet()).ShowGrid = On;
    FGrid->setShowGrid(On);
  });
  Grid->setCheckable(true);
  Grid->setChecked(true);
  auto* Headers = Add(View, "actShowheaders", "Show &headers", [this](bool On) {
    FGrid->horizontalHeader()->setVisible(On);
    FGrid->verticalHeader()->setVisible(On);
  });
  Headers->setCheckable(true);
  Headers->setChecked(true);
  auto* Captions = Add(View, "actShowcaptions", "Show &captions", [this](bool On) { FTabs->setVisible(On); });
  Captions->setCheckable(true);
  Captions->setChecked(true);
  auto* OnTop = Add(View, "OnTop1", "On Top", [this](bool On) { SetOnTop(On); });
  OnTop->setCheckable(true);
  OnTop->setChecked(true);
  auto* Formulas = Add(View, "actShowformulas", "Show &formulas", [this](bool On) { FModel->SetShowFormulas(On); });
  Formulas->setCheckable(true);
  auto* R1C1 = Add(View, "actR1C1Referencestyle", "R1C1 &Reference style", [this](bool On) {
    FModel->SetR1C1(On);
    RefreshSelectionDisplay();
  });
  R1C1->setCheckable(true);

  QToolBar* Bar = addToolBar("Standard");
  Bar->setObjectName("cbMain");
  Bar->addAction(findChild<QAction*>("actNew"));
  Bar->addAction(findChild<QAction*>("actOpenSpreadSheet"));
  Bar->addAction(findChild<QAction*>("actSaveSpeadSheet"));
  Bar->addAction(findChild<QAction*>("actCut"));
  Bar->addAction(findChild<QAction*>("actCopy"));
  Bar->addAction(findChild<QAction*>("actPaste"));
  Bar->addAction(Add(nullptr, "actSendSelection", "Send selection to editor", [this] {
    if (OnSendToEditor)
      OnSendToEditor(SelectionText());
  }));
  FUndoList = new QMenu(this);
  FRedoList = new QMenu(this);
  FUndoList->setStyle(new THistoryListStyle(FUndoList));
  FRedoList->setStyle(new THistoryListStyle(FRedoList));
  for (const bool IsRedo : {false, true}) {
    QMenu* List = IsRedo ? FRedoList : FUndoList;
    // The list is built anew at each opening. Pending typing is ended first, so that it already
    // stands in the history as a command of its own.
    connect(List, &QMenu::aboutToShow, this, [this, IsRedo] {
      FinishTyping();
      RebuildHistoryList(IsRedo);
    });
    auto* Button = new QToolButton(Bar);
    // A click on the button takes one step; its arrow opens the list for several.
    Button->setDefaultAction(IsRedo ? Redo : Undo);
    Button->setMenu(List);
    Button->setPopupMode(QToolButton::MenuButtonPopup);
    Bar->addWidget(Button);
  }
  QToolBar* Formatting = addToolBar("Formatting");
  cbxFont = new QComboBox(Formatting);
  cbxFont->setObjectName("cbxFont");
  cbxFont->setEditable(true);  // a cell's font need not be installed here
  cbxFont->setInsertPolicy(QComboBox::NoInsert);
  cbxFont->addItems(QFontDatabase::families());
  cbxFont->setCurrentText("Tahoma");
  // textActivated is sent for the user's choice and not for setCurrentText, so showing a cell's
  // font does not restyle the selection.
  connect(cbxFont, &QComboBox::textActivated, this, [this](const QString& Name) {
    if (!FRefreshing)
      SetFontName(Name.toStdString());
  });
  Formatting->addWidget(cbxFont);
  cbxSize = new QComboBox(Formatting);
  cbxSize->setObjectName("cbxSize");
  cbxSize->setEditable(true);
  // The entry "20 " carries a trailing space; SetFontSize trims the text before reading the
  // number.
  cbxSize->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20 ", "22", "24", "26", "28", "36", "48", "72"});
  cbxSize->setCurrentText("10");
  connect(cbxSize, &QComboBox::textActivated, this, [this](const QString& Size) {
    if (!FRefreshing)
      SetFontSize(Size);
  });
  Formatting->addWidget(cbxSize);
  const char* StyleActions[] = {"actBold", "actItalic", "actUnderline", "actStrikeOut"};
  const char* StyleHints[] = {"Bold", "Italic", "Underline", "StrikeOut"};
  for (int I = 0; I < 4; ++I) {
    // The index is cast to TFontStyle, so both name tables must stay in the order of that
    // enumeration.
    auto* Action = Add(nullptr, StyleActions[I], StyleHints[I], [this, I](bool On) { SetFontStyle(TFontStyle(I), On); });
    Action->setCheckable(true);
    Formatting->addAction(Action);
  }
  const char* AlignActions[] = {"actCellLeftAlign", "actCellCenterAlign", "actCellRightAlign", "actCellJustifyAlign"};
  const char* AlignHints[] = {"Align Left", "Center", "Align Right", "Justify + Wordwrap"};
  const TSpreadHorzAlign Aligns[] = {haLEFT, haCENTER, haRIGHT, haJUSTIFY};
  for (int I = 0; I < 4; ++I)
    Formatting->addAction(Add(nullptr, AlignActions[I], AlignHints[I], [this, A = Aligns[I]] { SetAlignment(A); }));
  Formatting->addAction(Add(nullptr, "actMergeCells", "Merge cells", [this] { MergeCells(); }));
  Formatting->addAction(Add(nullptr, "actSortAscending", "Sort Ascending", [this] { SortSelection(false); }));
  Formatting->addAction(Add(nullptr, "actSortDescending", "Sort Descending", [this] { SortSelection(true); }));
  Formatting->addAction(Add(nullptr, "actSplitCells", "Split cells", [this] { SplitCells(); }));
  QMenu* Borders = new QMenu("Borders", this);
  // Tag is the row of BorderEntries that ApplyBorders uses, so the count here must match that
  // table.
  for (int Tag = 0; Tag < 12; ++Tag)
    Add(Borders, ("Borders" + std::to_string(Tag)).c_str(), "Borders " + QString::number(Tag), [this, Tag] { ApplyBorders(Tag); });
  Formatting->addAction(Borders->menuAction());
  auto* OnTopBox = new QCheckBox("On Top", Bar);
  OnTopBox->setObjectName("cbOnTop");
  OnTopBox->setChecked(true);
  connect(OnTopBox, &QCheckBox::toggled, this, [this](bool On) { SetOnTop(On); });
  const char* SummaryActions[] = {"actSum", "actAverage", "actCount", "actMax", "actMin"};
  const char* SummaryCaptions[] = {"Sum", "Average", "Count", "Max", "Min"};
  for (int I = 0; I < 5; ++I)
    Bar->addAction(Add(nullptr, SummaryActions[I], SummaryCaptions[I], [this, I] { Summary(I); }));
  Bar->addAction(Add(nullptr, "ToolButton12", "Unit Converter", [this] {
    if (OnUnitConverter)
      OnUnitConverter();
  }));
  Bar->addWidget(OnTopBox);
}

int32_t TfrmSpreadsheet::ActiveSheet() const { return FModel->Sheet(); }

void TfrmSpreadsheet::SetActiveSheet(int32_t Index) {
  if (Index < 0 || Index >= FBook->SheetCount())
    return;
  // Typing still open on the sheet being left is not lost: FTyping remembers its own sheet, and
  // the refresh below writes the text there.
  FModel->SetSheet(Index);
  ApplySheetLayout();
  FGrid->setCurrentIndex(FModel->index(0, 0));
  if (FTabs->currentIndex() != Index) {
    // Setting the tab sends currentChanged, which would call this method again without the flag.
    FRefreshing = true;
    FTabs->setCurrentIndex(Index);
    FRefreshing = false;
  }
  if (auto* Grid = findChild<QAction*>("actShowgrid"))
    Grid->setChecked(FBook->Sheet(Index).ShowGrid);
  // Called outright because moving to A1 sends no signal when A1 was already the current cell.
  RefreshSelectionDisplay();
}

void TfrmSpreadsheet::RefreshSheetTabs() {
  // Removing and adding tabs changes the current one several times; the flag hides these steps
  // from the handler, which would switch sheets midway.
  FRefreshing = true;
  while (FTabs->count() > 0)
    FTabs->removeTab(0);
  for (int32_t I = 0; I < FBook->SheetCount(); ++I)
    FTabs->addTab(QString::fromStdString(FBook->Sheet(I).Name()));
  FTabs->setCurrentIndex(ActiveSheet());
  FRefreshing = false;
}

// Merged cells as spans, the sheet's column widths and row heights, and its hidden lines.
void TfrmSpreadsheet::ApplySheetLayout() {
  const TSpreadSheet& Sheet = FBook->Sheet(ActiveSheet());
  FGrid->clearSpans();
  for (const TSpreadRange& M : Sheet.Merges)
    FGrid->setSpan(M.Top, M.Left, M.Bottom - M.Top + 1, M.Right - M.Left + 1);
  QHeaderView* Columns = FGrid->horizontalHeader();
  QHeaderView* Rows = FGrid->verticalHeader();
  // One view serves all sheets, so columns hidden or resized for the last sheet first go back to
  // shown and default width.
  for (int I = 0; I < Columns->count(); ++I) {
    if (Columns->isSectionHidden(I))
      Columns->showSection(I);
    Columns->resizeSection(I, Columns->defaultSectionSize());
  }
  for (int32_t Row = 0; Row < mvx::xls::MaxRows; ++Row)
    if (Rows->isSectionHidden(Row))
      Rows->showSection(Row);
  // Widths count 1/256 of a digit's width (7 pixels at 96 dpi) plus the cell's margins.
  for (const auto& [Col, Width] : Sheet.ColumnWidths)
    Columns->resizeSection(Col, std::max(1, Width * 7 / 256 + 5));
  // Heights are in twips, 15 to a pixel at 96 dpi: 300 becomes 20 pixels. The minimum of 1 keeps a
  // zero height from hiding the row.
  for (const auto& [Row, Height] : Sheet.RowHeights)
    Rows->resizeSection(Row, std::max(1, Height / 15));
  for (const auto& [Col, Hidden] : Sheet.HiddenColumns)
    if (Hidden)
      Columns->hideSection(Col);
  for (const auto& [Row, Hidden] : Sheet.HiddenRows)
    if (Hidden)
      Rows->hideSection(Row);
  FGrid->setShowGrid(Sheet.ShowGrid);
  // The counts run from the first column and row to the last used ones, so leading empty ones are
  // included; an empty sheet shows 0 by 0.
  FPanels[1]->setText("Cols: " + QString::number(Sheet.UsedRange() ? Sheet.UsedRange()->Right + 1 : 0) +
                      " x Rows: " + QString::number(Sheet.UsedRange() ? Sheet.UsedRange()->Bottom + 1 : 0));
}

// Answers the smallest rectangle around the selected cells. With A1 and C3 picked separately it is
// A1:C3, so commands also reach the cells between them.
TSpreadRange TfrmSpreadsheet::Selection() const {
  const QModelIndexList Indexes = FGrid->selectionModel()->selectedIndexes();
  if (Indexes.isEmpty()) {
    const QModelIndex Current = FGrid->currentIndex();
    // With no current cell, row and column are -1; raising them to 0 makes A1 the fallback.
    const int32_t Row = std::max(0, Current.row()), Col = std::max(0, Current.column());
    return {Row, Col, Row, Col};
  }
  // The range starts inside out, so that the first index sets all four bounds.
  TSpreadRange Range{mvx::xls::MaxRows, mvx::xls::MaxColumns, -1, -1};
  for (const QModelIndex& Index : Indexes) {
    Range.Top = std::min(Range.Top, Index.row());
    Range.Left = std::min(Range.Left, Index.column());
    Range.Bottom = std::max(Range.Bottom, Index.row());
    Range.Right = std::max(Range.Right, Index.column());
  }
  return Range;
}

void TfrmSpreadsheet::Select(const TSpreadRange& Range) {
  // Setting the current cell changes the selection too, so it has to come before the range is
  // selected.
  FGrid->setCurrentIndex(FModel->index(Range.Top, Range.Left));
  FGrid->selectionModel()->select(QItemSelection(FModel->index(Range.Top, Range.Left), FModel->index(Range.Bottom, Range.Right)),
                                  QItemSelectionModel::ClearAndSelect);
}

// One cell reads "B2" and a range "B2 x D5", in the reference style the grid uses.
QString TfrmSpreadsheet::PositionText() const {
  const TSpreadRange Range = Selection();
  const bool R1C1 = FModel->R1C1();
  std::string Text = CellName(Range.Top, Range.Left, R1C1);
  if (Range.Bottom != Range.Top || Range.Right != Range.Left)
    Text += " x " + CellName(Range.Bottom, Range.Right, R1C1);
  return QString::fromStdString(Text);
}

// Shows the first cell of the selection in the edit box, the buttons and the font boxes. Open
// typing is ended first, since FinishTyping reads the edit box that is overwritten here.
void TfrmSpreadsheet::RefreshSelectionDisplay() {
  FinishTyping();
  FRefreshing = true;
  const TSpreadRange Range = Selection();
  const TSpreadCell* Cell = FBook->Sheet(ActiveSheet()).Cell(Range.Top, Range.Left);
  const TReferenceStyle Style = FModel->R1C1() ? rsR1C1 : rsA1;
  edtCellEdit->setText(Cell ? QString::fromStdString(CellEditText(*Cell, Range.Top, Range.Left, Style)) : QString());
  // The buttons follow the first cell: its font's styles and its alignment.
  const TSpreadStyle& CellStyle = FBook->Styles.at(Cell ? size_t(Cell->Style) : 0);
  const TSpreadFont& CellFont = FBook->Fonts.at(size_t(CellStyle.Font));
  // General alignment has no button of its own: a number shows as right-aligned and other content
  // as left-aligned. Fill also lights the left button.
  const std::pair<const char*, bool> Buttons[] = {
      {"actBold", CellFont.Bold},
      {"actItalic", CellFont.Italic},
      {"actUnderline", CellFont.Underline},
      {"actStrikeOut", CellFont.StrikeOut},
      {"actCellLeftAlign", CellStyle.HorzAlign == haLEFT || CellStyle.HorzAlign == haFILL ||
                               (CellStyle.HorzAlign == haGENERAL && !(Cell && Cell->Value.Kind == TSpreadValue::svNumber))},
      {"actCellCenterAlign", CellStyle.HorzAlign == haCENTER},
      {"actCellRightAlign", CellStyle.HorzAlign == haRIGHT ||
                                (CellStyle.HorzAlign == haGENERAL && Cell && Cell->Value.Kind == TSpreadValue::svNumber)},
      {"actCellJustifyAlign", CellStyle.HorzAlign == haJUSTIFY},
  };
  for (const auto& [Name, Down] : Buttons)
    if (auto* Action = findChild<QAction*>(Name)) {
      // The alignment actions are created without a check mark and get theirs here. setChecked
      // does not send triggered, so lighting a button runs no command.
      Action->setCheckable(true);
      Action->setChecked(Down);
    }
  if (Cell && cbxFont) {
    const TSpreadFont& Font = FBook->Fonts.at(size_t(FBook->Styles.at(size_t(Cell->Style)).Font));
    cbxFont->setCurrentText(QString::fromStdString(Font.Name));
    // A twip is a twentieth of a point: 200 shows as 10, and 210 also as 10, because the division
    // drops the half.
    cbxSize->setCurrentText(QString::number(Font.HeightTwips / 20));
  }
  pnCellRect->setText(PositionText());
  FRefreshing = false;
}

// Previews the typed text directly in the cell, outside the undo history. FinishTyping takes the
// preview back and writes the final text as a command.
void TfrmSpreadsheet::EditBoxTyped(const QString& Text) {
  if (FRefreshing)
    return;
  const TSpreadRange Range = Selection();
  const int32_t SheetIndex = ActiveSheet();
  TSpreadSheet& Sheet = FBook->Sheet(SheetIndex);
  // The first key keeps a copy of the cell; later keys leave it alone. Before stays empty when the
  // cell did not exist, which tells FinishTyping to remove it again.
  if (!FTyping) {
    FTyping = TTyping{SheetIndex, Range.Top, Range.Left, {}};
    if (const TSpreadCell* Old = Sheet.Cell(Range.Top, Range.Left))
      FTyping->Before = *Old;
  }
  // While typing the text is plain text: a half-typed formula or number is not parsed.
  TSpreadCell& Cell = Sheet.EnsureCell(FTyping->Row, FTyping->Col);
  Cell.Formula.clear();
  Cell.Value = Text.isEmpty() ? TSpreadValue{} : TSpreadValue::OfString(Text.toStdString());
  FModel->Refresh();
  SetModified();
}

// Ends typing in the edit box: the cell goes back to what it was before the first key, and
// the box's text, when it differs from that, is written into it as one undoable change.
// Answers whether typing was going on.
bool TfrmSpreadsheet::FinishTyping() {
  if (!FTyping)
    return false;
  // The sheet the typing belongs to is no longer in the book, so there is no cell to restore.
  if (FTyping->Sheet >= FBook->SheetCount()) {
    FTyping.reset();
    return false;
  }
  TSpreadSheet& Sheet = FBook->Sheet(FTyping->Sheet);
  // Restored before the command is made, because PushCellText reads the cell for its Before state;
  // otherwise undo would bring back the preview.
  if (FTyping->Before)
    Sheet.EnsureCell(FTyping->Row, FTyping->Col) = *FTyping->Before;
  else
    Sheet.RemoveCell(FTyping->Row, FTyping->Col);
  // The state is copied and reset before the push: refreshing during the command can lead back
  // here, and that call must find no typing open.
  const TTyping Typing = *FTyping;
  FTyping.reset();
  const std::string Text = edtCellEdit->text().toStdString();
  const TReferenceStyle Style = FModel->R1C1() ? rsR1C1 : rsA1;
  // Compared in the form the box displays, so typing that ends where it began leaves no undo step.
  if (Text != (Typing.Before ? CellEditText(*Typing.Before, Typing.Row, Typing.Col, Style) : std::string()))
    PushCellText(Typing.Sheet, Typing.Row, Typing.Col, Text);
  else
    FModel->Refresh();
  return true;
}

void TfrmSpreadsheet::EditBoxDone() {
  if (FRefreshing)
    return;
  if (!FinishTyping()) {
    // Text set without typing (a paste into the box, a program): written as it stands.
    const TSpreadRange Range = Selection();
    const TSpreadCell* Cell = FBook->Sheet(ActiveSheet()).Cell(Range.Top, Range.Left);
    const std::string Text = edtCellEdit->text().toStdString();
    const TReferenceStyle Style = FModel->R1C1() ? rsR1C1 : rsA1;
    // Leaving the box without a change ends here, so it adds nothing to the history.
    if (Text == (Cell ? CellEditText(*Cell, Range.Top, Range.Left, Style) : std::string()))
      return;
    SetCellText(Range.Top, Range.Left, Text);
  }
  RefreshSelectionDisplay();
}

// Open typing becomes its own command first, which keeps both edits separate and in order in the
// history.
void TfrmSpreadsheet::SetCellText(int32_t Row, int32_t Col, const std::string& Text) {
  FinishTyping();
  PushCellText(ActiveSheet(), Row, Col, Text);
}

// Builds a one-cell change and pushes it. QUndoStack::push calls the command's redo at once, so
// nothing here writes to the sheet itself, and the stack owns the command from then on.
void TfrmSpreadsheet::PushCellText(int32_t SheetIndex, int32_t Row, int32_t Col, const std::string& Text) {
  TSpreadSheet& Sheet = FBook->Sheet(SheetIndex);
  TCellsCommand::TChange Change;
  Change.Row = Row;
  Change.Col = Col;
  if (const TSpreadCell* Old = Sheet.Cell(Row, Col))
    Change.Before = *Old;
  // The new cell starts as a copy of the old one, so its style survives a change of text.
  TSpreadCell New = Change.Before.value_or(TSpreadCell{});
  SetCellFromText(New, Text, Row, Col, FModel->R1C1() ? rsR1C1 : rsA1);
  // A cell without value, formula or style of its own is recorded as no cell, so emptying a plain
  // cell removes it.
  if (New.Value.Kind == TSpreadValue::svEmpty && New.Formula.empty() && New.Style == 0)
    Change.After.reset();
  else
    Change.After = New;
  const QString What = "Typing in " + QString::fromStdString(CellName(Row, Col, false));
  FHistory.push(new TCellsCommand(*FBook, SheetIndex, {Change}, What, [this] {
    Recalculate();
    SetModified();
  }));
}

// Takes the column before the row, unlike SetCellText. A negative NumberFormat leaves the cell's
// format as it is.
void TfrmSpreadsheet::SetCell(int32_t Col, int32_t Row, const std::string& Text, int32_t FontColor,
                              int32_t NumberFormat) {
  TSpreadSheet& Sheet = FBook->Sheet(ActiveSheet());
  if (NumberFormat >= 0) {
    // The format is set before the text, so the command made below already has it in its Before
    // state, and undoing the text leaves the format in place.
    TSpreadCell& Cell = Sheet.EnsureCell(Row, Col);
    TSpreadStyle Style = FBook->Styles.at(size_t(Cell.Style));
    Style.NumberFormat = uint16_t(NumberFormat);
    Cell.Style = FBook->AddStyle(Style);
  }
  (void)FontColor;  // the book's fonts keep palette colours; the converter passes none
  SetCellText(Row, Col, Text);
}

// The grid is redrawn even while automatic calculation is off, since the cells may have changed
// without their formulas.
void TfrmSpreadsheet::Recalculate() {
  if (FAutomatic)
    TFormulaEngine(*FBook).Recalculate();
  FModel->Refresh();
}

// The menu item and the check box keep each other in step.
void TfrmSpreadsheet::SetOnTop(bool On) {
  // Items are set only when they differ. The check box's toggled signal calls this method again,
  // and that inner call finds both in step, which ends the loop.
  if (auto* Item = findChild<QAction*>("OnTop1"); Item && Item->isChecked() != On)
    Item->setChecked(On);
  if (auto* Box = findChild<QCheckBox*>("cbOnTop"); Box && Box->isChecked() != On)
    Box->setChecked(On);
  // Changing a window flag hides the window in Qt, so its visibility is read before and restored
  // after.
  const bool Visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, On);
  if (Visible)
    show();
}

// With B2:B5 selected, index 0 writes "=SUM(B2:B5)" into B6; with A2:C2 selected the formula goes
// into D2.
void TfrmSpreadsheet::Summary(int Index) {
  if (Index < 0 || Index > 4)
    return;
  const TSpreadRange Range = Selection();
  std::string Reference = CellName(Range.Top, Range.Left, false);
  if (Range.Bottom != Range.Top || Range.Right != Range.Left)
    Reference += ":" + CellName(Range.Bottom, Range.Right, false);
  // One row: right of the selection on its row; else below its bottom row in its last column.
  const bool OneRow = Range.Top == Range.Bottom;
  const int32_t Row = OneRow ? Range.Bottom : Range.Bottom + 1;
  const int32_t Col = OneRow ? Range.Right + 1 : Range.Right;
  // At the last row or column there is no cell left for the result, so nothing is written.
  if (Row >= mvx::xls::MaxRows || Col >= mvx::xls::MaxColumns)
    return;
  SetCellText(Row, Col, std::string("=") + SummaryNames[Index] + "(" + Reference + ")");
}

// Gives the displayed texts, not the formulas: tabs between cells and a line break after each row,
// the last included. Copy, Cut and sending to the editor share it.
std::string TfrmSpreadsheet::SelectionText() const {
  const TSpreadRange Range = Selection();
  const TSpreadSheet& Sheet = FBook->Sheet(ActiveSheet());
  std::string Text;
  for (int32_t Row = Range.Top; Row <= Range.Bottom; ++Row) {
    for (int32_t Col = Range.Left; Col <= Range.Right; ++Col) {
      if (Col > Range.Left)
        Text += '\t';
      Text += CellDisplayText(*FBook, Sheet, Row, Col);
    }
    Text += "\r\n";
  }
  return Text;
}

void TfrmSpreadsheet::SetModified() {
  FModified = true;
  FPanels[0]->setText("Modified");
  const TSpreadSheet& Sheet = FBook->Sheet(ActiveSheet());
  const std::optional<TSpreadRange> Used = Sheet.UsedRange();
  FPanels[1]->setText("Cols: " + QString::number(Used ? Used->Right + 1 : 0) +
                      " x Rows: " + QString::number(Used ? Used->Bottom + 1 : 0));
}

void TfrmSpreadsheet::UpdateCaption() {
  setWindowTitle(FFileName.empty() ? QString("MVX: New") : "MVX: " + QString::fromStdString(FFileName));
}

// Typing and history are dropped first, since both belong to the old book; kept, the typing would
// be written into the new one by the refresh below.
void TfrmSpreadsheet::ReplaceBook(std::unique_ptr<TSpreadBook> Book) {
  FTyping.reset();  // the typed cell goes with the old book
  FHistory.clear();
  // The model is moved to the new book while the old one still exists; the next line destroys the
  // old book.
  FModel->SetBook(*Book);
  FBook = std::move(Book);
  RefreshSheetTabs();
  ApplySheetLayout();
  FGrid->setCurrentIndex(FModel->index(0, 0));
  RefreshSelectionDisplay();
}

void TfrmSpreadsheet::NewBook() {
  ReplaceBook(std::make_unique<TSpreadBook>());
  FFileName.clear();
  FSkipped.clear();
  FModified = false;
  FPanels[0]->clear();
  UpdateCaption();
}

bool TfrmSpreadsheet::LoadFromFile(const std::string& Name) {
  // Loading goes into a separate book, so a file that fails leaves the open book, its name and its
  // history untouched.
  auto Fresh = std::make_unique<TSpreadBook>();
  mvx::xls::TSkippedContent Skipped;
  QString Failure;
  try {
    mvx::xls::LoadXlsFile(Name, *Fresh, &Skipped);
  } catch (const ESpreadSheetError& Error) {
    Failure = QString::fromStdString(Error.Message() + "\n" + Error.Reason());
  } catch (const Exception& Error) {
    Failure = QString::fromStdString(Format(mvx::xls::SInvalidDataInFile, {Name}) + "\n" + Error.Message());
  }
  if (!Failure.isEmpty()) {
    SkinMessageBox(this, Failure, "Error", QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  // Runs whether or not automatic calculation is on, so the formulas have been worked out before
  // the book is shown.
  TFormulaEngine(*Fresh).Recalculate();
  ReplaceBook(std::move(Fresh));
  FFileName = Name;
  FSkipped = std::move(Skipped);
  FModified = false;
  FPanels[0]->clear();
  UpdateCaption();
  // What the loader passed over is named for ten seconds and kept in FSkipped, so that SaveToFile
  // can warn before it is lost.
  if (!FSkipped.empty()) {
    std::string List;
    for (const std::string& What : FSkipped)
      List += (List.empty() ? "" : ", ") + What;
    statusBar()->showMessage(QString::fromStdString("Not shown: " + List), 10000);
  }
  return true;
}

// True means the caller may go on: nothing to save, changes given up, or saved. Cancel, or closing
// the question without an answer of Yes or No, gives false.
bool TfrmSpreadsheet::QuerySaveChanges() {
  FinishTyping();
  if (!FModified)
    return true;
  const int Answer = SkinMessageBox(this, "The spreadsheet has changed. Save the changes?", "Confirm",
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (Answer == QMessageBox::No)
    return true;
  if (Answer != QMessageBox::Yes)
    return false;
  if (FFileName.empty()) {
    SaveAsClick();
    // SaveAsClick returns nothing, so the flag tells the outcome: a cancelled or failed save
    // leaves it set.
    return !FModified;
  }
  return SaveToFile(FFileName, false);
}

bool TfrmSpreadsheet::SaveToFile(const std::string& Name, bool AskOverwrite) {
  FinishTyping();
  std::filesystem::path Path(Name);
  // The extension is made .xls whatever was typed: "Book" and "Book.txt" both become "Book.xls".
  // The checks below use the corrected name.
  Path.replace_extension(".xls");
  const std::string Target = Path.string();
  // With an error code, exists does not throw; a path that cannot be examined counts as absent,
  // and the save itself then reports the trouble.
  std::error_code Error;
  if (AskOverwrite && std::filesystem::exists(Path, Error) &&
      SkinMessageBox(this, "Overwrite existing file?", "Confirm", QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
    return false;
  // Asked only when saving over the file that was opened, because under another name the original
  // keeps the content not shown here.
  if (Target == FFileName && !FSkipped.empty()) {
    std::string List;
    for (const std::string& What : FSkipped)
      List += "\n- " + What;
    if (SkinMessageBox(this, QString::fromStdString("Saving over " + Target + " removes what this program did not open:" +
                                                    List + "\n\nSave anyway?"),
                       "Confirm", QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
      return false;
  }
  try {
    mvx::xls::SaveXlsFile(*FBook, Target);
  } catch (const Exception& Failure) {
    SkinMessageBox(this, QString::fromStdString(Failure.Message()), "Spreadsheet", QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  // Name, skipped content and flag change only after the file is written, so a failed save still
  // counts as unsaved.
  FFileName = Target;
  FSkipped.clear();
  FModified = false;
  UpdateCaption();
  return true;
}

void TfrmSpreadsheet::OpenClick() {
  const QString Name = QFileDialog::getOpenFileName(this, "Open file", QString::fromStdString(DocumentFolder),
                                                    "Microsoft Excel 97 and later (*.xls)");
  if (!Name.isEmpty())
    LoadFromFile(Name.toStdString());
}

void TfrmSpreadsheet::SaveAsClick() {
  const bool HasName = FFileName.find(".xls") != std::string::npos;
  const QString Start = QString::fromStdString(HasName ? FFileName : DocumentFolder);
  // The dialog's own overwrite question is off, because SaveToFile asks it after correcting the
  // extension.
  const QString Name = QFileDialog::getSaveFileName(this, "Save file", Start, "Microsoft Excel 97 and later (*.xls)", nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  if (!Name.isEmpty())
    SaveToFile(Name.toStdString());
}

void TfrmSpreadsheet::RebuildHistoryList(bool Redo) {
  QMenu* List = Redo ? FRedoList : FUndoList;
  disconnect(List, &QMenu::hovered, this, nullptr);  // the last list's items are gone
  List->clear();
  // Commands below the stack's index can be undone, those from it on redone. With five commands
  // and index 3, the undo list has three items and the redo list two.
  const int Current = FHistory.index();
  const int Count = Redo ? FHistory.count() - Current : Current;
  const QString Word = Redo ? "Redo" : "Undo";
  std::vector<QAction*> Items;
  for (int I = 0; I < Count; ++I) {
    // The nearest step comes first: in that case the undo list shows commands 2, 1, 0 and the redo
    // list 3, 4.
    const int Command = Redo ? Current + I : Current - 1 - I;
    QAction* Item = List->addAction(FHistory.text(Command));
    Item->setCheckable(true);
    Items.push_back(Item);
    connect(Item, &QAction::triggered, this, [this, Redo, I] {
      FHistory.setIndex(FHistory.index() + (Redo ? I + 1 : -(I + 1)));
    });
  }
  QAction* Last = List->addAction(Word + " 0 Actions");
  Last->setObjectName("HistoryCount");
  // While the pointer rests on item i, items 0..i show as chosen and the last item counts them.
  connect(List, &QMenu::hovered, this, [Items, Last, Word](QAction* Hovered) {
    const auto It = std::find(Items.begin(), Items.end(), Hovered);
    // Resting on the count item changes neither the marks nor the number.
    if (It == Items.end())
      return;
    const int Index = int(It - Items.begin());
    for (int I = 0; I < int(Items.size()); ++I)
      Items[size_t(I)]->setChecked(I <= Index);
    Last->setText(QString("%1 %2 Actions").arg(Word).arg(Index + 1));
  });
}

void TfrmSpreadsheet::SetPrintArea() {
  const TSpreadRange Range = Selection();
  if (Range.Top == Range.Bottom && Range.Left == Range.Right &&
      SkinMessageBox(this,
                     "You've selected a single cell for print area.\n\nIf this is correct, click OK.\nIf you selected "
                     "single cell by mistake, click Cancel, select the cell you want to include, and then click Set "
                     "Print Area again.",
                     "Spreadsheet", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning) != QMessageBox::Ok)
    return;
  FBook->Sheet(ActiveSheet()).PrintArea = Range;
  SetModified();
}

// Without a print area, PrintSheet falls back to the used range.
void TfrmSpreadsheet::ClearPrintArea() {
  FBook->Sheet(ActiveSheet()).PrintArea.reset();
  SetModified();
}

// Until a page setup has been accepted, FPageLayout is not valid and the page is landscape.
void TfrmSpreadsheet::PreparePrinter(QPrinter& Printer) const {
  if (FPageLayout.isValid())
    Printer.setPageLayout(FPageLayout);
  else
    Printer.setPageOrientation(QPageLayout::Landscape);
}

void TfrmSpreadsheet::PrintClick(bool Preview) {
  QPrinter Printer(QPrinter::HighResolution);
  PreparePrinter(Printer);
  if (Preview) {
    QPrintPreviewDialog Dialog(&Printer, this);
    // The preview asks for painting again whenever its settings change, so the sheet is laid out
    // anew for the printer it passes.
    connect(&Dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* P) { PrintSheet(*P); });
    Dialog.exec();
    return;
  }
  QPrintDialog Dialog(&Printer, this);
  if (Dialog.exec() == QDialog::Accepted)
    PrintSheet(Printer);
}

// Cells in rows down the pages, each as wide and high as the sheet has it (in points), with
// grid lines; columns past the page's width go on pages of their own. While the headers are
// shown, every page has the column letters above its cells and the row numbers left of them,
// painted as the grid's headers are.
void TfrmSpreadsheet::PrintSheet(QPrinter& Printer) {
  // Ended first, so that a half-typed formula is printed as its result and not as the previewed
  // text.
  FinishTyping();
  const TSpreadSheet& Sheet = FBook->Sheet(ActiveSheet());
  const std::optional<TSpreadRange> Area = Sheet.PrintArea ? Sheet.PrintArea : Sheet.UsedRange();
  QPainter Painter(&Printer);
  if (!Area || !Painter.isActive())
    return;
  const double Scale = Printer.resolution() / 72.0;  // device units per point
  const QRect Page = Printer.pageLayout().paintRectPixels(Printer.resolution());
  // The painter's origin is the corner of the printable area, so the page is measured from 0.
  const QRect Paint(0, 0, Page.width(), Page.height());
  auto ColumnWidth = [&](int32_t Col) {
    // A recorded width counts 1/256 of a character. 2560 is 10 characters or 52.5 points, which is
    // 105 units at 144 dpi, where Scale is 2.
    const auto It = Sheet.ColumnWidths.find(Col);
    const double Chars = It != Sheet.ColumnWidths.end() ? It->second / 256.0 : Sheet.DefaultColumnWidth + 0.71;
    return int(Chars * 5.25 * Scale);  // a digit of the default font is about 5.25 points wide
  };
  auto RowHeight = [&](int32_t Row) {
    // Heights are twips, 20 to a point: 300 is 15 points, or 30 units at a Scale of 2.
    const auto It = Sheet.RowHeights.find(Row);
    return int((It != Sheet.RowHeights.end() ? It->second : Sheet.DefaultRowHeight) / 20.0 * Scale);
  };
  QFont Font("Arial");
  Font.setPointSizeF(10);
  Painter.setFont(Font);
  // A line without an entry, or with a false one, is shown.
  auto Hidden = [](const std::map<int32_t, bool>& Marks, int32_t Index) {
    const auto It = Marks.find(Index);
    return It != Marks.end() && It->second;
  };
  const QAction* HeadersShown = findChild<QAction*>("actShowheaders");
  const bool Headers = HeadersShown && HeadersShown->isChecked();
  // The header band: as high as a default row, and the row numbers' column as wide as the
  // last row's number needs.
  const int HeaderHeight = Headers ? int(Sheet.DefaultRowHeight / 20.0 * Scale) : 0;
  const int HeaderWidth =
      Headers ? Painter.fontMetrics().horizontalAdvance(FModel->headerData(Area->Bottom, Qt::Vertical, Qt::DisplayRole).toString()) +
                    int(8 * Scale)
              : 0;
  const QPalette Palette = FGrid->horizontalHeader()->palette();
  const QColor Shadow = Palette.color(QPalette::Dark), HeaderText = Palette.color(QPalette::ButtonText);
  // Scaled so that the line looks as thick on paper as in the grid: at 1200 dpi it is 25 units.
  const int Drop = int(std::lround(2 * Printer.resolution() / 96.0));  // the grid's 2 pixels
  // Step 1: the shown columns, cut into bands as wide as the page (a column wider than the
  // page is a band of its own).
  std::vector<std::pair<int32_t, int32_t>> Bands;
  {
    // On a page 1000 wide with a header of 100 and columns of 400, two columns end at 900. The
    // third would reach 1300, so the band closes and the third starts the next one at 100.
    int X = HeaderWidth;
    int32_t First = -1, Last = -1;
    for (int32_t Col = Area->Left; Col <= Area->Right; ++Col) {
      if (Hidden(Sheet.HiddenColumns, Col))
        continue;
      const int Width = ColumnWidth(Col);
      // Requiring an open band lets a column wider than the page start one, where it would
      // otherwise close an empty band.
      if (First >= 0 && X + Width > Paint.width()) {
        Bands.emplace_back(First, Last);
        First = -1;
        X = HeaderWidth;
      }
      if (First < 0)
        First = Col;
      Last = Col;
      X += Width;
    }
    if (First >= 0)
      Bands.emplace_back(First, Last);
  }
  // The corner and the column letters of a band at the top of a page.
  auto PageHeaders = [&](int32_t FirstCol, int32_t LastCol) {
    if (!Headers)
      return;
    const QRect Corner(0, 0, HeaderWidth, HeaderHeight);
    Painter.fillRect(Corner, Palette.color(QPalette::Button));
    Painter.setPen(Shadow);
    Painter.drawRect(Corner.adjusted(0, 0, -1, -1));
    int X = HeaderWidth;
    for (int32_t Col = FirstCol; Col <= LastCol; ++Col) {
      if (Hidden(Sheet.HiddenColumns, Col))
        continue;
      const int Width = ColumnWidth(Col);
      PaintHeaderSection(Painter, QRect(X, 0, Width, HeaderHeight), FModel->headerData(Col, Qt::Horizontal, Qt::DisplayRole).toString(),
                         true, false, Shadow, HeaderText, Drop);
      X += Width;
    }
    // The grid lines and cell texts that follow are drawn with the current pen, so the header's
    // colour must not stay in it.
    Painter.setPen(QPen(Qt::black));
  };
  // Step 2: each band down the rows, then the next band; a row that does not fit starts a page.
  bool PageUsed = false;
  for (const auto& [FirstCol, LastCol] : Bands) {
    // The printer starts on its first page, so a new one is asked for only after a row has been
    // printed.
    if (PageUsed)
      Printer.newPage();
    PageHeaders(FirstCol, LastCol);
    int Y = HeaderHeight;
    for (int32_t Row = Area->Top; Row <= Area->Bottom; ++Row) {
      if (Hidden(Sheet.HiddenRows, Row))
        continue;
      const int Height = RowHeight(Row);
      // The second condition holds back the page break while the page has no rows yet; a row
      // taller than the page would otherwise leave an empty page before it.
      if (Y + Height > Paint.height() && Y > HeaderHeight) {
        Printer.newPage();
        PageHeaders(FirstCol, LastCol);
        Y = HeaderHeight;
      }
      if (Headers) {
        PaintHeaderSection(Painter, QRect(0, Y, HeaderWidth, Height), FModel->headerData(Row, Qt::Vertical, Qt::DisplayRole).toString(),
                           false, false, Shadow, HeaderText, Drop);
      }
      int X = HeaderWidth;
      for (int32_t Col = FirstCol; Col <= LastCol; ++Col) {
        if (Hidden(Sheet.HiddenColumns, Col))
          continue;
        const int Width = ColumnWidth(Col);
        const QRect Cell(X, Y, Width, Height);
        if (Sheet.ShowGrid)
          Painter.drawRect(Cell);
        const TSpreadCell* Content = Sheet.Cell(Row, Col);
        // Numbers are set to the right and everything else to the left, with a margin of 2 points
        // on both sides.
        const bool Number = Content && Content->Value.Kind == TSpreadValue::svNumber;
        Painter.drawText(Cell.adjusted(int(2 * Scale), 0, -int(2 * Scale), 0),
                         (Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                         QString::fromStdString(CellDisplayText(*FBook, Sheet, Row, Col)));
        X += Width;
      }
      Y += Height;
      PageUsed = true;
    }
  }
}

// Shared by the font, alignment and border commands: Change edits a copy of each cell's style and
// font, and the results go into the history as one command. Cells that do not exist yet start from
// the default style.
void TfrmSpreadsheet::ChangeStyles(
    const std::vector<std::pair<int32_t, int32_t>>& Cells, const QString& What,
    const std::function<void(int32_t Row, int32_t Col, TSpreadStyle& Style, TSpreadFont& Font)>& Change) {
  TSpreadSheet& Sheet = FBook->Sheet(ActiveSheet());
  std::vector<TCellsCommand::TChange> Changes;
  for (const auto& [Row, Col] : Cells) {
    // ApplyBorders also names cells beyond the last row or column; they are dropped here.
    if (Row < 0 || Col < 0 || Row >= mvx::xls::MaxRows || Col >= mvx::xls::MaxColumns)
      continue;
    TCellsCommand::TChange Item;
    Item.Row = Row;
    Item.Col = Col;
    if (const TSpreadCell* Old = Sheet.Cell(Row, Col))
      Item.Before = *Old;
    TSpreadCell New = Item.Before.value_or(TSpreadCell{});
    TSpreadStyle Style = FBook->Styles.at(size_t(New.Style));
    TSpreadFont Font = FBook->Fonts.at(size_t(Style.Font));
    Change(Row, Col, Style, Font);
    // Styles and fonts are tables shared by many cells. The edited copies are added and the cell
    // takes the new index, so other cells with the old style do not change. The font goes first
    // because the style refers to it.
    Style.Font = FBook->AddFont(Font);
    New.Style = FBook->AddStyle(Style);
    Item.After = New;
    Changes.push_back(std::move(Item));
  }
  if (Changes.empty())
    return;
  FHistory.push(new TCellsCommand(*FBook, ActiveSheet(), std::move(Changes), What, [this] {
    FModel->Refresh();
    SetModified();
  }));
}

namespace {
std::vector<std::pair<int32_t, int32_t>> CellsOf(const TSpreadRange& Range) {
  std::vector<std::pair<int32_t, int32_t>> Cells;
  for (int32_t Row = Range.Top; Row <= Range.Bottom; ++Row)
    for (int32_t Col = Range.Left; Col <= Range.Right; ++Col)
      Cells.emplace_back(Row, Col);
  return Cells;
}

// The borders menu: left, top, right, bottom and inner lines of each entry. Keep leaves an
// edge as it is; Default removes its line.
enum TEdge : uint8_t { eKeep, eDefault, eThin, eThick, eDouble };
// The entry at index 10, for example, gives a thin top and a double bottom, leaves the sides alone
// and removes the lines inside the selection.
constexpr TEdge BorderEntries[12][5] = {
    {eDefault, eDefault, eDefault, eDefault, eDefault}, {eKeep, eKeep, eKeep, eDouble, eDefault},
    {eKeep, eThin, eKeep, eThick, eDefault},           {eKeep, eKeep, eKeep, eThin, eDefault},
    {eKeep, eKeep, eKeep, eThick, eDefault},           {eThin, eThin, eThin, eThin, eThin},
    {eThin, eKeep, eKeep, eKeep, eDefault},            {eKeep, eThin, eKeep, eThin, eDefault},
    {eThin, eThin, eThin, eThin, eDefault},            {eKeep, eKeep, eThin, eKeep, eDefault},
    {eKeep, eThin, eKeep, eDouble, eDefault},          {eThick, eThick, eThick, eThick, eDefault},
};
// eKeep does not get here, because the edge functions in ApplyBorders return on it; the default
// branch therefore means eDefault.
uint8_t LineOf(TEdge Edge) {
  switch (Edge) {
    case eThin: return lsThin;
    case eThick: return lsThick;
    case eDouble: return lsDouble;
    default: return lsNoLine;
  }
}
}  // namespace

void TfrmSpreadsheet::SetFontStyle(TFontStyle Which, bool On) {
  ChangeStyles(CellsOf(Selection()), "Font style", [&](int32_t, int32_t, TSpreadStyle&, TSpreadFont& Font) {
    (Which == fsBold ? Font.Bold : Which == fsItalic ? Font.Italic : Which == fsUnderline ? Font.Underline : Font.StrikeOut) = On;
  });
}

void TfrmSpreadsheet::SetAlignment(TSpreadHorzAlign Align) {
  ChangeStyles(CellsOf(Selection()), "Alignment",
               [&](int32_t, int32_t, TSpreadStyle& Style, TSpreadFont&) { Style.HorzAlign = Align; });
}

void TfrmSpreadsheet::SetFontName(const std::string& Name) {
  if (Name.empty())
    return;
  ChangeStyles(CellsOf(Selection()), "Font", [&](int32_t, int32_t, TSpreadStyle&, TSpreadFont& Font) { Font.Name = Name; });
}

void TfrmSpreadsheet::SetFontSize(const QString& Size) {
  bool Whole = false;
  // Only whole points from 1 to 409 are taken, so "10.5" changes nothing; 12 is stored as 240
  // twips.
  const int Points = Size.trimmed().toInt(&Whole);
  if (!Whole || Points < 1 || Points > 409)
    return;
  ChangeStyles(CellsOf(Selection()), "Font size",
               [&](int32_t, int32_t, TSpreadStyle&, TSpreadFont& Font) { Font.HeightTwips = Points * 20; });
}

// An edge belongs to the two cells beside it: the left edge of a cell is the right line of the
// cell before it, the top edge the bottom line of the cell above.
void TfrmSpreadsheet::ApplyBorders(int Tag) {
  if (Tag < 0 || Tag > 11)
    return;
  const TSpreadRange R = Selection();
  const TEdge* Entry = BorderEntries[Tag];
  // Gathers all sides per cell first, so that a cell touched by several edges is changed once and
  // the whole border is one undo step.
  std::map<std::pair<int32_t, int32_t>, std::vector<std::pair<char, uint8_t>>> Lines;  // cell -> (side, line)
  auto LeftEdge = [&](int32_t Row, int32_t Col, TEdge Edge) {
    if (Edge == eKeep) return;
    Lines[{Row, Col}].push_back({'L', LineOf(Edge)});
    if (Col > 0) Lines[{Row, Col - 1}].push_back({'R', LineOf(Edge)});
  };
  auto TopEdge = [&](int32_t Row, int32_t Col, TEdge Edge) {
    if (Edge == eKeep) return;
    Lines[{Row, Col}].push_back({'T', LineOf(Edge)});
    if (Row > 0) Lines[{Row - 1, Col}].push_back({'B', LineOf(Edge)});
  };
  for (int32_t Row = R.Top; Row <= R.Bottom; ++Row) {
    LeftEdge(Row, R.Left, Entry[0]);
    // The right edge of the selection is treated as the left edge of the next column, which also
    // sets the right line of the last selected one. The bottom edge below works the same way with
    // the next row.
    LeftEdge(Row, R.Right + 1, Entry[2]);
    // Inner edges start at the second column, so a selection one column wide has no inner vertical
    // lines.
    for (int32_t Col = R.Left + 1; Col <= R.Right; ++Col)
      LeftEdge(Row, Col, Entry[4]);
  }
  for (int32_t Col = R.Left; Col <= R.Right; ++Col) {
    TopEdge(R.Top, Col, Entry[1]);
    TopEdge(R.Bottom + 1, Col, Entry[3]);
    for (int32_t Row = R.Top + 1; Row <= R.Bottom; ++Row)
      TopEdge(Row, Col, Entry[4]);
  }
  std::vector<std::pair<int32_t, int32_t>> Cells;
  for (const auto& [Cell, Sides] : Lines)
    Cells.push_back(Cell);
  // The cells were taken from the keys of Lines, so at finds an entry for each of them.
  ChangeStyles(Cells, "Borders", [&](int32_t Row, int32_t Col, TSpreadStyle& Style, TSpreadFont&) {
    for (const auto& [Side, Line] : Lines.at({Row, Col}))
      (Side == 'L' ? Style.Borders.Left : Side == 'R' ? Style.Borders.Right : Side == 'T' ? Style.Borders.Top
                                                                                          : Style.Borders.Bottom) = Line;
  });
}

void TfrmSpreadsheet::MergeCells() {
  const TSpreadRange Range = Selection();
  if (Range.Top == Range.Bottom && Range.Left == Range.Right)
    return;
  auto& Merges = FBook->Sheet(ActiveSheet()).Merges;
  // Two ranges are apart when one ends before the other begins, in rows or in columns; all others
  // overlap. Merging C3:D4 thus removes an earlier merge of B2:C3, because spans must not share
  // cells.
  std::erase_if(Merges, [&](const TSpreadRange& M) {
    return !(M.Bottom < Range.Top || M.Top > Range.Bottom || M.Right < Range.Left || M.Left > Range.Right);
  });
  Merges.push_back(Range);
  ApplySheetLayout();
  SetModified();
}

// Removes each merge that the selection touches, even where it covers just a part of it.
void TfrmSpreadsheet::SplitCells() {
  const TSpreadRange Range = Selection();
  auto& Merges = FBook->Sheet(ActiveSheet()).Merges;
  std::erase_if(Merges, [&](const TSpreadRange& M) {
    return !(M.Bottom < Range.Top || M.Top > Range.Bottom || M.Right < Range.Left || M.Left > Range.Right);
  });
  ApplySheetLayout();
  SetModified();
}

// Codes outside 0 to 3 are refused before the cast to TShiftCells. The operation runs directly on
// the book, and undo works from full copies of the sheets taken before and after it, so no reverse
// operation is needed.
void TfrmSpreadsheet::ModifyCells(bool Insert, int Code) {
  if (Code < 0 || Code > 3)
    return;
  std::vector<TSpreadSheet> Before;
  for (int32_t I = 0; I < FBook->SheetCount(); ++I)
    Before.push_back(FBook->Sheet(I));
  const TSpreadRange Range = Selection();
  if (Insert)
    InsertCells(*FBook, ActiveSheet(), Range, TShiftCells(Code));
  else
    DeleteCells(*FBook, ActiveSheet(), Range, TShiftCells(Code));
  std::vector<TSpreadSheet> After;
  for (int32_t I = 0; I < FBook->SheetCount(); ++I)
    After.push_back(FBook->Sheet(I));
  FHistory.push(new TSheetsCommand(*FBook, std::move(Before), std::move(After), Insert ? "Insert cells" : "Delete cells",
                                   [this] {
                                     // Inserting or deleting can move merges, sizes and hidden
                                     // lines, so the view's layout is rebuilt before the
                                     // recalculation.
                                     ApplySheetLayout();
                                     Recalculate();
                                     SetModified();
                                   }));
}

// Undo works as in ModifyCells, with copies of all the sheets from before and after the sort.
void TfrmSpreadsheet::SortSelection(bool Descending) {
  std::vector<TSpreadSheet> Before;
  for (int32_t I = 0; I < FBook->SheetCount(); ++I)
    Before.push_back(FBook->Sheet(I));
  SortRange(*FBook, ActiveSheet(), Selection(), Descending);
  std::vector<TSpreadSheet> After;
  for (int32_t I = 0; I < FBook->SheetCount(); ++I)
    After.push_back(FBook->Sheet(I));
  FHistory.push(new TSheetsCommand(*FBook, std::move(Before), std::move(After), Descending ? "Sort descending" : "Sort ascending",
                                   [this] {
                                     Recalculate();
                                     SetModified();
                                   }));
}

void TfrmSpreadsheet::InsertCellsClick() {
  int Code = 0;
  const QRect Frame = frameGeometry();
  // Code is filled in by the dialog and handed on only when it was accepted.
  if (TFeatureModifyForm::Execute(this, TFeatureModifyForm::fmInsert,
                                  QPoint((Frame.left() + Frame.width()) / 2, (Frame.top() + Frame.height()) / 2), Code))
    ModifyCells(true, Code);
}

void TfrmSpreadsheet::DeleteCellsClick() {
  int Code = 0;
  const QRect Frame = frameGeometry();
  if (TFeatureModifyForm::Execute(this, TFeatureModifyForm::fmDelete,
                                  QPoint((Frame.left() + Frame.width()) / 2, (Frame.top() + Frame.height()) / 2), Code))
    ModifyCells(false, Code);
}

void TfrmSpreadsheet::CopyClick(bool Cut) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(SelectionText()));
  // Cutting removes the contents but keeps the cells' styles.
  if (Cut)
    ClearCells(false);
}

// Splits the clipboard text into rows at line breaks and into cells at tabs, and writes them from
// the top left cell of the selection on, as one undoable command.
void TfrmSpreadsheet::PasteClick() {
  const std::string Text = QGuiApplication::clipboard()->text().toStdString();
  if (Text.empty())
    return;
  const TSpreadRange Range = Selection();
  std::vector<std::vector<std::string>> Rows(1);
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    // A row gets its first cell at its first character, a line break included. A blank line
    // between others thus becomes one empty cell, while the row opened by a final line break stays
    // empty and is dropped below.
    if (Rows.back().empty())
      Rows.back().emplace_back();
    if (C == '\t') {
      Rows.back().emplace_back();
    } else if (C == '\n' || C == '\r') {
      // A carriage return with its line feed is one break, so "a\tb\r\nc" gives the rows a, b and
      // c.
      if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
        ++I;
      Rows.emplace_back();
    } else {
      Rows.back().back() += C;
    }
  }
  while (!Rows.empty() && Rows.back().empty())
    Rows.pop_back();
  TSpreadSheet& Sheet = FBook->Sheet(ActiveSheet());
  std::vector<TCellsCommand::TChange> Changes;
  for (size_t R = 0; R < Rows.size(); ++R)
    for (size_t C = 0; C < Rows[R].size(); ++C) {
      const int32_t Row = Range.Top + int32_t(R), Col = Range.Left + int32_t(C);
      // What would fall outside the grid is left out; the rest is still pasted.
      if (Row >= mvx::xls::MaxRows || Col >= mvx::xls::MaxColumns)
        continue;
      TCellsCommand::TChange Change;
      Change.Row = Row;
      Change.Col = Col;
      if (const TSpreadCell* Old = Sheet.Cell(Row, Col))
        Change.Before = *Old;
      TSpreadCell New = Change.Before.value_or(TSpreadCell{});
      SetCellFromText(New, Rows[R][C]);
      Change.After = New;
      Changes.push_back(std::move(Change));
    }
  if (Changes.empty())
    return;
  FHistory.push(new TCellsCommand(*FBook, ActiveSheet(), std::move(Changes), "Paste", [this] {
    Recalculate();
    SetModified();
  }));
}

// With Formats set, cells go entirely, along with the merges inside the selection; without it, a
// styled cell stays behind empty with its style. Only stored cells are visited, so the size of the
// selection does not matter to this loop.
void TfrmSpreadsheet::ClearCells(bool Formats) {
  const TSpreadRange Range = Selection();
  TSpreadSheet& Sheet = FBook->Sheet(ActiveSheet());
  std::vector<TCellsCommand::TChange> Changes;
  for (const auto& [Key, Cell] : Sheet.Cells()) {
    // A key is the row times MaxColumns plus the column. Were MaxColumns 256, key 515 would be row
    // 2, column 3.
    const int32_t Row = Key / mvx::xls::MaxColumns, Col = Key % mvx::xls::MaxColumns;
    if (!Range.Contains(Row, Col))
      continue;
    TCellsCommand::TChange Change;
    Change.Row = Row;
    Change.Col = Col;
    Change.Before = Cell;
    // After is left empty for an unstyled cell, which stands for removal.
    if (!Formats && Cell.Style != 0) {
      TSpreadCell Kept;
      Kept.Style = Cell.Style;
      Change.After = Kept;
    }
    Changes.push_back(std::move(Change));
  }
  if (Formats) {
    // A merge that reaches beyond the selection is kept.
    std::erase_if(Sheet.Merges, [&](const TSpreadRange& M) {
      return M.Top >= Range.Top && M.Bottom <= Range.Bottom && M.Left >= Range.Left && M.Right <= Range.Right;
    });
    ApplySheetLayout();
  }
  if (Changes.empty())
    return;
  FHistory.push(new TCellsCommand(*FBook, ActiveSheet(), std::move(Changes), Formats ? "Clear cells" : "Delete contents",
                                  [this] {
                                    Recalculate();
                                    SetModified();
                                  }));
}

// Showing lines again works through a selection that spans them: with C and E selected, the range
// is C to E and so includes a hidden D. Shown lines have their entry erased, so the maps hold no
// false marks from here.
void TfrmSpreadsheet::SetHidden(bool Rows, bool Columns, bool Hidden) {
  if (FRefreshing)
    return;
  const TSpreadRange Range = Selection();
  TSpreadSheet& Sheet = FBook->Sheet(ActiveSheet());
  if (Rows)
    for (int32_t Row = Range.Top; Row <= Range.Bottom; ++Row)
      Hidden ? void(Sheet.HiddenRows[Row] = true) : void(Sheet.HiddenRows.erase(Row));
  if (Columns)
    for (int32_t Col = Range.Left; Col <= Range.Right; ++Col)
      Hidden ? void(Sheet.HiddenColumns[Col] = true) : void(Sheet.HiddenColumns.erase(Col));
  ApplySheetLayout();
  SetModified();
}

void TfrmSpreadsheet::DeleteCurrentSheet() {
  if (FBook->SheetCount() <= 1) {
    SkinMessageBox(this, "The WorkBook only contains 1 sheet.\r\nUse Clear All Contents instead.", "Sorry", QMessageBox::Ok);
    return;
  }
  if (SkinMessageBox(this, "Delete Current Sheet?", "Please Confirm", QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return;
  const int32_t Index = ActiveSheet();
  FHistory.clear();  // the history names sheets by position
  FBook->DeleteSheet(Index);
  // After the last of three sheets is deleted, index 2 becomes 1. The model must have a valid
  // sheet before the tabs are rebuilt, because RefreshSheetTabs reads the active sheet from it.
  FModel->SetSheet(std::min(Index, FBook->SheetCount() - 1));
  RefreshSheetTabs();
  SetActiveSheet(FModel->Sheet());
  Recalculate();
  SetModified();
}

// Captions are fetched at each showing, so a language chosen while the window was hidden takes
// effect when it opens again.
void TfrmSpreadsheet::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  const TLanguageTables& Language = TLanguageTables::Instance();
  // Captions by message number; a caption the language has no text for stays.
  const std::pair<const char*, int> Actions[] = {
      {"actNew", 18},        {"actOpenSpreadSheet", 20}, {"actSaveSpeadSheet", 24}, {"actInsertCells", 6},
      {"actExit", 10},       {"actCut", 36},             {"actCopy", 38},           {"actPaste", 40},
      {"actShowgrid", 148},  {"actCellLeftAlign", 92},   {"actCellRightAlign", 94}, {"actCellCenterAlign", 96},
      {"actBold", 164},      {"actItalic", 166},         {"actUnderline", 168},     {"actStrikeOut", 170},
      {"actMergeCells", 126}, {"actSplitCells", 128},    {"SelectAll1", 44},        {"Print1", 30},
      {"PrintPreview1", 28}, {"PageSetup1", 34},
  };
  // The text before the first bar is the caption; anything after it is left out.
  for (const auto& [Name, Number] : Actions)
    if (auto* Action = findChild<QAction*>(Name); Action && !Language.S(Number).isEmpty())
      Action->setText(Language.S(Number).section('|', 0, 0));
  // The first number is the position in the menu bar. Insert stands at position 2 and keeps its
  // caption, and moving a menu in CreateActions means changing these positions.
  const std::pair<int, int> Menus[] = {{0, 1}, {1, 2}, {3, 11}};  // File, Edit, View
  const QList<QAction*> Bar = menuBar()->actions();
  for (const auto& [Index, Number] : Menus)
    if (Index < Bar.size() && !Language.S(Number).isEmpty())
      Bar[Index]->setText(Language.S(Number));
  RefreshSelectionDisplay();
  UpdateCaption();
}

void TfrmSpreadsheet::closeEvent(QCloseEvent* Event) {
  // Closing only hides: the book, its name and its history wait for the next showing.
  FinishTyping();
  // The event is refused so that Qt does not close the window itself; hide does the rest.
  Event->ignore();
  hide();
}

}  // namespace mvx::app
