// TMVTableItemInfo: the document item that holds a table (item kind -60). It occupies a line of
// its own and owns a grid of rows whose cells are complete sub-documents (TableStorage.h,
// TableCell.h); it answers the container questions of the item base by walking its cells.
//
// Layout and drawing: the item's width measuring (GetMinWidth), formatting for a width
// (CalcSizeForDocWidth), its size (GetItemWidth, GetItemHeight), painting (PaintLineWide,
// DrawOnPrinter) and the layout record are declared in the section "Layout and drawing" below
// by the table layout and drawing code (TableLayout.h/.cpp, TableDrawing.h/.cpp); each cell
// keeps the rectangle layout gives it in Left, Top, Width and Height.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/model/Borders.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/NativeDocument.h"
#include "engine/model/TableServices.h"
#include "engine/tables/TableStorage.h"
#include "platform/Set.h"

class TCanvas;
class TCustomMVFormattedData;
class TGraphic;
class TMVEditMVData;
class TFiler;
class TStream;
class TMVMemoryStream;
struct TMVDeviceResolution;

enum TMVTableBorderStyle : uint8_t { mvtbRaised, mvtbLowered, mvtbColor, mvtbRaisedColor, mvtbLoweredColor };

enum TMVTableOption {
  mvtoEditing,
  mvtoRowSizing,
  mvtoColSizing,
  mvtoRowSelect,
  mvtoColSelect,
  mvtoNoCellSelect,
  mvtoRTFSaveCellPixelBestWidth,
  mvtoRTFAllowAutofit,
  mvtoHideGridLines,
  mvtoOverlappingCorners,
  mvtoCellBelowBorders,
  mvtoIgnoreContentWidth,
  mvtoIgnoreContentHeight
};
using TMVTableOptions = TSet<TMVTableOption>;

enum TMVTablePrintOption { mvtoHalftoneBorders, mvtoRowsSplit, mvtoWhiteBackground };
using TMVTablePrintOptions = TSet<TMVTablePrintOption>;

// Bits of TableState.
inline constexpr uint16_t mvtsInserted = 1;         // inserted in a document data
inline constexpr uint16_t mvtsInEditor = 2;         // that document is an editor's
inline constexpr uint16_t mvtsChanged = 4;          // the layout must be rebuilt
inline constexpr uint16_t mvtsPaddingChanged = 8;   // the cell editor re-formats at its next placement
inline constexpr uint16_t mvtsColResizing = 16;     // the dragged border is a column border
inline constexpr uint16_t mvtsShiftResizing = 32;   // Shift was held when the column drag began
inline constexpr uint16_t mvtsNew = 64;             // the cells' items await their Inserted notification
inline constexpr uint16_t mvtsResizingEditor = 128; // the editor's change handler stays quiet
inline constexpr uint16_t mvtsMultiCellSel = 256;   // the cell selection spans several cells

// The screen cursors of selecting a whole column or row with the mouse.
inline constexpr TCursor crSelectCol = 105;
inline constexpr TCursor crSelectRow = 104;

// Navigation directions of GetNextCell.
enum TMVCellDirection : int32_t {
  mvcdLeft = 0,
  mvcdUp = 1,
  mvcdRight = 2,
  mvcdDown = 3,
  mvcdNext = 6,
  mvcdPrev = 7
};

class TMVTableItemInfo;

// (Sender, Row, Col, Automatic, var AllowEdit), (Sender, Row, Col, Clearing), and the border
// drawing event: Row and Col are -1 for the outer border.
using TMVCellEditingEvent =
    std::function<void(TMVTableItemInfo& Sender, int32_t Row, int32_t Col, bool Automatic, bool& AllowEdit)>;
using TMVCellEndEditEvent = std::function<void(TMVTableItemInfo& Sender, int32_t Row, int32_t Col, bool Clearing)>;
using TMVTableDrawBorderEvent = std::function<void(
    TMVTableItemInfo& Sender, TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
    int32_t Width, TColor LightColor, TColor Color, TColor BackgroundColor, TMVTableBorderStyle Style,
    bool Printing, const TMVBooleanRect& VisibleBorders, int32_t Row, int32_t Col, bool& DoDefault)>;

// A position inside a table: a cell's row and column. Serves both as a sub-document's location
// in its parent (compared row first, then column) and as the cursor of the sub-document walk.
class TMVTableStoreSubMVData : public TMVParentLocation, public TMVSubDataPosition {
public:
  TMVTableStoreSubMVData(int32_t Row, int32_t Col) : Row(Row), Col(Col) {}
  // The row difference, or for the same row the column difference (this minus Other).
  int Compare(const TMVParentLocation& Other) const override;
  std::unique_ptr<TMVTableStoreSubMVData> Duplicate() const {
    return std::make_unique<TMVTableStoreSubMVData>(Row, Col);
  }

  int32_t Row;
  int32_t Col;
};

// A suspended cell editor (Part of cell editing): its selection, cell and chosen item.
struct TMVTableSavedEditing {
  bool Saved = false;
  int32_t StartItemNo = 0;
  int32_t StartItemOffs = 0;
  int32_t EndItemNo = 0;
  int32_t EndItemOffs = 0;
  int32_t Row = -1;
  int32_t Col = -1;
  TCustomMVItemInfo* ChosenItem = nullptr;
};

