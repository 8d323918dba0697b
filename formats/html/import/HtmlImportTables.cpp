// Tables: "table", "tr", "td" and "th" and their closing tags. A table grows as its rows and
// cells come, within mvx::MaxTableSlots; spans are bounded and nesting is limited.
#include "formats/html/import/HtmlImport.h"

#include "engine/model/CustomMVData.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableNativeFormat.h"
#include "platform/pictures/Bitmap.h"

using namespace mvx::htmlimport;

namespace {

// A missing or unreadable attribute gives Default. The range isn't checked here: callers clamp the
// result.
int32_t IntAttribute(const THtmlAttributes& Attributes, std::string_view Name, int32_t Default) {
  int32_t Value = Default;
  const std::string Text = mvx::GetHTMLAttr(Attributes, Name);
  if (Text.empty() || !ReadInteger(Text, Value))
    return Default;
  return Value;
}

// A "width": with "%" the percentage (default 100) as a negative value, else pixels (default 0).
int32_t WidthAttribute(const THtmlAttributes& Attributes, std::string_view Name) {
  const std::string Text = mvx::GetHTMLAttr(Attributes, Name);
  if (Text.empty())
    return 0;
  const size_t Percent = Text.find('%');
  int32_t Value = 0;
  if (Percent != std::string::npos) {
    if (!ReadInteger(std::string_view(Text).substr(0, Percent), Value))
      Value = 100;
    // The sign carries the unit: "50%" gives -50 and "150%" is cut to -100, while "50" gives 50.
    // "0%" gives 0, the same as no width at all.
    return -std::clamp(Value, 0, 100);
  }
  if (!ReadInteger(Text, Value))
    Value = 0;
  return std::clamp(Value, 0, 1000000);
}

// A "valign" value: 0 top, 1 middle, 2 bottom; -1 for anything else.
int32_t VAlignAttribute(const THtmlAttributes& Attributes) {
  const std::string Text = mvx::GetHTMLAttr(Attributes, "valign");
  if (SameAscii(Text, "top"))
    return 0;
  if (SameAscii(Text, "middle"))
    return 1;
  if (SameAscii(Text, "bottom"))
    return 2;
  return -1;
}

TColor ColorAttribute(const THtmlAttributes& Attributes, std::string_view Name, TColor Default) {
  const std::string Text = mvx::GetHTMLAttr(Attributes, Name);
  return Text.empty() ? Default : mvx::HTMLColorToColor(Text);
}

// The counts are 64-bit so that the product can't overflow before it is compared; callers widen
// them before adding 1.
bool MayGrow(const TMVTableItemInfo& Table, int64_t Rows, int64_t Cols) {
  return Rows * Cols <= mvx::MaxTableSlots;
}

}  // namespace

// Searches from the innermost container outwards, so inside nested tables the nearest one is
// found; nullptr when no table is open.
TMvHtmlImporter::TRun::TContainer* TMvHtmlImporter::TRun::CurrentTable() {
  for (size_t I = Containers.size(); I-- > 0;)
    if (Containers[I]->Kind == ckTable)
      return Containers[I].get();
  return nullptr;
}

int32_t TMvHtmlImporter::TRun::TableDepth() const {
  int32_t Depth = 0;
  for (const auto& C : Containers)
    if (C->Kind == ckTable)
      ++Depth;
  return Depth;
}

// Returns false and leaves the table unchanged when the slot limit is reached. A table without
// columns gets a row of one cell.
bool TMvHtmlImporter::TRun::AddTableRow(TMVTableItemInfo& Table) {
  const int32_t Cols = std::max(Table.GetColCount(), 1);
  if (!MayGrow(Table, int64_t(Table.GetRowCount()) + 1, Cols))
    return false;
  Table.TableRows->AddRow(Cols);
  return true;
}

// Appends one cell to every row, so all rows keep the same length; the limit is tested first, so
// no row is extended alone.
bool TMvHtmlImporter::TRun::AddTableColumn(TMVTableItemInfo& Table) {
  if (!MayGrow(Table, Table.GetRowCount(), int64_t(Table.GetColCount()) + 1))
    return false;
  for (int32_t R = 0; R < Table.GetRowCount(); ++R)
    Table.TableRows->GetRow(R)->AddCell();
  return true;
}

