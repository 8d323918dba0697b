/*
 * Implements a table as an item of a document: its grid, published properties, colours, cell
 * selection and moves from cell to cell. Inserting ties the table to its document and attaches the
 * cells, Inserted tells a new table's items their numbers, and the two undo-list methods untie and
 * retie it. Most setters first offer the change to the document's undo, which calls them back to
 * store it. Choosing a cell hands it to the owning document and, in an editor, opens the cell
 * editor, which takes the cell's items; ChosenRow, ChosenCol and InplaceEditor carry that state. A
 * merged cell stands in its top left slot, and the other slots it covers hold none.
 */
#include "engine/tables/TableItem.h"

#include <algorithm>

#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableLayout.h"
#include "engine/tables/TableNativeFormat.h"
#include "engine/tables/TablePrinting.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/EditorSeams.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/PlainText.h"
#include "engine/model/ScreenCursors.h"
#include "engine/model/TextPrimitives.h"
#include "platform/Numbers.h"
#include "platform/PropertyRegistry.h"
#include "platform/graphics/Graphic.h"

namespace {
// The registry's factory: it gives a table of one row and one column, already tied to Document.
std::unique_ptr<TCustomMVItemInfo> MakeTable(TCustomMVData* Document) {
  return std::make_unique<TMVTableItemInfo>(Document);
}
}  // namespace

const TMVItemClass TMVTableItemInfo::ClassInfo = {"TMVTableItemInfo",
                                                  &TMVFullLineItemInfo::ClassInfo, MakeTable};

void mvx::RegisterTableItemType() {
  // Ties the class to the same style number that InitCommon stores in StyleNo, so the number of an
  // item leads back to this class.
  RegisterMVItemType(mvsTable, TMVTableItemInfo::ClassInfo);
  // A table is always saved and read with its grid, and printed with its own draw item.
  RegisterTableNativeFormat();
  RegisterTablePrinting();
  RegisterTableCellEditing();
}

// Construction ----------------------------------------------------------------------------------

TMVTableItemInfo::TMVTableItemInfo(TCustomMVData* Document) : TMVFullLineItemInfo(Document) {
  InitCommon(1, 1, Document);
}

TMVTableItemInfo::TMVTableItemInfo(int32_t RowCount, int32_t ColCount, TCustomMVData* Document)
    : TMVFullLineItemInfo(Document) {
  InitCommon(RowCount, ColCount, Document);
}

void TMVTableItemInfo::InitCommon(int32_t RowCount, int32_t ColCount, TCustomMVData* Document) {
  StyleNo = mvsTable;
  // The grid exists from here until the destructor resets it, and the methods below use TableRows
  // without a null test.
  TableRows = std::make_unique<TMVTableRows>(RowCount, ColCount, Document, this);
  // These bits, like the 3 for the print options, repeat the defaults published in StaticType;
  // change both places together, or untouched tables no longer match their published default.
  FOptions = TMVTableOptions::FromBits(31);
  FPrintOptions = TMVTablePrintOptions::FromBits(3);
  // Every table (re)loads the cursors of row and column selection.
  mvx::SetScreenCursor(crSelectCol, TMVScreenCursor{mvcurSelectCol, "MV_SELECTCOL_CURSOR"});
  mvx::SetScreenCursor(crSelectRow, TMVScreenCursor{mvcurSelectRow, "MV_SELECTROW_CURSOR"});
  // The flag stays until Inserted has told the items of the cells, or until ResetLoadedFlag takes
  // it away first.
  TableState |= mvtsNew;
}

TMVTableItemInfo::~TMVTableItemInfo() {
  // An open cell editor gives its items back to a cell that still exists; the document is
  // going away, so it closes quietly.
  DestroyInplaceEditor(false);
  // Cells go before the rest of the table: their items may still ask for it.
  TableRows.reset();
}