// Owns its rows (and through them its cells), its background and its visible-borders set.
// Borrows the document that holds it (through TableRows) and, once one exists, its cell editor
// (InplaceEditor, owned by the cell editing code).
class TMVTableItemInfo : public TMVFullLineItemInfo {
public:
  static const TMVItemClass ClassInfo;
  // A 1 x 1 table.
  explicit TMVTableItemInfo(TCustomMVData* Document);
  // A RowCount x ColCount table of empty cells.
  TMVTableItemInfo(int32_t RowCount, int32_t ColCount, TCustomMVData* Document);
  ~TMVTableItemInfo() override;
  const TMVItemClass& ItemClass() const override { return ClassInfo; }
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  // --- Published properties ---
  // The setters but those of the separators, Options and PrintOptions go through the undoable
  // property change while the table is in a document; each marks the layout as changed.
  TMVTableOptions Options() const { return FOptions; }
  void SetOptions(TMVTableOptions Value) { FOptions = Value; }
  TMVTablePrintOptions PrintOptions() const { return FPrintOptions; }
  void SetPrintOptions(TMVTablePrintOptions Value) { FPrintOptions = Value; }
  TMVHTMLLength BestWidth() const { return FBestWidth; }
  void SetBestWidth(TMVHTMLLength Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The background picture (borrowed; null without one); setting copies Graphic (null or an
  // empty graphic removes the picture).
  TGraphic* BackgroundImage() const;
  void SetBackgroundImage(const TGraphic* Graphic);
  // The same, taking Graphic over instead of copying it (never through undo).
  void AdoptBackgroundImage(std::unique_ptr<TGraphic> Graphic);
  TMVItemBackgroundStyle BackgroundStyle() const;
  void SetBackgroundStyle(TMVItemBackgroundStyle Value);
  TMVBackground* TableBackground() const { return FBackground.get(); }
  int32_t HeadingRowCount() const { return FHeadingRowCount; }
  void SetHeadingRowCount(int32_t Value);
  const std::string& TextRowSeparator() const { return FTextRowSeparator; }
  void SetTextRowSeparator(const std::string& Value) { FTextRowSeparator = Value; }
  const std::string& TextColSeparator() const { return FTextColSeparator; }
  void SetTextColSeparator(const std::string& Value) { FTextColSeparator = Value; }
  int32_t BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int32_t Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TColor BorderLightColor() const { return FBorderLightColor; }
  void SetBorderLightColor(TColor Value);
  TMVTableBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TMVTableBorderStyle Value);
  int32_t BorderVSpacing() const { return FBorderVSpacing; }
  void SetBorderVSpacing(int32_t Value);
  int32_t BorderHSpacing() const { return FBorderHSpacing; }
  void SetBorderHSpacing(int32_t Value);
  TMVBooleanRect& VisibleBorders() { return FVisibleBorders; }
  const TMVBooleanRect& VisibleBorders() const { return FVisibleBorders; }
  void SetVisibleBorders(const TMVBooleanRect& Value);
  int32_t CellBorderWidth() const { return FCellBorderWidth; }
  void SetCellBorderWidth(int32_t Value);
  TColor CellBorderColor() const { return FCellBorderColor; }
  void SetCellBorderColor(TColor Value);
  TColor CellBorderLightColor() const { return FCellBorderLightColor; }
  void SetCellBorderLightColor(TColor Value);
  int32_t CellHPadding() const { return FCellHPadding; }
  void SetCellHPadding(int32_t Value);
  int32_t CellVPadding() const { return FCellVPadding; }
  void SetCellVPadding(int32_t Value);
  // The mean of the two paddings, rounded with halves to even; setting sets both.
  int32_t CellPadding() const;
  void SetCellPadding(int32_t Value);
  TMVTableBorderStyle CellBorderStyle() const { return FCellBorderStyle; }
  void SetCellBorderStyle(TMVTableBorderStyle Value);
  int32_t VRuleWidth() const { return FVRuleWidth; }
  void SetVRuleWidth(int32_t Value);
  TColor VRuleColor() const { return FVRuleColor; }
  void SetVRuleColor(TColor Value);
  int32_t HRuleWidth() const { return FHRuleWidth; }
  void SetHRuleWidth(int32_t Value);
  TColor HRuleColor() const { return FHRuleColor; }
  void SetHRuleColor(TColor Value);
  int32_t CellVSpacing() const { return FCellVSpacing; }
  void SetCellVSpacing(int32_t Value);
  int32_t CellHSpacing() const { return FCellHSpacing; }
  void SetCellHSpacing(int32_t Value);
  bool VOutermostRule() const { return FVOutermostRule; }
  void SetVOutermostRule(bool Value);
  bool HOutermostRule() const { return FHOutermostRule; }
  void SetHOutermostRule(bool Value);
  const std::string& BackgroundImageFileName() const { return FBackgroundImageFileName; }
  void SetBackgroundImageFileName(const std::string& Value) { FBackgroundImageFileName = Value; }
  TMVCellEditingEvent OnCellEditing;
  TMVCellEndEditEvent OnCellEndEdit;
  TMVTableDrawBorderEvent OnDrawBorder;

  // --- The grid ---
  int32_t GetRowCount() const { return TableRows->Count(); }
  int32_t GetColCount() const { return TableRows->GetColCount(); }
  // The cell, or null for a slot covered by a merged cell; EListError outside the grid.
  TMVTableCellData* GetCell(int32_t Row, int32_t Col) const { return TableRows->GetRow(Row)->GetCell(Col); }
  // Where Cell sits; -1, -1 when it is not in this table.
  void GetCellPosition(const TMVTableCellData* Cell, int32_t& Row, int32_t& Col) const;

  // --- Place in the document ---
  // The document holding the table (null before it is inserted); borrowed.
  TCustomMVData* OwnerData() const { return TableRows->OwnerMVData; }
  TCustomMVFormattedData* FormattedOwner() const;
  // The index in the owner, searched again when the cached one is stale; -1 when absent.
  int32_t GetItemNo() const;
  // The index in the root document of the top-level item that contains the table.
  int32_t GetTopLevelItemNo() const;
  bool IsInserted() const { return (TableState & mvtsInserted) != 0; }
  // The owner is an editor's document; the absolute root is one.
  bool IsInEditor() const;
  bool IsEditable() const { return IsInEditor(); }
  bool IsInEditorRoot() const;
  // Whether the table may be changed now (in an editor document).
  bool CanChange() const;
  void MarkChanged() { TableState |= mvtsChanged; }
  void BeginBusy() { ++BusyCount; }
  void EndBusy() { --BusyCount; }
  // Lengths on the device the table is measured or painted for (unchanged without one).
  int32_t ScaleX(int32_t Value) const;
  int32_t ScaleY(int32_t Value) const;

  // --- Colours ---
  // The cell's colour, else the table's, else the table paragraph's background, else the
  // owner document's colour.
  TColor GetCellColor(const TMVTableCellData& Cell) const;
  // Cell, table and (with a formatted owner) paragraph background are all no colour.
  bool IsCellTransparent(const TMVTableCellData& Cell) const;
  // The table's colour, else the paragraph background, else (UseDocumentColor) the document's.
  TColor GetEffectiveColor(bool UseDocumentColor) const;
  TColor GetCellOrTableColor(const TMVTableCellData& Cell) const;
  // The table paragraph's background colour (no colour without a formatted owner).
  TColor GetParaBackgroundColor() const;

  // --- Rows for printing ---
  // Whether the heading rows end with the last heading row (no cell reaches below it).
  bool HeadingRowsAreWhole() const;
  // Whether a row of FromRow..ToRow has a page break before it (FromRow < 0: after the heading
  // rows; ToRow < 0: the last row).
  bool HasPageBreakInRows(int32_t FromRow, int32_t ToRow) const;

  // --- Cell selection (anchor and offsets) ---
  // The selected rectangle normalised; false without a selection. IncludeEditedCell: the edited
  // cell counts as a selection of one.
  bool GetNormalizedSelectionBounds(bool IncludeEditedCell, int32_t& TopRow, int32_t& LeftCol, int32_t& ColCount,
                                    int32_t& RowCount) const;
  bool IsCellSelected(int32_t Row, int32_t Col) const;

  // --- Navigation ---
  // The main cell reached from (Row, Col) in Direction; false at the table's ends (a beep unless
  // Silent). Direction mvcdNext at the end appends a row copying the last one when AllowAddRow
  // and the table may change in an editor.
  bool GetNextCell(int32_t Row, int32_t Col, int32_t Direction, int32_t& NewRow, int32_t& NewCol, bool Silent,
                   bool AllowAddRow);
  // Makes cell (Row, Col) the chosen sub-document.
  void ChooseCell(int32_t Row, int32_t Col);
  // The chosen cell's document is deselected and forgotten.
  void UnchooseCell();
  // The owner releases the chosen cell; it is forgotten.
  void ReleaseChosenCell();
  // The cell editor (none yet) and the cell it edits (-1, -1).
  void* GetEditedCell(int32_t& Row, int32_t& Col) const;

  // --- Overrides of the item base ---
  bool GetBoolProperty(TMVItemQuery Query) const override;
  bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const override;
  void Inserting(TCustomMVData* Document, std::string& Text, bool Detached) override;
  void Inserted(TCustomMVData* Document, int32_t ItemNo) override;
  void PlaceAt(int32_t X, int32_t Y, bool Update) override;
  // Lays the table out for the line it gets (CalcSizeForDocWidth), in the device's pixels.
  bool PrepareForLineWidth(int32_t LineWidth, TCanvas& Canvas, const TMVDeviceResolution* Resolution) override;
  bool OwnsControl(const void* Control) const override;
  bool OwnsInplaceEditor(const void* Editor) const override;
  void MovingToUndoList(int32_t ItemNo, TCustomMVData* Document) override;
  void MovingFromUndoList(int32_t ItemNo, TCustomMVData* Document) override;
  TCustomMVData* GetSubDocumentAt(int32_t X, int32_t Y) override;
  TCustomMVData* GetSubMVData(std::unique_ptr<TMVSubDataPosition>& Position, TMVSubDataKind Kind) override;
  void ChooseSubMVData(const TMVSubDataPosition& Position) override;
  void SubDocumentChanged() override { MarkChanged(); }
  void ActivateSubDocument(const TMVParentLocation& Location) override;
  // A cell selection, or a selection in the chosen cell.
  bool HasOwnSelection() const override;
  // Both go: the cell selection and the chosen cell (its document deselected).
  void DropOwnSelection() override;
  // Unused-style clean-up needs no override: the document's own walk reaches every cell
  // through GetSubMVData, so the base's mark of the table's paragraph style is all it adds.
  // Rows joined by TextRowSeparator, cells by TextColSeparator (also after empty slots).
  std::string AsText(int32_t LineWidth, const std::string& Path, bool TextOnly, bool Unicode,
                     const TMVStyle* Style) const override;
  bool SetExtraStrProperty(TMVExtraItemStrProperty Prop, const std::string& Value) override;
  bool GetExtraStrProperty(TMVExtraItemStrProperty Prop, std::string& Value) const override;
  // Every item of every cell gets the notification code.
  void NotifyCellItems(int32_t Code);
  // Clears the loaded flag for load kinds 2, 3 and 5.
  void ResetLoadedFlag(int32_t LoadKind);
  // The table's client position in its formatted owner is cached for the cells.
  void RefreshCoords();
  // A row's top (the table height past the last row).
  int32_t GetPartTop(int32_t Index) const;
  void ClearSoftPageBreaks();

  // --- Fields ---
  TMVTableCellData* PrintingCell = nullptr;  // borrowed; set only while one cell prints
  TRect PrintingCellRect{};
  uint16_t TableState = 0;
  mutable int32_t CachedItemNo = -1;
  int32_t CaptureTop = 0;
  int32_t CaptureLeft = 0;
  int32_t DrawTop = 0;
  int32_t DrawLeft = 0;
  int32_t HitRow = -1;
  int32_t HitCol = -1;
  int32_t ResizeCellStart = 0;
  int32_t ResizeMark = 0;
  int32_t ResizeIndex = 0;
  int32_t ResizeMouseStart = 0;
  int32_t ResizeOffset = 0;
  std::unique_ptr<TMVTableRows> TableRows;
  int32_t SelStartCol = -1;
  int32_t SelStartRow = -1;
  int32_t SelColOffs = 0;
  int32_t SelRowOffs = 0;
  int32_t BusyCount = 0;
  TMVTableSavedEditing SavedEditing;
  int32_t EditedMinParaWidth = 0;
  int32_t EditedMinDocWidth = 0;
  int32_t FocusedRow = -1;
  int32_t FocusedCol = -1;
  int32_t ChosenRow = -1;
  int32_t ChosenCol = -1;
  // The table's client coordinates in its owner, cached for painting cells.
  int32_t CachedClientX = 0;
  int32_t CachedClientY = 0;
  const TMVDeviceResolution* DeviceResolution = nullptr;  // borrowed; set while measuring for a device
  bool MouseSelecting = false;
  void* InplaceEditor = nullptr;  // the cell editor (owned by the cell editing code)

  // Grid editing: merging, splitting, rows and columns, undo
  // (TableMerge.cpp). Each closes the cell editor, runs inside BeginTableChange and
  // EndTableChange and marks the table changed; reformatting is left to the caller.
  // The table's item index when its changes are recorded (inserted in an editor document whose
  // undo limit is not 0); -1 otherwise, and what grid operations remove is freed.
  int32_t GetUndoItemNo() const;
  // One undo group of type 13 in group mode around a change of several steps (an editor
  // document only).
  void BeginTableChange();
  void EndTableChange();
  void MergeCells(int32_t TopRow, int32_t LeftCol, int32_t ColSpan, int32_t RowSpan, bool AllowEmptyRowsCols);
  bool CanMergeSelectedCells(bool AllowEmptyRowsCols) const;
  void MergeSelectedCells(bool AllowEmptyRowsCols);
  void UnmergeCells(int32_t TopRow, int32_t LeftCol, int32_t ColCount, int32_t RowCount, bool UnmergeRows,
                    bool UnmergeCols);
  void UnmergeSelectedCells(bool UnmergeRows, bool UnmergeCols);
  // Every selected cell split; the selection then covers the resulting cells.
  void SplitSelectedCellsVert(int32_t Count);
  void SplitSelectedCellsHorz(int32_t Count);
  // The cell selection becomes the rectangle of Cols x Rows slots at (Top, Left).
  void SelectSplitResult(int32_t Top, int32_t Left, int32_t Cols, int32_t Rows);
  // Deleting a cell selection (TableRowsCols.cpp). Whether it may go: cells may be edited,
  // and in an editor document no selected cell holds an item protected against deletion.
  bool CanDeleteSelection();
  // Every selected cell that OnCellEditing lets change is cleared, as one undo step, and the
  // editor hears of the change. Nothing without a cell selection or outside an editor.
  void DeleteSelection();
  // The slots of the cell selection that hold a cell (OnlyEditable: that OnCellEditing lets
  // change), row by row.
  void GetSelectedCells(TMVIntegerList& RowList, TMVIntegerList& ColList, bool OnlyEditable);

  // Property changes with undo
  // (TableItemProperties.cpp). Inside an editor document a change is made by the published
  // name through the editable data, which records the old value; otherwise it is stored.

  // While it lives the table counts as not inserted, so that its setters, called back by
  // name, store plainly; afterwards the bit comes back and the table is marked changed.
  class TPropertyChange {
  public:
    explicit TPropertyChange(TMVTableItemInfo& Table);
    ~TPropertyChange();
    TPropertyChange(const TPropertyChange&) = delete;
    TPropertyChange& operator=(const TPropertyChange&) = delete;

  private:
    TMVTableItemInfo& FTable;
    bool FWasInserted;
  };
  // The first line of every undoable table setter: false while the table is not inserted (the
  // setter then stores); else the change is made by name (recorded in an editor document).
  bool ChangeThroughUndo(const std::string& PropName, int32_t Value);
  // The same for the background picture (nothing when Graphic is the current picture).
  bool ChangeImageThroughUndo(const TGraphic* Graphic);
  // The table's (the cell's) published property PropName set to Value; in an editor document in
  // an undo group of type 13, recorded with the layout flags. EPropertyError for a name the
  // table (cell) does not publish. ItemNo -1: the table's own index.
  void SetTableIntProperty(const std::string& PropName, int32_t Value, bool AffectWidth, bool AffectSize);
  void SetCellIntProperty(int32_t ItemNo, const std::string& PropName, int32_t Value, int32_t Row, int32_t Col,
                          bool AffectWidth, bool AffectSize);
  void SetCellStrProperty(int32_t ItemNo, const std::string& PropName, const std::string& Value, int32_t Row,
                          int32_t Col);
  // One cell property of (Row, Col), undoable.
  void SetCellBestWidthWithUndo(int32_t ItemNo, int32_t Value, int32_t Row, int32_t Col);
  void SetCellBestHeightWithUndo(int32_t ItemNo, int32_t Value, int32_t Row, int32_t Col);
  void SetCellVAlignWithUndo(int32_t ItemNo, TMVCellVAlign Value, int32_t Row, int32_t Col);
  void SetCellColorWithUndo(int32_t ItemNo, TColor Value, int32_t Row, int32_t Col);
  void SetCellBackgroundStyleWithUndo(int32_t ItemNo, TMVItemBackgroundStyle Value, int32_t Row, int32_t Col);
  void SetCellBorderColorWithUndo(int32_t ItemNo, TColor Value, int32_t Row, int32_t Col);
  void SetCellBorderLightColorWithUndo(int32_t ItemNo, TColor Value, int32_t Row, int32_t Col);
  void SetCellBackgroundFileNameWithUndo(int32_t ItemNo, const std::string& Value, int32_t Row, int32_t Col);
  void SetCellHintWithUndo(int32_t ItemNo, const std::string& Value, int32_t Row, int32_t Col);
  // The same for the table's own index.
  void SetCellBestWidth(int32_t Value, int32_t Row, int32_t Col);
  void SetCellBestHeight(int32_t Value, int32_t Row, int32_t Col);
  void SetCellVAlign(TMVCellVAlign Value, int32_t Row, int32_t Col);
  void SetCellColor(TColor Value, int32_t Row, int32_t Col);
  void SetCellBackgroundStyle(TMVItemBackgroundStyle Value, int32_t Row, int32_t Col);
  void SetCellBorderColorAt(TColor Value, int32_t Row, int32_t Col);
  void SetCellBorderLightColorAt(TColor Value, int32_t Row, int32_t Col);
  void SetCellVisibleBorders(bool Left, bool Top, bool Right, bool Bottom, int32_t Row, int32_t Col);
  // The four sides of the cell's visible borders; nothing when they are equal already.
  void SetVisibleBordersWithUndo(int32_t ItemNo, bool Left, bool Top, bool Right, bool Bottom, int32_t Row,
                                 int32_t Col);
  // A copy of Graphic becomes the cell's background picture; the old picture object goes into
  // the undo record. Nothing when Graphic is the current one.
  void SetCellBackgroundImage(const TGraphic* Graphic, int32_t Row, int32_t Col);
  // The picture object leaves the table's (the cell's) background without being freed.
  std::unique_ptr<TGraphic> TakeBackgroundImage();
  // Image (null: none) becomes the table's background picture as it is, not copied.
  void RestoreBackgroundImage(std::unique_ptr<TGraphic> Image);
  static std::unique_ptr<TGraphic> TakeCellBackgroundImage(TMVTableCellData& Cell);
  // Every published property of a table Source through its setter (so undoable in an editor
  // document), except VisibleBorders, the events and the cells.
  void AssignProperties(const TCustomMVItemInfo& Source) override;
  // The binary property "BackgroundImg", written only while the table's background holds a
  // non-empty picture: its class name and its own saved data, each after a 32-bit length.
  void DefineProperties(TFiler& Filer) override;
  // That layout for any picture. Reading answers null at the end of the stream; the lengths
  // are checked against the stream (EReadError), and an unregistered class name raises
  // EClassNotFound.
  static void WriteClassedGraphic(TStream& Stream, TGraphic& Graphic);
  static std::unique_ptr<TGraphic> ReadClassedGraphic(TStream& Stream);
  // A block of bytes after its 32-bit length, checked against what the stream holds.
  static void ReadLengthBlock(TStream& Stream, TMVMemoryStream& Block);
  // Source's cell properties into the cell at (Row, Col); DivideBestSize: its best width
  // divided by ColCount and height by RowCount. Undoable in an editor document.
  void AssignCellPropertiesWithUndo(int32_t ItemNo, int32_t Row, int32_t Col, const TMVTableCellData& Source,
                                    bool DivideBestSize, int32_t RowCount, int32_t ColCount);

private:
  // The editor document that records the table's changes (null when not inserted in one).
  TMVEditMVData* UndoableOwner() const;
  void BeginPropertyUndoGroup(TMVEditMVData& Data, int32_t& ItemNo);
  void AssignBorderProperties(const TMVTableItemInfo& Table);

public:

  // Layout and drawing (TableLayout.cpp, TableDrawing.cpp)
  // Frees the layout record where its class is complete.
  struct TLayoutDeleter {
    void operator()(class TMVTableItemFormattingInfo* Info) const;
  };
  // The least width for line breaking, measured on the format canvas of the table's document
  // (the base's answer while it has none).
  int32_t GetMinWidth(const TMVDeviceResolution* Resolution) const override;
  // The size of the last screen layout.
  int32_t GetItemWidth(const IMVStyleSheet* Style) const override;
  int32_t GetItemHeight(const IMVStyleSheet* Style) const override;
  // Lays the table out into Layout for a document width on Canvas; Force lays it out again at
  // the same width. Line breaking asks it before the size.
  void CalcSizeForDocWidth(int32_t DocWidth, TCanvas& Canvas, bool Force = false);
  // Paints the table with its top-left corner at (Left, Top), inside the canvas's clip.
  void PaintLineWide(TCanvas& Canvas, int32_t Left, int32_t Right, int32_t Top, const TMVStyle* Style,
                     uint32_t DrawState) override;
  // The screen layout: column widths, row heights, cell rectangles, the table's size. Owned.
  std::unique_ptr<TMVTableItemFormattingInfo, TLayoutDeleter> Layout{NewLayout()};

private:
  static TMVTableItemFormattingInfo* NewLayout();

public:
  // --- Cell editing (TableCellEditing.cpp) ---
  // OnCellEditing's answer for (Row, Col) (true without a handler).
  bool QueryCellEditing(int32_t Row, int32_t Col, bool Automatic);
  // Opens the cell editor on (Row, Col) of the table at ItemNo (-1: its own index) when the
  // table is in an editor's document and (unless NoQuery) OnCellEditing allows it; the caret
  // goes after the last item (CaretToEnd) or before the first (CaretToStart).
  void StartCellEditing(int32_t ItemNo, int32_t Row, int32_t Col, bool NoQuery, bool RecordTime, bool CaretToEnd,
                        bool CaretToStart, bool ActivateJumps);
  // Frees the cell editor (its items go back to the cell); Notify: the view releases the cell.
  void DestroyInplaceEditor(bool Notify);
  // The cell editor, or none.
  class TMVTableInplaceEdit* CellEditor() const;
  // The editor's content changed (its Modified mark is read and cleared): the table is laid
  // out again for the editor's content, the table's paragraph reformatted (the whole document
  // when the table's least width crosses the document width), and the change reported.
  void CellEditorChanged(bool ClearRedo);
  // The editor placed at Left, Top (client coordinates of the document's control), Width x
  // Height, the height capped at MaxCellEditorHeight; re-laid out when the paddings changed.
  void SetInplaceEditorBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height);
  static constexpr int32_t MaxCellEditorHeight = 10000;
  // The editor's document is taller than the editor (painting hatches the cell).
  bool CellEditorOverflows() const;
  // The document holding the table reports a change (nothing outside an editor document).
  void NotifyChange(bool ClearRedo);
  // Called while the editor is freed: its history goes into the document, its items back into
  // the cell; OnCellEndEdit fires. Clearing: the document goes away (nothing is laid out).
  void CellEditorClosing(bool Clearing);
  // Closes the editor remembering its cell and selection (EMVTableInplaceError while the mouse
  // is down in it); ResumeCellEditing opens it there again.
  void SuspendCellEditing();
  void ResumeCellEditing();
  // The editor's undo and redo groups become one record each in the document's lists; the
  // editor keeps empty lists.
  void FlushEditorUndo(bool KeepNothing);
  void FlushCellUndo() { FlushEditorUndo(false); }
  // The cell editor of (Row, Col) leaves the cell in Direction (WM_MVCELLNAVIGATE).
  void NavigateFromCell(int32_t Row, int32_t Col, int32_t Direction);