// Removes the containers deeper than Kind and then one of that kind (never a table: only
// CloseTable removes those, and never the document).
void TMvHtmlImporter::TRun::PopToKind(TContainerKind Kind) {
  // Relies on TContainerKind ordering deeper kinds higher. With table, row and cell open, ckRow
  // removes the cell, then the row, and leaves the table on top. Stopping at a table keeps a tag
  // in a nested table from closing rows of the outer one.
  while (Containers.size() > 1 && Top().Kind > Kind && Top().Kind != ckTable)
    PopContainer();
  if (Containers.size() > 1 && Top().Kind == Kind && Kind != ckTable)
    PopContainer();
}

void TMvHtmlImporter::TRun::TagTable(std::string_view) {
  Flush();
  if (Data() == nullptr || TableDepth() >= MaxTableDepth) {
    // Counts the tables refused here so that TagEndTable can pair their closing tags with them and
    // not close an outer table.
    ++IgnoredTables;
    return;
  }
  const auto& A = Parser->Attributes;
  // The table starts with one row and one cell, which the first "tr" and "td" take over; later
  // ones add to it.
  auto Table = std::make_unique<TMVTableItemInfo>(1, 1, Data());
  const int32_t Border = std::clamp(IntAttribute(A, "border", 0), 0, 1000);
  Table->SetBorderWidth(Border);
  if (Border > 0)
    Table->SetCellBorderWidth(1);
  const int32_t Spacing = std::clamp(IntAttribute(A, "cellspacing", 2), 0, 1000);
  Table->SetBorderVSpacing(Spacing);
  Table->SetBorderHSpacing(Spacing);
  Table->SetCellVSpacing(Spacing);
  Table->SetCellHSpacing(Spacing);
  Table->SetBorderStyle(mvtbRaisedColor);
  Table->SetCellBorderStyle(mvtbLoweredColor);
  Table->SetCellPadding(std::clamp(IntAttribute(A, "cellpadding", 1), 0, 1000));
  const std::string StyleAttr = mvx::GetHTMLAttr(A, "style");
  const std::string BorderColor = mvx::GetHTMLAttr(A, "bordercolor");
  const std::string CSSBorderColor = mvx::GetCSSValue(StyleAttr, "border-color");
  // A given border colour, the attribute before the CSS value, also switches table and cells from
  // the raised and lowered looks to the plain coloured one.
  if (!BorderColor.empty() || !CSSBorderColor.empty()) {
    Table->SetBorderColor(
        mvx::HTMLColorToColor(BorderColor.empty() ? CSSBorderColor : BorderColor));
    Table->SetBorderStyle(mvtbColor);
    Table->SetCellBorderStyle(mvtbColor);
  } else {
    Table->SetBorderColor(clBtnShadow);
  }
  Table->SetCellBorderColor(Table->BorderColor());
  const std::string Light = mvx::GetHTMLAttr(A, "bordercolorlight");
  if (!Light.empty())
    Table->SetBorderLightColor(mvx::HTMLColorToColor(Light));
  else
    Table->SetBorderLightColor(Table->Color() == clBtnHighlight ? clBtnFace : clBtnHighlight);
  Table->SetCellBorderLightColor(Table->BorderLightColor());
  const std::string Background = mvx::GetHTMLAttr(A, "background");
  if (!Background.empty()) {
    std::unique_ptr<TGraphic> Picture = Owner.LoadHTMLPicture(Background, 0, 0);
    if (Picture) {
      Table->AdoptBackgroundImage(std::move(Picture));
      Table->SetBackgroundStyle(mvbsTiled);
    }
    // The file name is recorded even when the picture could not be loaded.
    Table->SetBackgroundImageFileName(
        Owner.Options.Contains(mvhtmloBasePathLinks) ? Owner.MakeLinkPath(Background) : Background);
  }
  Table->SetBestWidth(WidthAttribute(A, "width"));
  // Worked out before the table's container is pushed, while CurrentAlignment still speaks for the
  // surrounding text. CloseTable uses it as the paragraph of the table item.
  const int32_t ParaStyle = ParaStyleForAlignment(mvx::HTMLAlignToAlignment(A, CurrentAlignment()));
  // "bgcolor" wins; the CSS background colour is read only when the attribute yields clNone.
  TColor Color = ColorAttribute(A, "bgcolor", clNone);
  if (Color == clNone) {
    const std::string CSSColor = mvx::GetCSSValue(StyleAttr, "background-color");
    if (!CSSColor.empty())
      Color = mvx::HTMLColorToColor(CSSColor);
  }
  const int32_t VAlign = VAlignAttribute(A);
  PushContainer(ckTable, mvaLeft);
  TContainer& C = Top();
  if (VAlign >= 0) {
    C.VAlign = VAlign;
    C.VAlignGiven = true;
  }
  C.Color = Color;
  Table->SetColor(Color);
  C.TableParaStyle = ParaStyle;
  // The table's container has no data, so content outside a cell has nowhere to go.
  C.Data = nullptr;
  // -1 stands before the first row and cell: TagRow and TagCell advance the index before they use
  // it.
  C.Row = C.Col = -1;
  // Moved last, because the local Table is still used above.
  C.Table = std::move(Table);
}

