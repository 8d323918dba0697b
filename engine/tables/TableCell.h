// TMVTableCellData: one cell of a table, a complete formatted sub-document (items, paragraphs,
// nested tables) with the cell's own properties (colours, borders, vertical alignment,
// preferred size, background, hint), its spans and the rectangle table layout gave it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/Borders.h"
#include "engine/model/NativeDocument.h"
#include "engine/tables/ItemFormattedData.h"

class TCanvas;
class TGraphic;
class TFiler;
class TMVTableItemInfo;
class TStream;
class TMVTableRow;
struct TMVDeviceResolution;

enum TMVCellVAlign : uint8_t { mvcTop, mvcMiddle, mvcBottom, mvcVDefault };
// A preferred length: > 0 pixels, < 0 percent (stored negated: -50 is 50 %), 0 automatic.
using TMVHTMLLength = int32_t;

// Owned by its row (TMVTableRow) while attached. Detached into an undo record it keeps its
// items, has no row and remembers the record (UndoHolder(), borrowed); it then answers no table.
// Owns its background and its visible-borders set.
class TMVTableCellData : public TMVItemFormattedData {
public:
  // A cell of OwningRow (may be null) holding one empty text item (style 0, paragraph 0).
  explicit TMVTableCellData(TMVTableRow* OwningRow);
  ~TMVTableCellData() override;
  std::string ClassName() const override { return "TMVTableCellData"; }
  // A large table has cells by the hundred thousand: they come from a pool of blocks of their
  // size (ItemPool.h) rather than from one heap block each.
  static void* operator new(size_t Size);
  static void operator delete(void* Block, size_t Size) noexcept;
  const TTypeInfo& Type() const override { return StaticType(); }
  static const TTypeInfo& StaticType();

  // --- Published properties ---
  TColor Color() const { return FColor; }
  // Also recolours an in-place editor that edits this cell.
  void SetColor(TColor Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }
  TColor BorderLightColor() const { return FBorderLightColor; }
  void SetBorderLightColor(TColor Value) { FBorderLightColor = Value; }
  TMVHTMLLength BestWidth() const { return FBestWidth; }
  void SetBestWidth(TMVHTMLLength Value) { FBestWidth = Value; }
  int32_t BestHeight() const { return FBestHeight; }
  void SetBestHeight(int32_t Value) { FBestHeight = Value; }
  TMVBooleanRect& VisibleBorders() { return FVisibleBorders; }
  const TMVBooleanRect& VisibleBorders() const { return FVisibleBorders; }
  void SetVisibleBorders(const TMVBooleanRect& Value) { FVisibleBorders.Assign(&Value); }
  TMVCellVAlign VAlign() const { return FVAlign; }
  void SetVAlign(TMVCellVAlign Value) { FVAlign = Value; }
  // The background picture (borrowed; null without one).
  TGraphic* BackgroundImage() const;
  // A copy of Graphic becomes the picture (null or an empty graphic removes it).
  void SetBackgroundImage(const TGraphic* Graphic);
  // The same, taking Graphic over instead of copying it.
  void AdoptBackgroundImage(std::unique_ptr<TGraphic> Graphic);
  TMVItemBackgroundStyle BackgroundStyle() const;
  void SetBackgroundStyle(TMVItemBackgroundStyle Value);
  const std::string& BackgroundImageFileName() const;
  void SetBackgroundImageFileName(const std::string& Value);
  const std::string& Hint() const;
  void SetHint(const std::string& Value);
  // The background object (null when none); freed as soon as it is empty.
  TMVBackground* CellBackground() const { return FBackground.get(); }

  // Two binary properties beside the published ones: "Data", the cell's document in the
  // native format after its 32-bit length (only when the cell has content), and
  // "BackgroundImg", the picture's class name and data, each after its 32-bit length (only
  // with a picture). Reading an unregistered picture class raises EClassNotFound.
  void DefineProperties(TFiler& Filer) override;