  // Editor commands on cells that are not edited (TableTemporalEditor.cpp).
  // A hidden editor with the root editor's options, editor options and style sheet, and
  // UndoLimit -1 (0 when the root editor's is 0); null outside an editor document.
  std::unique_ptr<class TMVTableTemporalEditor> CreateTemporalEditor();
  // Operation on every cell (SelectedOnly: every selected cell) that OnCellEditing lets change,
  // with Value: 0 paragraph style, 1 text style, 2 paragraph style conversion, 3 text style
  // conversion, 4 paragraph style template, 5 text style template. What the cells recorded
  // becomes one undo record of the table. SelectedOnly also opens and closes the undo group,
  // reformats and reports the change; nothing then without a cell selection or permission.
  void ApplyToCells(int32_t Operation, int32_t Value, bool SelectedOnly);
  // Live spelling checks again from the table on (nothing outside an editor document).
  void LiveSpellingRestart();

private:
  // The cell editor over its cell again after the table moved (nothing without one).
  void PlaceCellEditor();
  // The layout is to be made again; an open cell editor takes the paddings as its margins and
  // lays its document out again at its next placement.
  void CellPaddingsChanged();
  void SetCellEditorBounds(const TMVTableCellData& Cell, TCustomMVFormattedData& Document, int32_t VOffset);
  // The least width of the table's paragraph in Document (0 for ItemNo -1), and of the
  // content of Cell (the editor's while it is open).
  int32_t MeasureTableParaWidth(TMVEditMVData& Document, int32_t ItemNo) const;
  int32_t MeasureCellEditorWidth(TCustomMVFormattedData& Document, const TMVTableCellData& Cell) const;
  // Whether the content's new least width makes the table's paragraph cross the document
  // width; EditedMinDocWidth and EditedMinParaWidth take the new widths.
  bool CellEditorNeedsFullReformat(class TMVEditorMVData& Document, const TMVTableCellData& Cell, int32_t ItemNo);
  // The cells Operation reaches, and running it on them; true when any cell lent its items
  // (the table is then laid out again).
  void CellsToApply(bool SelectedOnly, TMVIntegerList& Rows, TMVIntegerList& Cols);
  bool RunOnCells(class TCustomMarrowViewEdit& Root, int32_t Operation, int32_t Value, const TMVIntegerList& Rows,
                  const TMVIntegerList& Cols);
  bool FClosingEditor = false;

public:
  // --- End of cell editing ---