// Any tag handled here ends the open row; only "tr" goes on to start a new one, and only directly
// in a table.
void TMvHtmlImporter::TRun::TagRow(std::string_view Tag) {
  Flush();
  PopToKind(ckRow);
  if (Tag != "tr" || Top().Kind != ckTable)
    return;
  TContainer& T = Top();
  TMVTableItemInfo& Table = *T.Table;
  ++T.Row;
  // At the slot limit Row is set one past the last row. TagCell tests for that and gives the cells
  // of such a row no place; further rows end up at the same index.
  if (T.Row >= Table.GetRowCount() && !AddTableRow(Table))
    T.Row = Table.GetRowCount();
  T.Col = -1;
  const auto& A = Parser->Attributes;
  const TColor Color = ColorAttribute(A, "bgcolor", T.Color);
  const int32_t VAlign = VAlignAttribute(A);
  PushContainer(ckRow, mvx::HTMLAlignToAlignment(A, mvaLeft));
  TContainer& R = Top();
  R.Data = nullptr;
  R.Color = Color;
  R.VAlignGiven = T.VAlignGiven;
  if (VAlign >= 0) {
    R.VAlign = VAlign;
    R.VAlignGiven = true;
  }
}

void TMvHtmlImporter::TRun::TagCell(std::string_view Tag) {
  Flush();
  PopToKind(ckCell);
  Parser->LastEndedWithSpace = true;
  PendingText.clear();
  // A cell directly in a table gets a row container of its own. Before any "tr" that is row 0;
  // after a closed row T.Row and T.Col still stand, so the cell continues that row.
  if (Top().Kind == ckTable) {
    TContainer& T = Top();
    if (T.Row < 0) {
      T.Row = 0;
      T.Col = -1;
    }
    // T stays valid across the push because Containers holds pointers to the containers, not the
    // containers themselves.
    PushContainer(ckRow, mvaLeft);
    Top().Data = nullptr;
    Top().VAlignGiven = T.VAlignGiven;
  }
  if (Top().Kind != ckRow)
    return;
  TContainer& R = Top();
  // TagRow and TagCell push a row only directly on top of a table, so the entry below the row is
  // its table.
  TContainer& T = *Containers[Containers.size() - 2];
  TMVTableItemInfo& Table = *T.Table;
  const auto& A = Parser->Attributes;
  // The next free slot of the row, adding a column when the row is full.
  TMVTableCellData* Cell = nullptr;
  if (T.Row < Table.GetRowCount()) {
    // Slots covered by a span hold no cell and are skipped. If a cell in row 0 has rowspan 2 at
    // column 0, the first cell of row 1 finds nullptr at column 0 and takes column 1.
    while (Cell == nullptr) {
      ++T.Col;
      if (T.Col >= Table.GetColCount() && !AddTableColumn(Table))
        break;
      Cell = Table.GetCell(T.Row, T.Col);
    }
  }
  const int32_t VAlign = VAlignAttribute(A);
  const TMVAlignment RowAlignment = CurrentAlignment();
  PushContainer(ckCell, mvx::HTMLAlignToAlignment(A, RowAlignment));
  TContainer& C = Top();
  C.VAlignGiven = R.VAlignGiven;
  if (VAlign >= 0) {
    C.VAlign = VAlign;
    C.VAlignGiven = true;
  }
  C.Color = ColorAttribute(A, "bgcolor", R.Color);
  // The container was pushed all the same, so that the cell's closing tag finds its partner.
  if (Cell == nullptr) {
    // No room left in the table: the cell's content goes nowhere.
    C.Data = nullptr;
    return;
  }
  Cell->Clear();
  C.Data = Cell;
  if (Tag == "th") {
    C.TextStyles.push_back({CurrentStyle, Font});
    Font.Style.Include(fsBold);
    PushTextStyle();
  }
  if (C.VAlignGiven)
    Cell->SetVAlign(C.VAlign == 0 ? mvcTop : C.VAlign == 2 ? mvcBottom : mvcMiddle);
  const std::string Background = mvx::GetHTMLAttr(A, "background");
  if (!Background.empty()) {
    std::unique_ptr<TGraphic> Picture = Owner.LoadHTMLPicture(Background, 0, 0);
    if (Picture) {
      Cell->SetBackgroundImage(Picture.get());
      Cell->SetBackgroundStyle(mvbsTiled);
    }
    Cell->SetBackgroundImageFileName(
        Owner.Options.Contains(mvhtmloBasePathLinks) ? Owner.MakeLinkPath(Background) : Background);
  }
  // A span of zero or less counts as 1. Cell is used again after SpanCell, which therefore has to
  // leave the main cell's object in place.
  const int32_t RowSpan = std::clamp(IntAttribute(A, "rowspan", 1), 1, MaxRowSpan);
  const int32_t ColSpan = std::clamp(IntAttribute(A, "colspan", 1), 1, MaxColSpan);
  if (RowSpan > 1 || ColSpan > 1)
    SpanCell(Table, T.Row, T.Col, RowSpan, ColSpan);
  const std::string BorderColor = mvx::GetHTMLAttr(A, "bordercolor");
  if (!BorderColor.empty())
    Cell->SetBorderColor(mvx::HTMLColorToColor(BorderColor));
  Cell->SetColor(C.Color);
  Cell->SetBestWidth(WidthAttribute(A, "width"));
  Cell->SetBestHeight(std::clamp(IntAttribute(A, "height", 0), 0, 1000000));
}