const TTypeInfo& TMVTableItemInfo::StaticType() {
  using T = TMVTableItemInfo;
  // Static, so that the lambda below can use the list without capturing it; the outer border and
  // the cell borders share it.
  static const std::vector<std::string> BorderStyles = {"mvtbRaised", "mvtbLowered", "mvtbColor",
                                                        "mvtbRaisedColor", "mvtbLoweredColor"};
  return mvx::DefineType<T, TPersistent>("TMVTableItemInfo", [](auto& B) {
    B.Set("Options",
          {"mvtoEditing", "mvtoRowSizing", "mvtoColSizing", "mvtoRowSelect", "mvtoColSelect",
           "mvtoNoCellSelect", "mvtoRTFSaveCellPixelBestWidth", "mvtoRTFAllowAutofit",
           "mvtoHideGridLines", "mvtoOverlappingCorners", "mvtoCellBelowBorders",
           "mvtoIgnoreContentWidth", "mvtoIgnoreContentHeight"},
          &T::Options, &T::SetOptions, 31);
    B.Set("PrintOptions", {"mvtoHalftoneBorders", "mvtoRowsSplit", "mvtoWhiteBackground"},
          &T::PrintOptions, &T::SetPrintOptions, 3);
    B.Integer("BestWidth", &T::BestWidth, &T::SetBestWidth, 0);
    B.Color("Color", &T::Color, &T::SetColor, clWindow);
    B.Enumeration("BackgroundStyle", {"mvbsColor", "mvbsStretched", "mvbsTiled", "mvbsCentered"},
                  &T::BackgroundStyle, &T::SetBackgroundStyle, int64_t(mvbsColor));
    B.Integer("HeadingRowCount", &T::HeadingRowCount, &T::SetHeadingRowCount, 0);
    // The separators are stored unless they are the default carriage return and line feed.
    B.String("TextRowSeparator", &T::TextRowSeparator, &T::SetTextRowSeparator).Stored =
        [](const TPersistent& O) { return static_cast<const T&>(O).TextRowSeparator() != "\r\n"; };
    B.String("TextColSeparator", &T::TextColSeparator, &T::SetTextColSeparator).Stored =
        [](const TPersistent& O) { return static_cast<const T&>(O).TextColSeparator() != "\r\n"; };
    B.Integer("BorderWidth", &T::BorderWidth, &T::SetBorderWidth, 0);
    B.Color("BorderColor", &T::BorderColor, &T::SetBorderColor, clWindowText);
    B.Color("BorderLightColor", &T::BorderLightColor, &T::SetBorderLightColor, clBtnHighlight);
    B.Enumeration("BorderStyle", BorderStyles, &T::BorderStyle, &T::SetBorderStyle,
                  int64_t(mvtbRaised));
    B.Integer("BorderVSpacing", &T::BorderVSpacing, &T::SetBorderVSpacing, 2);
    B.Integer("BorderHSpacing", &T::BorderHSpacing, &T::SetBorderHSpacing, 2);
    B.Object("VisibleBorders", [](const T& Table) {
       return &const_cast<T&>(Table).VisibleBorders();
     }).Stored = [](const TPersistent& O) {
      // The borders object is stored only when at least one side is switched off; a table showing
      // all four sides writes nothing here.
      return !static_cast<const T&>(O).VisibleBorders().IsAll(true);
    };
    B.Integer("CellBorderWidth", &T::CellBorderWidth, &T::SetCellBorderWidth, 0);
    B.Color("CellBorderColor", &T::CellBorderColor, &T::SetCellBorderColor, clWindowText);
    B.Color("CellBorderLightColor", &T::CellBorderLightColor, &T::SetCellBorderLightColor,
            clBtnHighlight);
    // Of the three paddings exactly the ones that say something are stored: both alike as
    // CellPadding, different ones each on its own; the value 1 never.
    B.Integer("CellHPadding", &T::CellHPadding, &T::SetCellHPadding).Stored =
        [](const TPersistent& O) {
          // Paddings of H 1 and V 4 store CellVPadding alone; 3 and 3 store CellPadding alone; 1
          // and 1 store none of the three.
          const T& Table = static_cast<const T&>(O);
          return Table.CellHPadding() != Table.CellVPadding() && Table.CellHPadding() != 1;
        };
    B.Integer("CellVPadding", &T::CellVPadding, &T::SetCellVPadding).Stored =
        [](const TPersistent& O) {
          const T& Table = static_cast<const T&>(O);
          return Table.CellHPadding() != Table.CellVPadding() && Table.CellVPadding() != 1;
        };
    B.Integer("CellPadding", &T::CellPadding, &T::SetCellPadding).Stored =
        [](const TPersistent& O) {
          const T& Table = static_cast<const T&>(O);
          return Table.CellHPadding() == Table.CellVPadding() && Table.CellHPadding() != 1;
        };
    B.Enumeration("CellBorderStyle", BorderStyles, &T::CellBorderStyle, &T::SetCellBorderStyle,
                  int64_t(mvtbLowered));
    B.Integer("VRuleWidth", &T::VRuleWidth, &T::SetVRuleWidth, 0);
    B.Color("VRuleColor", &T::VRuleColor, &T::SetVRuleColor, clWindowText);
    B.Integer("HRuleWidth", &T::HRuleWidth, &T::SetHRuleWidth, 0);
    B.Color("HRuleColor", &T::HRuleColor, &T::SetHRuleColor, clWindowText);
    B.Integer("CellVSpacing", &T::CellVSpacing, &T::SetCellVSpacing, 2);
    B.Integer("CellHSpacing", &T::CellHSpacing, &T::SetCellHSpacing, 2);
    B.Boolean("VOutermostRule", &T::VOutermostRule, &T::SetVOutermostRule, false);
    B.Boolean("HOutermostRule", &T::HOutermostRule, &T::SetHOutermostRule, false);
  });
}

// Published properties ----------------------------------------------------------------------------