  // --- Cell editing leftovers (TableCellEditing.cpp) ---
  using TCustomMVItemInfo::ApplyStyleConversion;
  // The editor's style command Code with UserData on the cells (SelectedOnly: the selected
  // ones), through ApplyToCells (TableTemporalEditor.cpp). False outside an editor's document,
  // where the caller converts the cells' items itself.
  bool ApplyStyleConversion(int32_t UserData, bool SelectedOnly, uint8_t Code) override;
  // --- End of cell editing leftovers ---

  // --- Editing a cell on request (TableCellEditing.cpp) ---
  // Opens the cell editor on the cell covering (Row, Col) with the caret at its start, when
  // OnCellEditing allows it; hyperlinks are active in it when the root editor is read-only.
  // EMarrowViewError "Invalid row or column index" outside the grid.
  void EditCell(int32_t Row, int32_t Col);
  // --- End of editing a cell on request ---

public:
  // --- Native format (TableNativeFormat.cpp) ---
  // The rows and columns of the stream operation under way (borrowed); null when none runs.
  struct TMVTableStreamSaveInfo* SaveInfo = nullptr;
  // --- End of native format ---

  // --- Printing (TablePrinting.cpp) ---
  // The whole table laid out for the printer on Canvas across X..Right and drawn at (X, Y).
  void DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Right, TMVColorMode ColorMode,
                     const TMVDeviceResolution& Resolution, const TMVStyle* Style) override;
  // What lies under something printed in the table, into Rect of Canvas, the table standing at
  // TableRect: Mode 1 the table's colour and background picture; any other mode but 0 also the
  // colour or picture of the cell being printed (PrintingCell, at PrintingCellRect relative
  // to the table). Mode 0 paints nothing.
  void DrawPrintBackground(TCanvas& Canvas, const TRect& Rect, int32_t Mode, TMVColorMode ColorMode,
                           const TRect& TableRect) override;
  // The page part the native format writes while one printed page is saved (borrowed from the
  // print draw item, set only meanwhile); null otherwise.
  const class TMVTablePrintPart* SavingPagePart = nullptr;
  // --- End of printing ---

  // --- Mouse and rows/columns (TableMouse.cpp, TableRowsColsOps.cpp) ---
  // Mouse events from the owner document, X and Y relative to the table's top-left corner.
  bool MouseMove(uint16_t Shift, int32_t X, int32_t Y, int32_t ItemNo, TCustomMVData* Document) override;
  bool MouseDown(int32_t Button, uint16_t Shift, int32_t X, int32_t Y, TCustomMVData* Document,
                 int32_t ItemNo) override;
  bool MouseUp(int32_t Button, uint16_t Shift, int32_t X, int32_t Y, TCustomMVData* Document,
               int32_t ItemNo) override;
  // The cell under (X, Y) of the screen layout: false outside the table's inner area or on the
  // one-pixel rim of the covering cell. CellAt tries the last hit first.
  bool GetCellAt(int32_t X, int32_t Y, int32_t& Row, int32_t& Col) const;
  bool CellAt(int32_t X, int32_t Y, int32_t& Row, int32_t& Col);
  // The border near X (Y): 0 the left (top) edge, the count the right (bottom) edge, i + 1 the
  // border after column (row) i, -1 none; CellStart is the start of the column (row) before it.
  int32_t GetColBorderAt(int32_t X, int32_t& CellStart, int32_t& BorderPos) const;
  int32_t GetRowBorderAt(int32_t Y, int32_t& CellStart, int32_t& BorderPos) const;
  // The anchor cell and the offsets to the opposite corner.
  void Select(int32_t StartRow, int32_t StartCol, int32_t ColOffs, int32_t RowOffs);
  void SelectRows(int32_t StartRow, int32_t Count);
  void SelectCols(int32_t StartCol, int32_t Count);
  void ClearCellSelection();
  bool BeginMouseSelection(int32_t Row, int32_t Col);
  bool HasMultiCellSelection() const { return (TableState & mvtsMultiCellSel) != 0; }
  // The rectangle grown until every cell along its edges lies inside it.
  bool GetExpandedSelectionBounds(bool IncludeEditedCell, int32_t& TopRow, int32_t& LeftCol, int32_t& ColCount,
                                  int32_t& RowCount) const;
  // Cells outside the selection (and all but the anchor) drop their own text selection.
  void UpdateCellSelectionMarks();
  // Column Col gets Width pixels from its left (the next column keeps its right edge unless
  // ThisColumnOnly); row Row gets Height from its top. One undo step each; nothing for a table
  // whose width is 0.
  void ResizeCol(int32_t Col, int32_t Width, bool ThisColumnOnly);
  void ResizeRow(int32_t Row, int32_t Height);
  // The dotted XOR line of a border drag (drawn twice it is gone).
  static void DrawResizeLine(TCustomMVItemInfo& Owner, TCustomMVFormattedData& Data, uint8_t Flags, int32_t X,
                             int32_t Y);

  // Rows and columns by index: EMarrowViewError "Invalid row or column index" for bad
  // arguments; one undo step; Select selects what was inserted.
  void InsertCols(int32_t Index, int32_t Count, int32_t CopyIndex, bool Select);
  void InsertRows(int32_t Index, int32_t Count, int32_t CopyIndex, bool Select);
  // Around the selection (or the edited cell); without one only a beep.
  void InsertColsLeft(int32_t Count);
  void InsertColsRight(int32_t Count);
  void InsertRowsAbove(int32_t Count);
  void InsertRowsBelow(int32_t Count);
  void DeleteRows(int32_t Index, int32_t Count, bool DecreaseHeight);
  void DeleteCols(int32_t Index, int32_t Count, bool DecreaseWidth);
  void DeleteSelectedRows();
  void DeleteSelectedCols();
  // Rows (columns) in which no cell starts.
  void DeleteEmptyRows();
  void DeleteEmptyCols();