namespace {

// Whether the slots of the rectangle that the grid already has are free to be covered: cells
// of their own (no merged cell reaches in), without content but for the main cell.
bool FreeToCover(const TMVTableItemInfo& Table, int32_t Row, int32_t Col, int32_t RowSpan,
                 int32_t ColSpan) {
  // Only slots the grid already has are tested; those beyond its edge are yet to be made. An empty
  // slot or a span above 1 means that another merge reaches into the rectangle.
  const int32_t Rows = std::min(Row + RowSpan, Table.GetRowCount());
  const int32_t Cols = std::min(Col + ColSpan, Table.GetColCount());
  for (int32_t R = Row; R < Rows; ++R)
    for (int32_t C = Col; C < Cols; ++C) {
      if (R == Row && C == Col)
        continue;
      const TMVTableCellData* Cell = Table.GetCell(R, C);
      if (Cell == nullptr || Cell->ColSpan != 1 || Cell->RowSpan != 1 || Cell->HasContent(false))
        return false;
    }
  return true;
}

}  // namespace

// The cell at (Row, Col) spans the rectangle: the table grows to hold it, rows first, within the
// slot limit (the span is cut to what fits). The slots it covers are made empty as the table
// grows, so that a large span costs no cells it would only free again.
void TMvHtmlImporter::TRun::SpanCell(TMVTableItemInfo& Table, int32_t Row, int32_t Col,
                                     int32_t RowSpan, int32_t ColSpan) {
  const int32_t OldRows = Table.GetRowCount();
  const int32_t OldCols = Table.GetColCount();
  // Rows get the room first and columns what is left. If the limit were 1000 slots and the table
  // had 10 columns, a span needing 150 rows would be cut to 1000 / 10 = 100, and no column could
  // then be added.
  int32_t Rows = std::max<int32_t>(OldRows, Row + RowSpan);
  if (Rows > OldRows && !MayGrow(Table, Rows, OldCols))
    Rows = int32_t(std::max<int64_t>(OldRows, mvx::MaxTableSlots / std::max(OldCols, 1)));
  int32_t Cols = std::max<int32_t>(OldCols, Col + ColSpan);
  if (!MayGrow(Table, Rows, Cols))
    Cols = int32_t(std::max<int64_t>(OldCols, mvx::MaxTableSlots / std::max(Rows, 1)));
  // Both spans stay at least 1, since the cell lies inside the old grid and neither count falls
  // below its old value.
  RowSpan = std::min(RowSpan, Rows - Row);
  ColSpan = std::min(ColSpan, Cols - Col);
  if (!FreeToCover(Table, Row, Col, RowSpan, ColSpan)) {
    // Merged cells reach in: the table grows by whole cells and the engine merges what it can.
    while (Table.GetRowCount() < Rows && AddTableRow(Table)) {
    }
    while (Table.GetColCount() < Cols && AddTableColumn(Table)) {
    }
    // MergeCells takes the column span before the row span, the reverse of this method's own
    // order.
    if (RowSpan > 1 || ColSpan > 1)
      Table.MergeCells(Row, Col, ColSpan, RowSpan, true);
    return;
  }
  const auto Covered = [&](int32_t R, int32_t C) {
    return R >= Row && R < Row + RowSpan && C >= Col && C < Col + ColSpan &&
           !(R == Row && C == Col);
  };
  TMVTableRows& Grid = *Table.TableRows;
  // A cell at (0, 0) of a 1 by 1 table with colspan 3 and rowspan 2 gives Rows = 2 and Cols = 3:
  // row 0 gains two empty slots here, and row 1 is made below with three.
  for (int32_t R = 0; R < OldRows; ++R) {
    TMVTableRow& Slots = *Grid.GetRow(R);
    for (int32_t C = OldCols; C < Cols; ++C)
      if (Covered(R, C))
        Slots.InsertEmptySlot(Slots.SlotCount());
      else
        Slots.AddCell();
  }
  for (int32_t R = OldRows; R < Rows; ++R) {
    // The row starts without cells and is filled slot by slot, so covered slots don't get a cell
    // first.
    TMVTableRow& Slots = *Grid.AddRow(0);
    for (int32_t C = 0; C < Cols; ++C)
      if (Covered(R, C))
        Slots.InsertEmptySlot(Slots.SlotCount());
      else
        Slots.AddCell();
  }
  // Slots that existed before lose their cells here; FreeToCover has found them unmerged and
  // without content.
  for (int32_t R = Row; R < std::min(Row + RowSpan, OldRows); ++R)
    for (int32_t C = Col; C < std::min(Col + ColSpan, OldCols); ++C)
      if (Covered(R, C))
        Grid.GetRow(R)->SetCell(C, nullptr);
  TMVTableCellData& Main = *Table.GetCell(Row, Col);
  // The spans are written straight to the main cell, so the table has to be told of the change
  // with MarkChanged.
  Main.ColSpan = ColSpan;
  Main.RowSpan = RowSpan;
  Table.MarkChanged();
}

