// The Table tab's own commands: the colour schemes, the quick settings of padding, spacing and
// horizontal rule, splitting a table at the edited row, turning a table into paragraphs and
// sorting its rows by one column's text. Each works on the innermost table at the caret and in
// the editor that holds that table.
#include "app/MainWindow.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/actions/ActionsResource.h"
#include "app/ui/Languages.h"
#include "app/ui/MessageBox.h"
#include "engine/edit/UndoList.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/PlainText.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableNativeFormat.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "platform/controls/QtHost.h"

namespace mvx::app {

namespace {

// --- Colour schemes --------------------------------------------------------------------------

// How a scheme colours the grid. Row 0 is the header row, the odd rows (1, 3, ...) are the
// banded ones, and the first column is column 0 of every row but row 0.
enum TSchemePattern {
  spNone,                // every cell without colour
  spBanded,              // odd rows the tint
  spHeaderBanded,        // row 0 the header colour, odd rows below it the tint
  spHeaderColumnBanded,  // row 0 and the first column the header colour, odd rows the tint
  spHeader,              // row 0 the header colour
  spAll                  // every cell the header colour
};

struct TTableScheme {
  const char* Caption;
  const char* Hint;
  TSchemePattern Pattern;
  TColor Header;
  TColor Tint;
};

constexpr TColor SchemeSilver = 0xC0C0C0;

// By scheme number. The Orange family's numbers run 1, 4, 3, 2: each button still applies the
// pattern its caption names.
constexpr std::array<TTableScheme, 28> TableSchemes{{
    {"Plain", "Plain", spNone, clNone, clNone},
    {"Gray1", "Gray 1", spBanded, clNone, SchemeSilver},
    {"Gray2", "Gray 2", spHeaderBanded, 0x808080, SchemeSilver},
    {"Gray3", "Gray 3", spHeaderColumnBanded, 0x808080, SchemeSilver},
    {"Gray4", "Gray 4", spHeader, 0x808080, clNone},
    {"Red1", "Red 1", spBanded, clNone, 0xC6C6E5},
    {"Red2", "Red 2", spHeaderBanded, 0x0000FF, 0xC6C6E5},
    {"Red3", "Red 3", spHeaderColumnBanded, 0x0000FF, SchemeSilver},
    {"Red4", "Red 4", spHeader, 0x0000FF, clNone},
    {"Blue1", "Blue 1", spBanded, clNone, 0xF5F2CB},
    {"Blue2", "Blue 2", spHeaderBanded, 0xFF0000, 0xF5F2CB},
    {"Blue3", "Blue 3", spHeaderColumnBanded, 0xFF0000, SchemeSilver},
    {"Blue4", "Blue 4", spHeader, 0xFF0000, clNone},
    {"Purple1", "Purple 1", spBanded, clNone, 0xF7D8E8},
    {"Purple2", "Purple 2", spHeaderBanded, 0xFF99CC, 0xF7D8E8},
    {"Purple3", "Purple 3", spHeaderColumnBanded, 0xFF99CC, SchemeSilver},
    {"Purple4", "Purple 4", spHeader, 0xFF99CC, clNone},
    {"Beige1", "Beige 1", spBanded, clNone, 0xD2E0EF},
    {"Beige2", "Beige 2", spHeaderBanded, 0x4D83C0, 0xD2E0EF},
    {"Beige3", "Beige 3", spHeaderColumnBanded, 0x4D83C0, SchemeSilver},
    {"Beige4", "Beige 4", spHeader, 0x4D83C0, clNone},
    {"Orange1", "Orange 1", spBanded, clNone, 0xADD1F5},
    {"Orange4", "Orange 4", spHeader, 0x398DDF, clNone},
    {"Orange3", "Orange 3", spHeaderColumnBanded, 0x398DDF, SchemeSilver},
    {"Orange2", "Orange 2", spHeaderBanded, 0x398DDF, 0xADD1F5},
    {"Gray", "Gray", spAll, SchemeSilver, clNone},
    {"Beige", "Beige", spAll, 0xD2E0EF, clNone},
    {"Green", "Green", spAll, 0xD6FAD6, clNone},
}};

// The buttons' order in the group, as scheme numbers: the plain and single-colour schemes,
// then each family from 1 to 4 by caption.
constexpr std::array<int, 28> SchemeButtonOrder{0,  25, 26, 27, 1,  2,  3,  4,  5,  6,
                                                7,  8,  21, 24, 23, 22, 9,  10, 11, 12,
                                                13, 14, 15, 16, 17, 18, 19, 20};

// The colour of the cell whose slot is (Row, Col).
TColor SchemeCellColor(const TTableScheme& Scheme, int32_t Row, int32_t Col) {
  const bool Odd = Row % 2 == 1;
  switch (Scheme.Pattern) {
  case spNone:
    return clNone;
  case spBanded:
    return Odd ? Scheme.Tint : clNone;
  case spHeaderBanded:
    return Row == 0 ? Scheme.Header : Odd ? Scheme.Tint : clNone;
  case spHeaderColumnBanded:
    return Row == 0 || Col == 0 ? Scheme.Header : Odd ? Scheme.Tint : clNone;
  case spHeader:
    return Row == 0 ? Scheme.Header : clNone;
  case spAll:
    return Scheme.Header;
  }
  return clNone;
}

QColor ToQColor(TColor Color) {
  return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

TColor ToTColor(const QColor& Color) {
  return TColor(uint32_t(Color.red()) | uint32_t(Color.green()) << 8 |
                uint32_t(Color.blue()) << 16);
}

// The button's picture: a 4 x 3 table in the scheme's colours.
QPixmap SchemePicture(const TTableScheme& Scheme) {
  constexpr int Rows = 4, Cols = 3, CellWidth = 6, CellHeight = 4;
  QPixmap Picture(Cols * CellWidth + 1, Rows * CellHeight + 1);
  Picture.fill(Qt::white);
  QPainter Painter(&Picture);
  Painter.setPen(QColor(128, 128, 128));
  for (int Row = 0; Row < Rows; ++Row)
    for (int Col = 0; Col < Cols; ++Col) {
      const TColor Color = SchemeCellColor(Scheme, Row, Col);
      Painter.setBrush(Color == clNone ? QColor(Qt::white) : ToQColor(Color));
      Painter.drawRect(Col * CellWidth, Row * CellHeight, CellWidth, CellHeight);
    }
  return Picture;
}

// --- Finding the table -----------------------------------------------------------------------

// The innermost table that holds the caret (the table of the cell being edited) or is the
// caret item, and the editor holding it. An edited cell may hold a table of its own.
bool FindCaretTable(TCustomMarrowViewEdit& Root, TCustomMarrowViewEdit*& Editor,
                    TMVTableItemInfo*& Table) {
  Editor = nullptr;
  Table = nullptr;
  TCustomMarrowViewEdit* Outer = nullptr;
  for (TCustomMarrowViewEdit* Level = &Root; Level != nullptr; Level = Level->GetNestedEditor()) {
    if (auto* Cell = dynamic_cast<TMVTableInplaceEdit*>(Level);
        Cell != nullptr && Outer != nullptr) {
      Editor = Outer;
      Table = Cell->Table();
    }
    TMVEditMVData& Data = Level->EditData();
    const int32_t ItemNo = Data.CaretDrawItem >= 0 ? Data.GetCaretItemNo() : -1;
    if (Level->GetNestedEditor() == nullptr && ItemNo >= 0 && ItemNo < Data.GetItemCount())
      if (auto* Item = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(ItemNo))) {
        Editor = Level;
        Table = Item;
      }
    Outer = Level;
  }
  return Table != nullptr;
}

// Whether the table's editor may change now; a read-only document refuses without a sound.
bool MayChange(TCustomMarrowViewEdit& Root, TCustomMarrowViewEdit& Editor) {
  return !Root.ReadOnly() && !Editor.ReadOnly() && Editor.CanChange();
}

// Runs Exit when it goes, whichever way the scope is left.
template <class TExit> class TOnExit {
public:
  explicit TOnExit(TExit Exit) : FExit(std::move(Exit)) {}
  ~TOnExit() { FExit(); }
  TOnExit(const TOnExit&) = delete;
  TOnExit& operator=(const TOnExit&) = delete;

private:
  TExit FExit;
};

// One undo group of type 13 in Editor, in group mode until it goes.
class TTableUndoGroup {
public:
  explicit TTableUndoGroup(TCustomMarrowViewEdit& Editor) : FEditor(Editor) {
    FEditor.BeginUndoGroup(mvutModifyItem);
    FEditor.SetUndoGroupMode(true);
  }
  ~TTableUndoGroup() { FEditor.SetUndoGroupMode(false); }
  TTableUndoGroup(const TTableUndoGroup&) = delete;
  TTableUndoGroup& operator=(const TTableUndoGroup&) = delete;

private:
  TCustomMarrowViewEdit& FEditor;
};

// --- Splitting -------------------------------------------------------------------------------

// A cell spanning rows from above Row down into it: the table cannot be cut above Row.
bool MergedCellCrossesRow(const TMVTableItemInfo& Table, int32_t Row) {
  for (int32_t Col = 0; Col < Table.GetColCount(); ++Col) {
    int32_t MainRow = -1, MainCol = -1;
    if (Table.TableRows->GetMainCell(Row, Col, MainRow, MainCol) != nullptr && MainRow < Row)
      return true;
  }
  return false;
}

// Rows Row.. of Table move into a new table with the same settings right after it; one undo
// step in Editor. False (nothing changed) for the first row, a row outside the table or a
// merged cell across the cut (splitting at row 0 would leave a table without rows).
bool SplitTableAtRow(TCustomMarrowViewEdit& Editor, TMVTableItemInfo& Table, int32_t Row) {
  const int32_t RowCount = Table.GetRowCount();
  if (Row < 1 || Row >= RowCount || MergedCellCrossesRow(Table, Row))
    return false;
  TMVMemoryStream Rows;
  mvx::SaveRowsToStream(Table, Rows, Row, RowCount - Row);
  auto Second = std::make_unique<TMVTableItemInfo>(Table.OwnerData());
  Rows.SetPosition(0);
  mvx::LoadRowsFromStream(*Second, Rows);
  const int32_t ItemNo = Table.GetItemNo();
  TTableUndoGroup Group(Editor);
  Table.DeleteRows(Row, RowCount - Row, true);
  Editor.SetSelectionBounds(ItemNo, 1, ItemNo, 1);
  Editor.InsertItem("", std::move(Second));
  return true;
}

// --- Sorting ---------------------------------------------------------------------------------

// One row while sorting: its index in the old table and its key.
struct TCellSortInfo {
  int32_t Row = 0;
  WideString Key;
};

bool TableHasNoRowSpans(const TMVTableItemInfo& Table) {
  bool NoSpans = true;
  Table.TableRows->ForEachCell([&NoSpans](int32_t, int32_t, const TMVTableCellData& Cell) {
    NoSpans = Cell.RowSpan <= 1;
    return NoSpans;
  });
  return NoSpans;
}

// The document as text: its items' texts (for a non-text item the text it writes into a text
// file), with CR LF before every item that starts a line or paragraph.
WideString GetMVDataPlainText(TCustomMVData& Data) {
  TMVMemoryStream Text;
  if (!mvx::SaveTextToStream(Data, Text, true, false))
    return {};
  return ItemBytesToWide(
      std::string_view(static_cast<const char*>(Text.Memory()), size_t(Text.Size())));
}

// The cell's own document: its content in the native format without the style tables (the
// switched-off options of the owner), read into an empty cell.
void CopyCellContent(TCustomMVData& From, TMVTableCellData& To) {
  TMVMemoryStream Document;
  mvx::SaveMVFToStream(From, Document, false, clNone, nullptr, nullptr);
  Document.SetPosition(0);
  To.Clear();
  TColor Color = clNone;
  if (Document.Size() > 0)
    mvx::LoadMVFFromStream(To, Document, Color, nullptr, nullptr);
  if (To.GetItemCount() == 0)
    To.AddTextNoTag("", 0, 0);  // a cell is never itemless
}

// A copy of Table with its rows ordered by the text of Column, for the same document; none for
// a column outside the table or a cell spanning rows. Cells keep their properties, sizes,
// column spans and content; rows keep their own settings.
std::unique_ptr<TMVTableItemInfo> BuildSortedTable(TMVTableItemInfo& Table, int32_t Column,
                                                   bool IgnoreCase, bool Ascending) {
  if (Column < 0 || Column >= Table.GetColCount() || !TableHasNoRowSpans(Table))
    return nullptr;
  const int32_t RowCount = Table.GetRowCount(), ColCount = Table.GetColCount();
  std::vector<TCellSortInfo> Order;
  Order.reserve(size_t(RowCount));
  for (int32_t Row = 0; Row < RowCount; ++Row) {
    TMVTableCellData* Cell = Table.GetCell(Row, Column);
    Order.push_back({Row, Cell != nullptr ? GetMVDataPlainText(*Cell->GetMVData()) : WideString()});
  }
  // Keys are text: "10" sorts before "9". Rows with equal keys keep their order either way.
  std::stable_sort(Order.begin(), Order.end(),
                   [IgnoreCase, Ascending](const TCellSortInfo& A, const TCellSortInfo& B) {
                     const int Result =
                         IgnoreCase ? WideCompareText(A.Key, B.Key) : WideCompareStr(A.Key, B.Key);
                     return Ascending ? Result < 0 : Result > 0;
                   });

  auto Sorted = std::make_unique<TMVTableItemInfo>(RowCount, ColCount, Table.OwnerData());
  Sorted->AssignProperties(Table);
  Sorted->SetVisibleBorders(Table.VisibleBorders());
  // The cells' documents are written without style tables: their style numbers already are
  // those of the shared style sheet. The options come back on every way out.
  TCustomMVData& Owner = *Table.OwnerData();
  const TMVFOptions Options = Owner.GetMVFOptions();
  TOnExit Restore([&Owner, Options] { Owner.SetMVFOptions(Options); });
  TMVFOptions Copying = Options;
  Copying.Exclude(mvfoSaveTextStyles);
  Copying.Exclude(mvfoSaveParaStyles);
  Owner.SetMVFOptions(Copying);
  for (int32_t Row = 0; Row < RowCount; ++Row) {
    const int32_t From = Order[size_t(Row)].Row;
    const TMVTableRow& OldRow = *Table.TableRows->GetRow(From);
    TMVTableRow& NewRow = *Sorted->TableRows->GetRow(Row);
    NewRow.VAlign = OldRow.VAlign;
    NewRow.PageBreakBefore = OldRow.PageBreakBefore;
    for (int32_t Col = 0; Col < ColCount; ++Col) {
      TMVTableCellData* Old = Table.GetCell(From, Col);
      if (Old == nullptr)
        continue;
      if (Old->ColSpan > 1)
        Sorted->MergeCells(Row, Col, Old->ColSpan, 1, true);
      TMVTableCellData* New = Sorted->GetCell(Row, Col);
      if (New == nullptr)
        continue;
      New->AssignProperties(*Old, false, 1, 1);
      New->SetBestWidth(Old->BestWidth());
      New->SetBestHeight(Old->BestHeight());
      CopyCellContent(*Old->GetMVData(), *New);
    }
  }
  return Sorted;
}

// A whole decimal number (an optional sign, digits); 0 for anything else.
int64_t WholeNumberOrZero(const std::string& Text) {
  int64_t Value = 0;
  const char* End = Text.data() + Text.size();
  const auto [Stop, Error] = std::from_chars(Text.data(), End, Value);
  return Error == std::errc() && Stop == End ? Value : 0;
}

}  // namespace

// --- The tab ---------------------------------------------------------------------------------

// A command that fails inside the engine says why; nothing escapes into the event loop.
void TForm1::RunGuarded(const std::function<void()>& Command) {
  try {
    Command();
  } catch (const Exception& Error) {
    ShowError(Error.Message());
  } catch (const std::exception& Error) {
    ShowError(Error.what());
  }
}

void TForm1::CreateTableCommands(QWidget& Tab) {
  auto* Grid = static_cast<QGridLayout*>(Tab.layout());
  auto* Theme = new QLabel("Theme >", &Tab);
  Theme->setObjectName("LblTheme");
  Grid->addWidget(Theme, 2, 0);
  auto* Group = new QWidget(&Tab);
  Group->setObjectName("bsSkinButtonGroup1");
  auto* Buttons = new QHBoxLayout(Group);
  Buttons->setContentsMargins(0, 0, 0, 0);
  Buttons->setSpacing(1);
  for (const int Scheme : SchemeButtonOrder) {
    const TTableScheme& Data = TableSchemes[size_t(Scheme)];
    auto* Button = new QToolButton(Group);
    Button->setObjectName(QStringLiteral("btnScheme") + Data.Caption);
    Button->setText(Data.Caption);
    Button->setToolTip(Data.Hint);
    Button->setIcon(SchemePicture(Data));
    Button->setIconSize(SchemePicture(Data).size());
    Button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(Button, &QToolButton::clicked, this,
            [this, Scheme] { RunGuarded([this, Scheme] { ApplyTableScheme(Scheme); }); });
    Buttons->addWidget(Button);
  }
  Buttons->addStretch(1);
  // The row of pictures takes the width there is; it does not widen the window.
  Group->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Grid->addWidget(Group, 2, 1, 1, 8);

  auto Command = [this, &Tab](const char* Name, auto Run) {
    if (auto* Button = Tab.findChild<QToolButton*>(Name))
      connect(Button, &QToolButton::clicked, this, [this, Run] { RunGuarded(Run); });
  };
  Command("btnTableToText", [this] { btnTableToTextClick(); });
  Command("btnSplitTable", [this] { btnSplitTableClick(); });
  Command("btnSortAscending", [this] { DoTableSort(0); });
  Command("btnSortDescending", [this] { DoTableSort(1); });
  Command("btnRuleColor", [this] { bsSkinSpeedButton3Click(); });
  for (QSpinBox* Spin : {spinCellPad, spinCellSpace, spinRuleWidth})
    connect(Spin, &QSpinBox::valueChanged, this,
            [this] { RunGuarded([this] { SpinHRuleChange(); }); });
  connect(cbHRule, &QCheckBox::clicked, this,
          [this] { RunGuarded([this] { HRuleVisibleClick(); }); });
  ShowRuleColor(Qt::black);
}

void TForm1::ShowRuleColor(const QColor& Color) {
  btnRuleColor->setProperty("RuleColor", Color);
  QPixmap Swatch(12, 12);
  Swatch.fill(Color);
  btnRuleColor->setIcon(Swatch);
}

QColor TForm1::RuleColor() const {
  const QColor Color = btnRuleColor->property("RuleColor").value<QColor>();
  return Color.isValid() ? Color : QColor(Qt::black);
}

// --- Colour schemes --------------------------------------------------------------------------

void TForm1::ApplyTableScheme(int Scheme) {
  if (Scheme < 0 || Scheme >= int(TableSchemes.size()) ||
      !FActions.mvActionTableProperties1->isEnabled())
    return;
  TCustomMarrowViewEdit* Editor = nullptr;
  TMVTableItemInfo* Table = nullptr;
  if (!FindCaretTable(MarrowViewEdit1, Editor, Table) || !MayChange(MarrowViewEdit1, *Editor))
    return;
  const TTableScheme& Data = TableSchemes[size_t(Scheme)];
  {
    // The table's own colour and every cell's are one step of the undo list.
    Table->BeginTableChange();
    TOnExit End([Table] { Table->EndTableChange(); });
    Table->SetColor(clNone);
    // A slot covered by a merged cell has no cell; the merged cell takes its own slot's colour.
    Table->TableRows->ForEachCell([&](int32_t Row, int32_t Col, TMVTableCellData& Cell) {
      const TColor Color = SchemeCellColor(Data, Row, Col);
      if (Cell.Color() != Color)
        Table->SetCellColor(Color, Row, Col);
    });
  }
  Editor->ChangeClearRedo();
  Editor->RefreshAll();
  ShowModifiedState(true);
  FEditorHost->Viewport().setFocus();
}

// --- Padding, spacing and rules --------------------------------------------------------------

void TForm1::ApplyTableQuickProperties() {
  if (FUpdatingControls || FSuspendCommandUpdate || !FActions.mvActionTableProperties1->isEnabled())
    return;
  TCustomMarrowViewEdit* Editor = nullptr;
  TMVTableItemInfo* Table = nullptr;
  if (!FindCaretTable(MarrowViewEdit1, Editor, Table) || !MayChange(MarrowViewEdit1, *Editor))
    return;
  // The command-state update must not load the controls again meanwhile.
  FSuspendCommandUpdate = true;
  TOnExit Resume([this] {
    for (QWidget* W : std::initializer_list<QWidget*>{spinCellPad, spinCellSpace, cbHRule,
                                                      spinRuleWidth, btnRuleColor})
      W->setEnabled(true);
    FSuspendCommandUpdate = false;
  });
  const int32_t ItemNo = Table->GetItemNo();
  // The table is an item of its editor's own document, also while one of its cells is edited.
  TMVEditMVData& Document = Editor->EditData();
  int32_t OldWidth = 0;
  Document.MeasureItemParaWidth(ItemNo, OldWidth);
  {
    Table->BeginTableChange();
    TOnExit End([Table] { Table->EndTableChange(); });
    Table->SetCellPadding(spinCellPad->value());
    const int RuleWidth = spinRuleWidth->value();
    Table->SetHRuleWidth(RuleWidth);
    Table->SetHOutermostRule(RuleWidth > 0);
    Table->SetHRuleColor(ToTColor(RuleColor()));
    Table->SetCellVSpacing(spinCellSpace->value());
    Table->SetCellHSpacing(spinCellSpace->value());
  }
  Document.ReformatChangedItem(ItemNo, OldWidth);
  Editor->ChangeClearRedo();
}

void TForm1::SpinHRuleChange() {
  if (FUpdatingControls || !FActions.mvActionTableProperties1->isEnabled())
    return;
  ApplyTableQuickProperties();
}

void TForm1::bsSkinSpeedButton3Click() {
  if (FUpdatingControls || !FActions.mvActionTableProperties1->isEnabled())
    return;
  QColorDialog Dialog(RuleColor(), this);
  Dialog.setWindowTitle("Set color");
  const int Result = RunTableDialog ? RunTableDialog(Dialog) : Dialog.exec();
  if (Result == QDialog::Accepted)
    ShowRuleColor(Dialog.currentColor());
  SpinHRuleChange();
}

void TForm1::HRuleVisibleClick() {
  if (FUpdatingControls)
    return;
  {
    // The controls take the table's rule (or none) without applying each value on its own.
    FUpdatingControls = true;
    TOnExit Loaded([this] { FUpdatingControls = false; });
    if (cbHRule->isChecked()) {
      TCustomMarrowViewEdit* Editor = nullptr;
      TMVTableItemInfo* Table = nullptr;
      if (FindCaretTable(MarrowViewEdit1, Editor, Table)) {
        spinRuleWidth->setEnabled(false);
        // A rule that is to be visible is at least one pixel wide.
        spinRuleWidth->setValue(std::max(Table->HRuleWidth(), 1));
        ShowRuleColor(ToQColor(Table->HRuleColor()));
      }
      spinRuleWidth->setEnabled(true);
      btnRuleColor->setEnabled(true);
    } else {
      spinRuleWidth->setEnabled(false);
      btnRuleColor->setEnabled(false);
      spinRuleWidth->setValue(0);
      ShowRuleColor(Qt::black);
    }
  }
  ApplyTableQuickProperties();
}

// --- Split Table and Table to Text -----------------------------------------------------------

void TForm1::btnSplitTableClick() {
  if (!FActions.mvActionTableProperties1->isEnabled())
    return;
  TCustomMarrowViewEdit* Editor = nullptr;
  TMVTableItemInfo* Table = nullptr;
  if (!FindCaretTable(MarrowViewEdit1, Editor, Table))
    return;
  int32_t Row = -1, Col = -1;
  if (Table->GetEditedCell(Row, Col) == nullptr || Row <= 0 || !MayChange(MarrowViewEdit1, *Editor))
    return;
  SplitTableAtRow(*Editor, *Table, Row);
}

void TForm1::btnTableToTextClick() {
  if (!FActions.mvActionTableProperties1->isEnabled())
    return;
  TCustomMarrowViewEdit* Editor = nullptr;
  TMVTableItemInfo* Table = nullptr;
  if (!FindCaretTable(MarrowViewEdit1, Editor, Table) || !MayChange(MarrowViewEdit1, *Editor))
    return;
  // The cells' documents gather in a hidden viewer over the same style numbers: their style
  // tables are not read, the numbers are used as they are.
  TMVStyle Sheet;
  if (const TMVStyle* Own = Editor->Style()) {
    Sheet.SetTextStyles(Own->TextStyles());
    Sheet.SetParaStyles(Own->ParaStyles());
    Sheet.SetListStyles(Own->ListStyles());
  }
  TMarrowViewEdit Hidden;
  Hidden.SetStyle(&Sheet);
  Hidden.SetOptions(Editor->Options());
  Hidden.SetMVFOptions(Editor->MVFOptions());
  Hidden.SetMVFTextStylesReadMode(mvf_sIgnore);
  Hidden.SetMVFParaStylesReadMode(mvf_sIgnore);
  Table->TableRows->ForEachCell([&Hidden](int32_t, int32_t, TMVTableCellData& Cell) {
    TMVMemoryStream Content;
    mvx::SaveMVFToStream(*Cell.GetMVData(), Content, false, clNone, nullptr, nullptr);
    Content.SetPosition(0);
    Hidden.TCustomMarrowView::InsertMVFFromStream(Content, Hidden.EditData().GetItemCount());
  });
  TMVMemoryStream Text;
  if (!Hidden.SaveMVFToStream(Text, false))
    return;
  const int32_t ItemNo = Table->GetItemNo();
  Editor->SetSelectionBounds(ItemNo, 0, ItemNo, 1);
  Text.SetPosition(0);
  Editor->InsertMVFFromStream(Text);
}

// --- Sorting ---------------------------------------------------------------------------------

void TForm1::DoTableSort(int Tag) {
  if (!FActions.mvActionInsertColumn1->isEnabled())
    return;
  TCustomMarrowViewEdit* Editor = nullptr;
  TMVTableItemInfo* Table = nullptr;
  if (!FindCaretTable(MarrowViewEdit1, Editor, Table) || !MayChange(MarrowViewEdit1, *Editor))
    return;
  if (!TableHasNoRowSpans(*Table)) {
    SkinMessageBox(this, "This table has merged rows and can not be sorted.",
                   TLanguageTables::Instance().S(226), QMessageBox::Ok, QMessageBox::Critical);
    return;
  }
  const int32_t ColCount = Table->GetColCount();
  QInputDialog Dialog(this);
  Dialog.setWindowTitle("Sort");
  Dialog.setLabelText(QString(Tag == 0 ? "Sort Ascending on" : "Sort Descending on") +
                      "\nColumn 1 to " + QString::number(ColCount));
  Dialog.setTextValue(QString());
  const int Result = RunTableDialog ? RunTableDialog(Dialog) : Dialog.exec();
  const std::string Answer = Dialog.textValue().trimmed().toStdString();
  if (Result != QDialog::Accepted || Answer.empty())
    return;
  // A number counts from 1; anything else is no column.
  const int64_t Column = WholeNumberOrZero(Answer) - 1;
  if (Column < 0)
    return;
  SortTable(MarrowViewEdit1, int32_t(std::min<int64_t>(Column, ColCount - 1)), Tag == 0, true);
}

bool TForm1::SortTable(TCustomMarrowViewEdit& Editor, int32_t Column, bool Ascending,
                       bool IgnoreCase) {
  TCustomMarrowViewEdit* TableEditor = nullptr;
  TMVTableItemInfo* Table = nullptr;
  if (!FindCaretTable(Editor, TableEditor, Table))
    return false;
  const int32_t ItemNo = Table->GetItemNo();
  if (Column < 0 || Column >= Table->GetColCount() || !TableHasNoRowSpans(*Table))
    return false;
  // The cell editor goes first: the cells' own documents hold what is sorted and copied.
  TableEditor->SetSelectionBounds(ItemNo, 0, ItemNo, 1);
  std::unique_ptr<TMVTableItemInfo> Sorted =
      BuildSortedTable(*Table, Column, IgnoreCase, Ascending);
  if (!Sorted)
    return false;
  TTableUndoGroup Group(*TableEditor);
  const int32_t Scroll = Editor.VPos();
  Editor.BeginUpdate();
  TOnExit Redraw([&Editor, Scroll] {
    Editor.ScrollToVPos(Scroll);
    Editor.EndUpdate();
    Editor.RefreshAll();
  });
  TableEditor->SetSelectionBounds(ItemNo, 0, ItemNo, 1);
  const std::string Name = TableEditor->EditData().GetItemTextRaw(ItemNo);
  return TableEditor->InsertItem(Name, std::move(Sorted));
}

}  // namespace mvx::app