private:
  bool MouseOnCell(int32_t Row, int32_t Col, uint16_t Shift, int32_t X, int32_t Y);
  bool InCellContent(const TMVTableCellData& Cell, int32_t X, int32_t Y) const;
  void SetBorderCursor(int32_t X, int32_t Y);
  bool StartBorderDrag(uint16_t Shift, int32_t X, int32_t Y);
  void StartDragAt(bool Column, uint16_t Shift);
  void FinishBorderDrag(int32_t X, int32_t Y);
  bool PressOnCell(int32_t Button, uint16_t Shift, int32_t X, int32_t Y, int32_t Row, int32_t Col);
  void ReleaseOnCell(int32_t Button, uint16_t Shift, int32_t X, int32_t Y);
  // The press that opened the cell editor goes on to it, at the point in the cell's content.
  void PressInCellEditor(int32_t Button, uint16_t Shift, int32_t X, int32_t Y, const TMVTableCellData& Cell);
  // With mvoRClickDeselects a right click on an unselected cell selects the table item whole.
  void RightClickSelectsTable(int32_t X, int32_t Y);
  void SelectionChangedInOwner();
  void RepairSelectionState() const;
  void ResizeNextCol(int32_t Col, int32_t NewWidth, int32_t TableContentWidth);
  void SetColCellWidths(int32_t Col, int32_t NewWidth, int32_t TableContentWidth);
  // Kind 1: a column was resized, 0: a row.
  void AfterResize(int32_t Kind, int32_t Index);
  // Change runs inside BeginTableChange and EndTableChange (one undo group), closed also when
  // it throws.
  void RunTableChange(const std::function<void()>& Change);
  bool SelectionForOperation(int32_t& Top, int32_t& Left, int32_t& Cols, int32_t& Rows);
  void RestartEditingAfterDelete(int32_t Row, int32_t Col);
  void AfterGridOperation();
  // The cell editor closed (the view told), suspended, resumed, and opened on a cell with the
  // caret at its start.
  void CellEditorCloseCallPoint();
  void CellEditorSuspendCallPoint();
  void CellEditorResumeCallPoint();
  void CellEditorOpenCallPoint(int32_t Row, int32_t Col);