  // --- Properties of other cells ---
  // Colours, borders, vertical alignment, background, file name and hint of Source; with
  // DivideBestSize its best width divided by ColCount and best height by RowCount (truncating).
  // Spans, sizes otherwise and contents stay.
  void AssignProperties(const TMVTableCellData& Source, bool DivideBestSize, int32_t RowCount,
                        int32_t ColCount);
  // Left, Top, Width and Height of Source.
  void AssignLayout(const TMVTableCellData& Source);

  // --- Items handed over unchanged ---
  // The last Count items leave the cell as they are (text and item object, no notification),
  // in document order; a checkpoint stays with its item as a carried record. The cell's
  // layout is dropped; the caller adds the items elsewhere with AddItemAsIs.
  std::vector<std::pair<std::string, std::unique_ptr<TCustomMVItemInfo>>>
  ExtractLastItems(int32_t Count);

  // --- Place in the table ---
  TMVTableRow* OwnerRow() const;
  // Null while detached, without a row or when the row has no rows list.
  TMVTableItemInfo* GetTable() const;
  bool IsDetached() const { return UndoHolder() != nullptr; }

  // --- Queries of layout and drawing (attached cells only) ---
  // VAlign, or the row's for mvcVDefault (mvcMiddle when that is mvcVDefault too).
  TMVCellVAlign GetEffectiveVAlign() const;
  // While the in-place editor is open on the cell, its document is measured in place of the
  // cell's own (then empty) one.
  // How far the content sits below the cell's top for the effective alignment.
  int32_t GetVAlignOffset() const;
  // The content height (or 0 with a best height and UseBestHeight), at least BestHeight.
  int32_t GetNeededHeight(bool UseBestHeight) const;
  // The least width the content needs: 0 without items; the indents of the paragraph of a lone
  // empty text item; else the minimal document width (at least 10).
  int32_t GetMinWidth(const TMVDeviceResolution* Resolution, TCanvas& Canvas) const;
  // Whether the cell's content (the editor's while it is open) holds anything. DefaultOnly: a
  // lone empty text item counts as content
  // unless it is in text style 0 and paragraph style 0; otherwise a lone empty text item in any
  // style counts as nothing.
  bool HasContent(bool DefaultOnly) const;

  // --- Detaching into undo records ---
  // Every item is told it moves into UndoRecord (borrowed), which then holds the cell; the cell
  // loses its row.
  void DetachToUndo(void* UndoRecord);
  // Every item is told it came back; the caller puts the cell into a row again.
  void ReattachFromUndo();