// In a document the change goes through the undoable property change by its published name,
// which calls the setter again to store the value.
#define MVX_TABLE_SETTER(Name, Type, Field)                                                        \
  void TMVTableItemInfo::Set##Name(Type Value) {                                                   \
    if (ChangeThroughUndo(#Name, int32_t(Value)))                                                  \
      return;                                                                                      \
    Field = Value;                                                                                 \
    MarkLayoutChanged();                                                                           \
  }
// The name given here goes to the undo as text, so it must equal the published name in StaticType.
// A true result from ChangeThroughUndo means the change is already done, and the outer call must
// store nothing more. Colours, enumerations and booleans all pass through the undo as int32_t.
// There is no test for an unchanged value at this level.
MVX_TABLE_SETTER(BestWidth, TMVHTMLLength, FBestWidth)
MVX_TABLE_SETTER(Color, TColor, FColor)
MVX_TABLE_SETTER(HeadingRowCount, int32_t, FHeadingRowCount)
MVX_TABLE_SETTER(BorderWidth, int32_t, FBorderWidth)
MVX_TABLE_SETTER(BorderColor, TColor, FBorderColor)
MVX_TABLE_SETTER(BorderLightColor, TColor, FBorderLightColor)
MVX_TABLE_SETTER(BorderStyle, TMVTableBorderStyle, FBorderStyle)
MVX_TABLE_SETTER(BorderVSpacing, int32_t, FBorderVSpacing)
MVX_TABLE_SETTER(BorderHSpacing, int32_t, FBorderHSpacing)
MVX_TABLE_SETTER(CellBorderWidth, int32_t, FCellBorderWidth)
MVX_TABLE_SETTER(CellBorderColor, TColor, FCellBorderColor)
MVX_TABLE_SETTER(CellBorderLightColor, TColor, FCellBorderLightColor)
MVX_TABLE_SETTER(CellBorderStyle, TMVTableBorderStyle, FCellBorderStyle)
MVX_TABLE_SETTER(VRuleWidth, int32_t, FVRuleWidth)
MVX_TABLE_SETTER(VRuleColor, TColor, FVRuleColor)
MVX_TABLE_SETTER(HRuleWidth, int32_t, FHRuleWidth)
MVX_TABLE_SETTER(HRuleColor, TColor, FHRuleColor)
MVX_TABLE_SETTER(CellVSpacing, int32_t, FCellVSpacing)
MVX_TABLE_SETTER(CellHSpacing, int32_t, FCellHSpacing)
MVX_TABLE_SETTER(VOutermostRule, bool, FVOutermostRule)
MVX_TABLE_SETTER(HOutermostRule, bool, FHOutermostRule)
#undef MVX_TABLE_SETTER

void TMVTableItemInfo::SetCellHPadding(int32_t Value) {
  if (ChangeThroughUndo("CellHPadding", Value))
    return;
  FCellHPadding = Value;
  // The paddings report through CellPaddingsChanged instead of MarkLayoutChanged, which is why
  // their setters are written out and not made by the macro above.
  CellPaddingsChanged();
}

void TMVTableItemInfo::SetCellVPadding(int32_t Value) {
  if (ChangeThroughUndo("CellVPadding", Value))
    return;
  FCellVPadding = Value;
  CellPaddingsChanged();
}

// The sides are copied into the table's own object, which stays the same one, so a reference
// obtained from VisibleBorders() remains usable.
void TMVTableItemInfo::SetVisibleBorders(const TMVBooleanRect& Value) {
  FVisibleBorders.Assign(&Value);
  MarkLayoutChanged();
}

int32_t TMVTableItemInfo::CellPadding() const {
  // Round (H + V) / 2 with halves to even: 1 and 2 give 2, 2 and 3 give 2.
  const int32_t Sum = FCellHPadding + FCellVPadding;
  const int32_t Half = Sum / 2;
  if (Sum % 2 == 0)
    return Half;
  // Division cuts toward zero, so a negative odd sum needs one less: for -3 Half is -1 and Floor
  // -2, the lower neighbour of -1.5.
  const int32_t Floor = Sum < 0 ? Half - 1 : Half;  // the two neighbours are Floor and Floor + 1
  // Takes the even neighbour. For a sum of 5 Floor is 2 and stays; for 3 it is 1 and becomes 2. An
  // odd negative Floor leaves the remainder -1, which is not 0 either, so a sum of -1 gives 0.
  return Floor % 2 == 0 ? Floor : Floor + 1;
}

// Writes both paddings at once under one published name. Since the getter returns a mean, reading
// and writing back is not neutral for unequal paddings: 2 and 4 read as 3, and storing 3 makes
// both 3.
void TMVTableItemInfo::SetCellPadding(int32_t Value) {
  if (ChangeThroughUndo("CellPadding", Value))
    return;
  FCellHPadding = Value;
  FCellVPadding = Value;
  CellPaddingsChanged();
}

TGraphic* TMVTableItemInfo::BackgroundImage() const {
  return FBackground ? FBackground->GetImage() : nullptr;
}

void TMVTableItemInfo::SetBackgroundImage(const TGraphic* Graphic) {
  // Compares the pointers and not the pictures: only the graphic the table already holds, or null
  // when it has none, counts as unchanged.
  if (Graphic == BackgroundImage() || ChangeImageThroughUndo(Graphic))
    return;
  // The caller keeps its graphic, as the table adopts a clone; null clears the image.
  AdoptBackgroundImage(Graphic ? Graphic->Clone() : nullptr);
}

// Takes over the graphic without offering the change to the undo, unlike SetBackgroundImage. The
// layout is marked only when the helper reports that something changed.
void TMVTableItemInfo::AdoptBackgroundImage(std::unique_ptr<TGraphic> Graphic) {
  if (mvx::AdoptItemBackgroundImage(FBackground, std::move(Graphic), FormattedOwner()))
    MarkLayoutChanged();
}

// A table without a background object reads as mvbsColor, so setting that style on it counts as no
// change and reaches neither the undo nor the helper.
TMVItemBackgroundStyle TMVTableItemInfo::BackgroundStyle() const {
  return FBackground ? FBackground->GetItemBackgroundStyle() : mvbsColor;
}

void TMVTableItemInfo::SetBackgroundStyle(TMVItemBackgroundStyle Value) {
  if (Value == BackgroundStyle() || ChangeThroughUndo("BackgroundStyle", int32_t(Value)))
    return;
  if (mvx::SetItemBackgroundStyle(FBackground, Value))
    MarkLayoutChanged();
}

// The grid and the document ---------------------------------------------------------------------

void TMVTableItemInfo::GetCellPosition(const TMVTableCellData* Cell, int32_t& Row,
                                       int32_t& Col) const {
  // The cell is found by address in a walk over the grid; both results stay -1 when it is not in
  // this table. Returning false from the callback ends the walk, here and in the other uses of
  // ForEachCell.
  Row = -1;
  Col = -1;
  TableRows->ForEachCell([&](int32_t R, int32_t C, const TMVTableCellData& Each) {
    if (&Each != Cell)
      return true;
    Row = R;
    Col = C;
    return false;
  });
}

// Null both for a table without a document and for one whose document is of a kind that is not
// formatted; the callers test for it.
TCustomMVFormattedData* TMVTableItemInfo::FormattedOwner() const {
  return dynamic_cast<TCustomMVFormattedData*>(OwnerData());
}

// The position in the directly owning document, or -1 without one. It can be asked often, so the
// last answer is kept and checked before use.
int32_t TMVTableItemInfo::GetItemNo() const {
  const TCustomMVData* Owner = OwnerData();
  if (Owner == nullptr)
    return -1;
  // Items put in or taken out before the table shift its number, so the cached one holds only
  // while that place still contains this very item. The range tests come first, because GetItem
  // must not be asked for a number outside the list.
  if (CachedItemNo < 0 || CachedItemNo >= Owner->GetItemCount() ||
      Owner->GetItem(CachedItemNo) != this)
    CachedItemNo = Owner->GetItemNo(this);
  return CachedItemNo;
}

// Gives the number of the outermost table's item in the root document. For a table that is item 2
// of a cell, in a table that is item 5 of the root, ItemNo starts as 2, the first step makes it 5,
// and the root has no parent, so 5 is returned. Without a document the result is -1.
int32_t TMVTableItemInfo::GetTopLevelItemNo() const {
  int32_t ItemNo = GetItemNo();
  TCustomMVData* Data = OwnerData();
  // Each step goes one nesting level up; a cycle of parents would not be a tree.
  for (int32_t Guard = 0; Data != nullptr && Guard < 1000; ++Guard) {
    std::unique_ptr<TMVParentLocation> Location;
    const int32_t ParentItemNo = Data->GetParentInfo(Location);
    if (ParentItemNo < 0)
      break;
    ItemNo = ParentItemNo;
    Data = Data->GetAbsoluteParentData();
  }
  return ItemNo;
}

// Asks only the document that directly holds the table, while IsInEditorRoot asks the outermost
// one; for a nested table the answers can differ. Editing a cell and adding rows depend on this
// narrower test.
bool TMVTableItemInfo::IsInEditor() const {
  return dynamic_cast<const TMVEditMVData*>(OwnerData()) != nullptr;
}

bool TMVTableItemInfo::IsInEditorRoot() const {
  const TCustomMVData* Owner = OwnerData();
  return Owner != nullptr &&
         dynamic_cast<const TMVEditMVData*>(Owner->GetAbsoluteRootData()) != nullptr;
}

// Turns screen pixels into device pixels; without a device resolution the value stays as it is.
// From 96 to 600 pixels per inch, 16 becomes 100.
int32_t TMVTableItemInfo::ScaleX(int32_t Value) const {
  if (DeviceResolution == nullptr)
    return Value;
  return MulDiv(Value, DeviceResolution->DevicePixelsPerInchX,
                DeviceResolution->ScreenPixelsPerInchX);
}

// The vertical counterpart has its own pair of resolutions, since a device may differ between the
// two directions.
int32_t TMVTableItemInfo::ScaleY(int32_t Value) const {
  if (DeviceResolution == nullptr)
    return Value;
  return MulDiv(Value, DeviceResolution->DevicePixelsPerInchY,
                DeviceResolution->ScreenPixelsPerInchY);
}

// Colours ---------------------------------------------------------------------------------------

TColor TMVTableItemInfo::GetParaBackgroundColor() const {
  TCustomMVFormattedData* Owner = FormattedOwner();
  const TMVStyle* Style = Owner ? Owner->GetStyle() : nullptr;
  // A paragraph number outside the style sheet gives clNone, the same answer as a paragraph
  // without a background, so callers can simply go on to the next colour.
  if (Style == nullptr || ParaNo < 0 || ParaNo >= Style->ParaStyles().Count())
    return clNone;
  return Style->ParaStyles().Items(ParaNo)->Background().Color();
}

// The first colour that is set wins: the table's, then the paragraph's, then the document's if the
// caller asks for it. The result may still be clNone.
TColor TMVTableItemInfo::GetEffectiveColor(bool UseDocumentColor) const {
  if (FColor != clNone)
    return FColor;
  const TColor Para = GetParaBackgroundColor();
  if (Para != clNone || !UseDocumentColor)
    return Para;
  const TCustomMVData* Owner = OwnerData();
  return Owner ? Owner->GetColor() : clNone;
}

TColor TMVTableItemInfo::GetCellColor(const TMVTableCellData& Cell) const {
  if (Cell.Color() != clNone)
    return Cell.Color();
  if (FColor != clNone)
    return FColor;
  // Without this test an owner that is not a formatted document would supply its own colour
  // through GetEffectiveColor.
  if (FormattedOwner() == nullptr)
    return clNone;
  return GetEffectiveColor(true);
}

// The document's colour is left out on purpose of the test: a cell can count as transparent here
// although GetCellColor returns the document's colour for it.
bool TMVTableItemInfo::IsCellTransparent(const TMVTableCellData& Cell) const {
  return Cell.Color() == clNone && FColor == clNone && GetParaBackgroundColor() == clNone;
}

// Stops at the table, so clNone here means that neither the cell nor the table has a colour of its
// own.
TColor TMVTableItemInfo::GetCellOrTableColor(const TMVTableCellData& Cell) const {
  return Cell.Color() != clNone ? Cell.Color() : FColor;
}

// Rows for printing -------------------------------------------------------------------------------

bool TMVTableItemInfo::HeadingRowsAreWhole() const {
  // The heading count is a free property and may exceed the rows there are, so it is cut to the
  // grid; no heading rows give false.
  const int32_t Heading = std::min(FHeadingRowCount, GetRowCount());
  if (Heading <= 0)
    return false;
  // Only the last heading row needs a look: a cell reaching from the heading into the body must
  // cover a slot of that row.
  const int32_t Last = Heading - 1;
  const TMVTableRow& Row = *TableRows->GetRow(Last);
  for (int32_t C = 0; C < Row.SlotCount(); ++C) {
    int32_t MainRow = -1;
    int32_t MainCol = -1;
    const TMVTableCellData* Cell = TableRows->GetMainCell(Last, C, MainRow, MainCol);
    // With two heading rows Last is 1; a cell starting in row 1 with a RowSpan of 2 ends in row 1
    // + 2 - 1 = 2, which lies beyond the heading.
    if (Cell != nullptr && MainRow + Cell->RowSpan - 1 > Last)
      return false;
  }
  return true;
}

bool TMVTableItemInfo::HasPageBreakInRows(int32_t FromRow, int32_t ToRow) const {
  if (FromRow < 0)
    FromRow = int32_t(std::min<int64_t>(int64_t(FHeadingRowCount) + 1, GetRowCount()));
  if (ToRow < 0)
    ToRow = GetRowCount() - 1;
  for (int32_t R = std::max(FromRow, 0); R <= ToRow && R < GetRowCount(); ++R)
    if (TableRows->GetRow(R)->PageBreakBefore)
      return true;
  return false;
}

// Cell selection ----------------------------------------------------------------------------------

bool TMVTableItemInfo::GetNormalizedSelectionBounds(bool IncludeEditedCell, int32_t& TopRow,
                                                    int32_t& LeftCol, int32_t& ColCount,
                                                    int32_t& RowCount) const {
  // On false the outputs keep these values: position -1 and no rows or columns.
  TopRow = LeftCol = -1;
  ColCount = RowCount = 0;
  // Runs before the selection fields are read, as both the test below and the rectangle are worked
  // out from them.
  RepairSelectionState();
  // A single cell is no selection: only the edited cell may stand for one.
  if (!HasMultiCellSelection()) {
    int32_t EditedRow = -1;
    int32_t EditedCol = -1;
    if (!IncludeEditedCell || GetEditedCell(EditedRow, EditedCol) == nullptr)
      return false;
    const TMVTableCellData* Cell = TableRows->CellOrNull(EditedRow, EditedCol);
    if (Cell == nullptr)
      return false;
    TopRow = EditedRow;
    LeftCol = EditedCol;
    RowCount = Cell->RowSpan;
    ColCount = Cell->ColSpan;
    return true;
  }
  // The rectangle of the cells covering the anchor and the corner: a merged cell at either
  // reaches as far as it goes.
  int32_t Top = std::min(SelStartRow, SelStartRow + SelRowOffs);
  int32_t Left = std::min(SelStartCol, SelStartCol + SelColOffs);
  int32_t Bottom = std::max(SelStartRow, SelStartRow + SelRowOffs);
  int32_t Right = std::max(SelStartCol, SelStartCol + SelColOffs);
  // Only the cells at these two corners widen the rectangle. A merged cell elsewhere on its edge
  // may stick out, and IsCellSelected takes it in by overlap.
  for (const auto& [Row, Col] : {std::pair{SelStartRow, SelStartCol},
                                 std::pair{SelStartRow + SelRowOffs, SelStartCol + SelColOffs}}) {
    int32_t MainRow = -1, MainCol = -1;
    if (const TMVTableCellData* Cell = TableRows->GetMainCell(Row, Col, MainRow, MainCol)) {
      Top = std::min(Top, MainRow);
      Left = std::min(Left, MainCol);
      Bottom = std::max(Bottom, MainRow + Cell->RowSpan - 1);
      Right = std::max(Right, MainCol + Cell->ColSpan - 1);
    }
  }
  TopRow = Top;
  LeftCol = Left;
  // Bottom and Right are the last selected row and column, hence the 1 added: rows 1 to 3 are 3
  // rows.
  RowCount = Bottom - Top + 1;
  ColCount = Right - Left + 1;
  return true;
}

// Only a selection of several cells shows: a click into one cell selects none. A merged cell is
// selected when any of its slots is.
bool TMVTableItemInfo::IsCellSelected(int32_t Row, int32_t Col) const {
  int32_t Top = 0;
  int32_t Left = 0;
  int32_t Cols = 0;
  int32_t Rows = 0;
  if (!HasMultiCellSelection() || !GetNormalizedSelectionBounds(false, Top, Left, Cols, Rows))
    return false;
  int32_t MainRow = Row, MainCol = Col;
  int32_t RowSpan = 1, ColSpan = 1;
  if (const TMVTableCellData* Cell = TableRows->GetMainCell(Row, Col, MainRow, MainCol)) {
    RowSpan = Cell->RowSpan;
    ColSpan = Cell->ColSpan;
  } else {
    // No cell covers this place, so it is tested as a single slot, whatever the failed lookup left
    // in its outputs.
    MainRow = Row;
    MainCol = Col;
  }
  // Two ranges overlap when each starts before the other ends. A cell in row 1 with a RowSpan of 2
  // against a selection of row 2 alone gives 1 < 3 and 3 > 2, so the rows meet; the columns must
  // meet as well.
  return MainRow < Top + Rows && MainRow + RowSpan > Top && MainCol < Left + Cols && MainCol + ColSpan > Left;
}

// Navigation ------------------------------------------------------------------------------------

bool TMVTableItemInfo::NextSlotWithCell(int32_t& Row, int32_t& Col) const {
  // Searches in reading order, starting one slot after the given one and at column 0 in the rows
  // that follow. Slots covered by a merged cell hold none and are passed over. Row and Col change
  // only when a cell is found.
  for (int32_t R = Row, C = Col + 1; R < GetRowCount(); ++R, C = 0)
    for (; C < TableRows->GetRow(R)->SlotCount(); ++C)
      if (TableRows->GetRow(R)->GetCell(C) != nullptr) {
        Row = R;
        Col = C;
        return true;
      }
  return false;
}

bool TMVTableItemInfo::PrevSlotWithCell(int32_t& Row, int32_t& Col) const {
  for (int32_t R = Row, C = Col - 1; R >= 0; --R) {
    // Rows above the first one searched begin at their own last slot, since the count is taken
    // from each row.
    if (R != Row)
      C = TableRows->GetRow(R)->SlotCount() - 1;
    for (; C >= 0; --C)
      if (TableRows->GetRow(R)->CellOrNull(C) != nullptr) {
        Row = R;
        Col = C;
        return true;
      }
  }
  return false;
}

bool TMVTableItemInfo::NextOrAppendRow(int32_t Row, int32_t Col, int32_t& NewRow, int32_t& NewCol,
                                       bool Silent, bool AllowAddRow) {
  NewRow = Row;
  NewCol = Col;
  if (NextSlotWithCell(NewRow, NewCol))
    return true;
  // The position is set back to the starting cell, so a caller that gets false still holds a valid
  // place.
  NewRow = Row;
  NewCol = Col;
  // A row is added only to a table that sits in an editor which permits changes, and only if there
  // is a last row to copy.
  if (AllowAddRow && IsInserted() && CanChange() && GetRowCount() > 0) {
    AppendRowCopyingLast();
    // The retry forbids another row, so one call adds one at most. From the last cell of a grid of
    // three rows, row 3 is appended and the second search goes on into it.
    return NextOrAppendRow(Row, Col, NewRow, NewCol, Silent, false);
  }
  if (!Silent && OwnerData() != nullptr)
    OwnerData()->Beep();
  return false;
}

// Needs at least one row, whose index GetRowCount() - 1 is the one copied, and a document, which
// is used here without a null test. NextOrAppendRow checks both before the call.
void TMVTableItemInfo::AppendRowCopyingLast() {
  BeginTableChange();
  TableRows->InsertRows(GetRowCount(), 1, GetRowCount() - 1, false);
  EndTableChange();
  MarkChanged();
  // The whole tree is laid out again: the tables around this one grow with it.
  if (auto* Root = dynamic_cast<TCustomMVFormattedData*>(OwnerData()->GetAbsoluteRootData()))
    Root->Format(false);
}

bool TMVTableItemInfo::CanChange() const {
  // The order matters: IsInEditor is false for a table without a document, so OwnerData() is
  // dereferenced only when there is one.
  return IsInEditor() && mvx::RootEditorAllowsChange(*OwnerData());
}

// Finds the cell reached from (Row, Col) in one direction. On success NewRow and NewCol name the
// top left slot of the target, even when the step lands inside a merged cell. Only mvcdNext can
// append a row, and only mvcdNext and mvcdPrev can beep.
bool TMVTableItemInfo::GetNextCell(int32_t Row, int32_t Col, int32_t Direction, int32_t& NewRow,
                                   int32_t& NewCol, bool Silent, bool AllowAddRow) {
  NewRow = Row;
  NewCol = Col;
  const TMVTableCellData* Cell = TableRows->CellOrNull(Row, Col);
  const auto Covering = [&](int32_t R, int32_t C) {
    return TableRows->GetMainCell(R, C, NewRow, NewCol) != nullptr;
  };
  switch (Direction) {
  case mvcdLeft:
    // From the first column the move wraps to the previous cell in reading order, normally the end
    // of the row above; in the first row there is nowhere to go.
    if (Col == 0)
      return Row > 0 && GetNextCell(Row, Col, mvcdPrev, NewRow, NewCol, true, false);
    return Covering(Row, Col - 1);
  case mvcdUp:
    return Row > 0 && Covering(Row - 1, Col);
  case mvcdRight: {
    const int32_t Span = Cell ? Cell->ColSpan : 1;
    // The span counts, not just the column: with three columns, a cell at column 1 with a ColSpan
    // of 2 reaches 3 and is last. The move then wraps to the next cell in reading order, unless
    // the cell also reaches the last row.
    const bool LastCol = Col + Span >= GetColCount();
    const bool LastRow = Row + (Cell ? Cell->RowSpan : 1) >= GetRowCount();
    if (LastCol && LastRow)
      return false;
    if (LastCol)
      return GetNextCell(Row, Col, mvcdNext, NewRow, NewCol, true, false);
    return Covering(Row, Col + Span);
  }
  case mvcdDown: {
    // Steps over all rows the cell covers: from row 1 with a RowSpan of 2 the target is row 3.
    const int32_t Below = Row + (Cell ? Cell->RowSpan : 1);
    return Below < GetRowCount() && Covering(Below, Col);
  }
  case mvcdNext:
    return NextOrAppendRow(Row, Col, NewRow, NewCol, Silent, AllowAddRow);
  case mvcdPrev:
    if (PrevSlotWithCell(NewRow, NewCol))
      return true;
    if (!Silent && OwnerData() != nullptr)
      OwnerData()->Beep();
    return false;
  default:
    return false;
  }
}

void TMVTableItemInfo::ChooseCell(int32_t Row, int32_t Col) {
  // Choosing the chosen cell again does nothing, so its selection and an open editor stay
  // untouched.
  if (Row == ChosenRow && Col == ChosenCol)
    return;
  TMVTableCellData* Cell = TableRows->CellOrNull(Row, Col);
  if (Cell == nullptr)
    return;
  // The cell keeps its selection across the owner's hand-over.
  int32_t StartNo = 0;
  int32_t EndNo = 0;
  int32_t StartOffs = 0;
  int32_t EndOffs = 0;
  // Read before the hand-over, which may clear the selection in the cell.
  Cell->GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
  if (TCustomMVFormattedData* Owner = FormattedOwner())
    Owner->AssignChosenMVData(Cell, this);
  // Set only after the hand-over: until then the fields still name the former cell, so an
  // UnchooseCell or ReleaseChosenCell called during it acts on that one and does not wipe out the
  // new choice.
  ChosenRow = Row;
  ChosenCol = Col;
  // In an editor document the cell is edited in place: its items (and so the selection kept
  // above) go to the editor.
  if (IsInEditor() && FOptions.Contains(mvtoEditing))
    StartCellEditing(-1, Row, Col, true, false, false, false, false);
  auto* Content = dynamic_cast<TCustomMVFormattedData*>(Cell->GetMVData());
  // If the cell editor has taken the items, the remembered numbers may no longer exist in the
  // cell; the count test then skips the restoring.
  if (Content != nullptr && StartNo < Content->GetItemCount() && EndNo < Content->GetItemCount())
    Content->SetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs);
}