public:
  // --- End of mouse and rows/columns ---

  // --- In-place mouse (TableMouse.cpp / TableInplaceEdit.cpp) ---
private:
  // The press goes on to the cell editor; an editor NewlyOpened by it then tells its current
  // text and paragraph styles unless the press has changed them (and told) already.
  void PressInNewCellEditor(int32_t Button, uint16_t Shift, int32_t X, int32_t Y, const TMVTableCellData& Cell,
                            bool NewlyOpened);

public:
  // --- End of in-place mouse ---

private:
  void InitCommon(int32_t RowCount, int32_t ColCount, TCustomMVData* Document);
  void MarkLayoutChanged() { MarkChanged(); }
  bool NextSlotWithCell(int32_t& Row, int32_t& Col) const;
  bool PrevSlotWithCell(int32_t& Row, int32_t& Col) const;
  bool NextOrAppendRow(int32_t Row, int32_t Col, int32_t& NewRow, int32_t& NewCol, bool Silent, bool AllowAddRow);
  // One row copying the last row's cells, as one undoable table change; the document is laid
  // out again.
  void AppendRowCopyingLast();
  // The document of the main cell covering (Row, Col), with a new position at that cell.
  TCustomMVData* CellDocumentAt(std::unique_ptr<TMVSubDataPosition>& Position, int32_t Row, int32_t Col);
  // The bottom-right (End) or top-left cell of the selection, else the chosen cell.
  TCustomMVData* SelectionCellDocument(std::unique_ptr<TMVSubDataPosition>& Position, bool End);
  void AttachCells();

  TMVTableOptions FOptions;
  TMVTablePrintOptions FPrintOptions;
  TMVHTMLLength FBestWidth = 0;
  TColor FColor = clWindow;
  int32_t FHeadingRowCount = 0;
  std::string FTextRowSeparator = "\r\n";
  std::string FTextColSeparator = "\r\n";
  int32_t FBorderWidth = 0;
  TColor FBorderColor = clWindowText;
  TColor FBorderLightColor = clBtnHighlight;
  TMVTableBorderStyle FBorderStyle = mvtbRaised;
  int32_t FBorderVSpacing = 2;
  int32_t FBorderHSpacing = 2;
  TMVBooleanRect FVisibleBorders{true};
  int32_t FCellBorderWidth = 0;
  TColor FCellBorderColor = clWindowText;
  TColor FCellBorderLightColor = clBtnHighlight;
  int32_t FCellHPadding = 1;
  int32_t FCellVPadding = 1;
  TMVTableBorderStyle FCellBorderStyle = mvtbLowered;
  int32_t FVRuleWidth = 0;
  TColor FVRuleColor = clWindowText;
  int32_t FHRuleWidth = 0;
  TColor FHRuleColor = clWindowText;
  int32_t FCellVSpacing = 2;
  int32_t FCellHSpacing = 2;
  bool FVOutermostRule = false;
  bool FHOutermostRule = false;
  std::unique_ptr<TMVBackground> FBackground;
  std::string FBackgroundImageFileName;
};

namespace mvx {
// Binds TMVTableItemInfo to item kind -60 in the item-type registry (start-up code and test
// fixtures call it; binding it again does nothing).
void RegisterTableItemType();
}  // namespace mvx