  // --- The document answers ---
  // The document holding the cell's content: the open in-place editor's while it edits the
  // cell (the cell's items are lent to it), else the cell itself.
  TCustomMVData* GetMVData() override;
  // The open cell editor's document; otherwise the table opens its editor on this cell
  // (EditCell) and that editor's document is the answer (the cell itself when none opened).
  // Defined in TableCellEditing.cpp.
  TCustomMVData* Edit() override;
  TMVOptions GetOptions() const override;
  TColor GetColor() const override;
  bool AllowsPageBreaks() const override { return false; }
  // The table's item index, and the cell's row and column as the location.
  int32_t GetParentInfo(std::unique_ptr<TMVParentLocation>& Location) const override;
  // To the document holding the table; while detached, to the document of the undo list (a
  // destroyed control reported as destroyed in the undo list, with item index -1). The cell's
  // own items name the cell; those of a document nested in it keep theirs.
  void DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item, int32_t ItemNo) override;
  void DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item, int32_t ItemNo,
                       TCustomMVData& Document) override;
  void DoItemAction(TMVItemAction Action, TCustomMVItemInfo* Item, std::string& Text) override;
  // The owner's origin, the table's place in it, the cell's place in the table and padding.
  void GetOrigin(int32_t& X, int32_t& Y) override;
  int32_t GetAreaWidth() override;
  int32_t GetAreaHeight() override;
  int32_t GetHScrollPos() override;
  int32_t GetVScrollPos() override;
  TMVBackground* GetBackground() override { return FBackground.get(); }
  void RefreshOriginCoords() override;
  void SetFocusedItemNo(int32_t ItemNo) override;
  // The cell editor registered for this cell; closing it goes through the table.
  void* GetInplaceEditor() override { return CellEditor(); }
  void DestroyInplaceEditor() override;
  // The paragraph colour, the selection colour of a selected cell, the cell colour, then the
  // table's colour; with a picture in the cell or the table, Bitmap holds the item's first line
  // as the table paints it: the cell's picture over the table's, over what lies behind the
  // table when neither colour nor an opaque picture hides it.
  void GetItemBackground(int32_t ItemNo, const TRect& R, bool ContentOnly, TColor& Color,
                         std::unique_ptr<TBitmap>& Bitmap, bool& UseBitmap) override;
  // The same for item ItemNo of Items, the document holding the cell's items (the cell itself,
  // or its editor's document while the cell is edited).
  void GetItemBackgroundOf(const TCustomMVData& Items, int32_t ItemNo, const TRect& R, bool ContentOnly,
                           TColor& Color, std::unique_ptr<TBitmap>& Bitmap, bool& UseBitmap);

  // --- Fields ---
  int32_t RowSpan = 1;
  int32_t ColSpan = 1;
  // The cell's rectangle in the table, from table layout; not persisted.
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  // The in-place editor registered here, else null; borrowed.
  void* CellEditor() const { return FRare != nullptr ? FRare->CellEditor : nullptr; }
  void SetCellEditor(void* Editor);
  // The undo record holding a detached cell, else null; borrowed.
  void* UndoHolder() const { return FRare != nullptr ? FRare->UndoHolder : nullptr; }
  // The document the undo record belongs to while detached (answers options and actions).
  TCustomMVData* UndoDocument() const { return FRare != nullptr ? FRare->UndoDocument : nullptr; }
  // While set, the cell is streamed without its document and background picture (a cell
  // outside the selection when only the selected cells are saved).
  bool NoStore = false;

private:
  // The open in-place editor's document when it edits this cell, else null.
  TCustomMVFormattedData* EditedDocument() const;
  // Refreshes an in-place editor of this cell and the owner's animations after a change.
  void BackgroundChanged();
  void WriteSubDocument(TStream& Stream);
  void ReadSubDocument(TStream& Stream);
  void WriteBackgroundImage(TStream& Stream) const;
  void ReadBackgroundImage(TStream& Stream);
  TCustomMVData* TableOwnerData() const;
  void CellPosition(int32_t& Row, int32_t& Col) const;
  int32_t CellHPadding() const;
  int32_t CellVPadding() const;

  // The properties few cells have, and the links of a cell being edited or held by an undo
  // record, made when the first of them is set.
  struct TRareProperties {
    std::string BackgroundImageFileName;
    std::string Hint;
    void* CellEditor = nullptr;
    void* UndoHolder = nullptr;
    TCustomMVData* UndoDocument = nullptr;
  };
  TRareProperties& RareProperties();

  TMVCellVAlign FVAlign = mvcVDefault;
  TColor FColor = clNone;
  TMVHTMLLength FBestWidth = 0;
  int32_t FBestHeight = 0;
  TColor FBorderColor = clNone;
  TColor FBorderLightColor = clNone;
  TMVBooleanRect FVisibleBorders{true};
  std::unique_ptr<TMVBackground> FBackground;
  std::unique_ptr<TRareProperties> FRare;
};

namespace mvx {
// The backgrounds of cells and tables: made on demand, freed as soon as they show nothing (no
// picture and the plain-colour style).
// Graphic (taken over) becomes the picture; false when nothing changed (Graphic is the current
// picture, or null or empty without a background).
bool AdoptItemBackgroundImage(std::unique_ptr<TMVBackground>& Background,
                              std::unique_ptr<TGraphic> Graphic,
                              const TCustomMVFormattedData* Owner);
// false when Value is the style already.
bool SetItemBackgroundStyle(std::unique_ptr<TMVBackground>& Background,
                            TMVItemBackgroundStyle Value);
void DropEmptyItemBackground(std::unique_ptr<TMVBackground>& Background);
}  // namespace mvx