// Clears the cell's selection and forgets the choice, without telling the owning document;
// ReleaseChosenCell is the way that makes the document let go of the cell.
void TMVTableItemInfo::UnchooseCell() {
  TMVTableCellData* Cell = TableRows->CellOrNull(ChosenRow, ChosenCol);
  if (Cell != nullptr)
    Cell->Deselect(nullptr, false);
  ChosenRow = -1;
  ChosenCol = -1;
}

// Leaves the cell's own selection alone. The cell must be looked up before the fields are reset,
// as they are the only way to it.
void TMVTableItemInfo::ReleaseChosenCell() {
  TMVTableCellData* Cell = TableRows->CellOrNull(ChosenRow, ChosenCol);
  if (TCustomMVFormattedData* Owner = FormattedOwner(); Owner != nullptr && Cell != nullptr)
    Owner->UnassignInplaceEditor(Cell);
  ChosenRow = -1;
  ChosenCol = -1;
}

// A chosen cell counts as edited only while its editor is open; otherwise the position is -1, -1.
// The pointer returned is the editor, not the cell.
void* TMVTableItemInfo::GetEditedCell(int32_t& Row, int32_t& Col) const {
  Row = InplaceEditor ? ChosenRow : -1;
  Col = InplaceEditor ? ChosenCol : -1;
  return InplaceEditor;
}