void TMvHtmlImporter::TRun::TagEndCell(std::string_view) {
  // The flush comes before the container goes, while the cell is still the place for waiting text.
  // A closing tag with no cell on top changes nothing more.
  Flush();
  if (Top().Kind != ckCell)
    return;
  PopToKind(ckCell);
  Parser->LastEndedWithSpace = true;
}

void TMvHtmlImporter::TRun::TagEndTable(std::string_view) {
  Flush();
  // Refused tables lie inside the open ones, so their closing tags come first and are counted off
  // before a real table is closed.
  if (IgnoredTables > 0) {
    --IgnoredTables;
    return;
  }
  if (CurrentTable() != nullptr)
    CloseTable();
}

// Closes the innermost table with its rows and cells and adds it to the data that holds it.
void TMvHtmlImporter::TRun::CloseTable() {
  while (Containers.size() > 1 && Top().Kind != ckTable)
    PopContainer();
  // The popped container owns the table, and from here on Data() speaks for the place that holds
  // it. When that place has no data, the table is freed along with T.
  std::unique_ptr<TContainer> T = PopContainer();
  if (!T || !T->Table)
    return;
  TCustomMVData* Parent = Data();
  if (Parent == nullptr)
    return;
  T->Table->ParaNo = T->TableParaStyle;
  Parent->AddItem("", std::move(T->Table));
  StartedParagraph = -1;
}