// Overrides of the item base --------------------------------------------------------------------

bool TMVTableItemInfo::GetBoolProperty(TMVItemQuery Query) const {
  switch (Query) {
  case mviqChangesFont:
  case mviqUnicodeText:
  case mviqAlwaysInText:
  case mviqHasSubDocuments:
  case mviqHTMLBlock:
    return true;
  default:
    return TMVFullLineItemInfo::GetBoolProperty(Query);
  }
}

bool TMVTableItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query,
                                                const IMVStyleSheet* Style) const {
  if (Query == mvsqPrintAsBitmap)
    return false;  // the table draws onto the printer itself
  return TMVFullLineItemInfo::GetBoolPropertyWithStyle(Query, Style);
}

void TMVTableItemInfo::AttachCells() {
  for (int32_t R = 0; R < TableRows->Count(); ++R) {
    TMVTableRow& Row = *TableRows->GetRow(R);
    Row.Rows = TableRows.get();
    for (int32_t C = 0; C < Row.SlotCount(); ++C) {
      TMVTableCellData* Cell = Row.GetCell(C);
      if (Cell == nullptr)
        continue;
      // A cell must hold at least one item, so an empty one gets an empty text in the first text
      // and paragraph style.
      if (Cell->GetItemCount() == 0)
        Cell->AddTextNoTag("", 0, 0);
      // The cell is linked to its row before its items are notified, because a nested table finds
      // its way to the outer document through that link.
      Cell->SetOwnerList(&Row);
      Cell->NotifyItemsInserting(Cell);  // nested tables learn their document
    }
  }
}

void TMVTableItemInfo::Inserting(TCustomMVData* Document, std::string& Text, bool Detached) {
  // The owner comes before AttachCells, since nested tables told from there look up their root
  // document by way of this table. Document may be null, which is why both flags below are cleared
  // as well as set.
  TableRows->OwnerMVData = Document;
  if (Document != nullptr)
    TableState |= mvtsInserted;
  else
    TableState &= uint16_t(~mvtsInserted);
  // This flag follows the outermost document, as IsInEditorRoot does, and not the directly holding
  // one.
  const bool EditorRoot = Document != nullptr && dynamic_cast<const TMVEditMVData*>(
                                                     Document->GetAbsoluteRootData()) != nullptr;
  if (EditorRoot)
    TableState |= mvtsInEditor;
  else
    TableState &= uint16_t(~mvtsInEditor);
  AttachCells();
  TMVFullLineItemInfo::Inserting(Document, Text, Detached);
}

void TMVTableItemInfo::Inserted(TCustomMVData* Document, int32_t ItemNo) {
  TMVFullLineItemInfo::Inserted(Document, ItemNo);
  CachedItemNo = ItemNo;
  // Items of a table that is no longer new are not told again, for instance when the table is put
  // in a second time.
  if ((TableState & mvtsNew) == 0)
    return;
  // The flag goes also when a notification fails: the items are told once at most.
  struct TClearNew {
    uint16_t& State;
    ~TClearNew() { State &= uint16_t(~mvtsNew); }
  } ClearNew{TableState};
  TableRows->ForEachCell([](int32_t, int32_t, TMVTableCellData& Cell) {
    for (int32_t I = 0; I < Cell.GetItemCount(); ++I)
      Cell.GetItem(I)->Inserted(&Cell, I);
  });
}

void TMVTableItemInfo::PlaceAt(int32_t X, int32_t Y, bool /*Update*/) {
  // The position is stored first, because the origins of the cells and the place of the cell
  // editor are worked out from it.
  DrawLeft = X;
  DrawTop = Y;
  TableRows->ForEachCell(
      [](int32_t, int32_t, TMVTableCellData& Cell) { Cell.RefreshOriginCoords(); });
  PlaceCellEditor();
}

bool TMVTableItemInfo::PrepareForLineWidth(int32_t LineWidth, TCanvas& Canvas,
                                           const TMVDeviceResolution* Resolution) {
  // The scope object must stay a named local: it covers the size calculation and ends when the
  // method returns.
  TTableResolutionScope Scope(*this, Resolution);
  CalcSizeForDocWidth(LineWidth, Canvas);
  return true;
}

bool TMVTableItemInfo::OwnsControl(const void* Control) const {
  bool Found = false;
  TableRows->ForEachCell([&](int32_t, int32_t, const TMVTableCellData& Cell) {
    Found = Cell.FindControlItemNo(Control) >= 0;
    return !Found;
  });
  return Found;
}

bool TMVTableItemInfo::OwnsInplaceEditor(const void* Editor) const {
  // Without the null test a null Editor would match a table that has no editor open.
  return Editor != nullptr && Editor == InplaceEditor;
}

void TMVTableItemInfo::MovingToUndoList(int32_t ItemNo, TCustomMVData* Document) {
  // The editor closes first, so that the edited cell has its items back before they are notified.
  DestroyInplaceEditor(false);
  TableRows->ForEachCell([](int32_t, int32_t, TMVTableCellData& Cell) {
    for (int32_t I = 0; I < Cell.GetItemCount(); ++I)
      Cell.GetItem(I)->MovingToUndoList(I, &Cell);
  });
  TMVFullLineItemInfo::MovingToUndoList(ItemNo, Document);
  // The owner is dropped last: the items and the base class are notified while the table can still
  // reach its document. Afterwards GetItemNo returns -1.
  TableRows->OwnerMVData = nullptr;
}

void TMVTableItemInfo::MovingFromUndoList(int32_t ItemNo, TCustomMVData* Document) {
  // The reverse of MovingToUndoList: the owner is back before the items are told, so they can
  // reach the document again.
  TableRows->OwnerMVData = Document;
  TableState |= mvtsInserted;
  TableRows->ForEachCell([](int32_t, int32_t, TMVTableCellData& Cell) {
    for (int32_t I = 0; I < Cell.GetItemCount(); ++I)
      Cell.GetItem(I)->MovingFromUndoList(I, &Cell);
  });
  TMVFullLineItemInfo::MovingFromUndoList(ItemNo, Document);
}

TCustomMVData* TMVTableItemInfo::GetSubDocumentAt(int32_t X, int32_t Y) {
  TCustomMVData* Found = nullptr;
  TableRows->ForEachCell([&](int32_t, int32_t, TMVTableCellData& Cell) {
    // Left and top edges belong to the cell, right and bottom edges do not: with Left 0 and Width
    // 10 the cell takes X from 0 to 9. A point in the spacing between cells finds none and gives
    // null.
    if (X >= Cell.Left && X < Cell.Left + Cell.Width && Y >= Cell.Top && Y < Cell.Top + Cell.Height)
      Found = Cell.GetMVData();
    return Found == nullptr;
  });
  return Found;
}

void TMVTableItemInfo::ChooseSubMVData(const TMVSubDataPosition& Position) {
  // A position of another kind is ignored, here and in ActivateSubDocument, and the current choice
  // stays.
  if (const auto* Place = dynamic_cast<const TMVTableStoreSubMVData*>(&Position))
    ChooseCell(Place->Row, Place->Col);
}

void TMVTableItemInfo::ActivateSubDocument(const TMVParentLocation& Location) {
  if (const auto* Place = dynamic_cast<const TMVTableStoreSubMVData*>(&Location))
    ChooseCell(Place->Row, Place->Col);
}

bool TMVTableItemInfo::SetExtraStrProperty(TMVExtraItemStrProperty Prop, const std::string& Value) {
  if (Prop != mvespImageFileName)
    return TMVFullLineItemInfo::SetExtraStrProperty(Prop, Value);
  // Only the name is kept; the background image itself is not touched.
  FBackgroundImageFileName = Value;
  return true;
}

bool TMVTableItemInfo::GetExtraStrProperty(TMVExtraItemStrProperty Prop, std::string& Value) const {
  if (Prop != mvespImageFileName)
    return TMVFullLineItemInfo::GetExtraStrProperty(Prop, Value);
  Value = FBackgroundImageFileName;
  return true;
}

void TMVTableItemInfo::ResetLoadedFlag(int32_t LoadKind) {
  // For these load kinds the table stops being new, so a later Inserted does not notify the items
  // of its cells.
  if (LoadKind == 2 || LoadKind == 3 || LoadKind == 5)
    TableState &= uint16_t(~mvtsNew);
}

void TMVTableItemInfo::RefreshCoords() {
  TCustomMVFormattedData* Owner = FormattedOwner();
  // Without a formatted document the cached coordinates keep their former values.
  if (Owner != nullptr)
    Owner->GetItemClientCoords(GetItemNo(), CachedClientX, CachedClientY);
}

// An index past the last row gives the bottom of the table, so the height of a part is the
// difference of two calls. With tops 0 and 20 and a height of 50, index 1 gives 20 and index 2
// gives 50. A negative index gives the height too.
int32_t TMVTableItemInfo::GetPartTop(int32_t Index) const {
  if (Index >= 0 && size_t(Index) < Layout->RowTopList.size())
    return Layout->RowTopList[size_t(Index)];
  return Layout->TableHeight;
}

void TMVTableItemInfo::ClearSoftPageBreaks() {
  TableRows->ForEachCell(
      [](int32_t, int32_t, TMVTableCellData& Cell) { Cell.ClearSoftPageBreaks(); });
}
