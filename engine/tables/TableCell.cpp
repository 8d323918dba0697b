/*
 * Implements one table cell as a formatted document of its own, which asks its row and table for
 * whatever depends on its place. Three links decide most answers: the owner list leads to the row
 * and table, the undo holder marks a detached cell and cuts off the table, and a registered
 * in-place editor whose Cell() is this one supplies the document to measure, save and report.
 * Detaching must look up the root document before the owner list is cleared, and reattaching drops
 * the undo links before a caller gives the cell a row again. Background pictures and rarely used
 * properties are separate objects made on first need, so readers must accept that they are absent.
 */
#include "engine/tables/TableCell.h"

#include <algorithm>

#include "engine/tables/TableCellPrinting.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableLayout.h"
#include "engine/tables/TableNativeFormat.h"
#include "engine/tables/TableStorage.h"
#include "engine/layout/MarrowView.h"
#include "engine/layout/ViewerData.h"
#include "engine/model/ItemPool.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeRecords.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/TextItem.h"
#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/PropertyRegistry.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/pictures/Bitmap.h"

// Construction ----------------------------------------------------------------------------------

namespace {
// Every cell of a table is one of these: what a member adds is paid by each of a large table's
// cells, in memory and in the time its fresh pages take. Members few cells use belong in
// TRareProperties or in parts made on first need.
static_assert(sizeof(void*) != 8 || sizeof(TMVTableCellData) <= 368, "the cell has grown");
// An over-aligned member would need blocks stricter than the pool's 8 bytes, so the build stops
// here instead.
static_assert(alignof(TMVTableCellData) <= 8, "the pool's blocks are aligned to 8");
// Constant initialization makes the pool usable by cells created during the dynamic initialization
// of other translation units.
constinit mvx::TItemPool Cells(sizeof(TMVTableCellData));

// The getters return references, so the empty text for a cell without rare properties must outlive
// the call; a function-local static does.
const std::string& NoText() {
  static const std::string Empty;
  return Empty;
}
}  // namespace

// The cell starts with state 0 and one empty text item in style 0 and paragraph 0, the same
// content that HasContent(true) treats as not worth storing.
TMVTableCellData::TMVTableCellData(TMVTableRow* OwningRow) : TMVItemFormattedData(OwningRow) {
  SetState(0);
  AddTextNoTag("", 0, 0);  // a cell is never itemless
}

// Clear runs in this body, not in the base destructor, while virtual calls still reach the cell's
// overrides and FRare still exists.
TMVTableCellData::~TMVTableCellData() {
  FBackground.reset();
  Clear();
}

// The pool hands out blocks of exactly one cell's size. A derived class with more members arrives
// with a larger Size and goes to the general heap.
void* TMVTableCellData::operator new(size_t Size) {
  if (Size != sizeof(TMVTableCellData)) return ::operator new(Size);
  return Cells.Allocate();
}

// Must make the same choice by Size as operator new, or a heap block would end up in the pool. The
// virtual destructor makes Size that of the object's real class, even when it is deleted through a
// base pointer.
void TMVTableCellData::operator delete(void* Block, size_t Size) noexcept {
  if (Size != sizeof(TMVTableCellData)) return ::operator delete(Block);
  Cells.Release(Block);
}

const TTypeInfo& TMVTableCellData::StaticType() {
  using T = TMVTableCellData;
  // The defaults listed here agree with what a fresh cell answers: clNone, 0, mvcVDefault, and
  // mvbsColor for a cell without a background object. Change a field initializer and its default
  // together.
  return mvx::DefineType<T, TPersistent>("TMVTableCellData", [](auto& B) {
    B.Color("Color", &T::Color, &T::SetColor, clNone);
    B.Color("BorderColor", &T::BorderColor, &T::SetBorderColor, clNone);
    B.Color("BorderLightColor", &T::BorderLightColor, &T::SetBorderLightColor, clNone);
    B.Integer("BestWidth", &T::BestWidth, &T::SetBestWidth, 0);
    B.Integer("BestHeight", &T::BestHeight, &T::SetBestHeight, 0);
    B.Object("VisibleBorders", [](const T& Cell) {
       // The getter receives a const cell but has to hand out a modifiable border set, hence the
       // cast.
       return &const_cast<T&>(Cell).VisibleBorders();
     }).Stored = [](const TPersistent& O) {
      // The border set is stored only when it differs from the constructor's state, in which all
      // sides are visible.
      return !static_cast<const T&>(O).VisibleBorders().IsAll(true);
    };
    // The names stand in the order of TMVCellVAlign, so value 3 is mvcVDefault; a new enumerator
    // needs its name at the same position.
    B.Enumeration("VAlign", {"mvcTop", "mvcMiddle", "mvcBottom", "mvcVDefault"}, &T::VAlign,
                  &T::SetVAlign, int64_t(mvcVDefault));
    B.Enumeration("BackgroundStyle", {"mvbsColor", "mvbsStretched", "mvbsTiled", "mvbsCentered"},
                  &T::BackgroundStyle, &T::SetBackgroundStyle, int64_t(mvbsColor));
    B.String("BackgroundImageFileName", &T::BackgroundImageFileName,
             &T::SetBackgroundImageFileName);
    B.String("Hint", &T::Hint, &T::SetHint);
  });
}

// Streaming ---------------------------------------------------------------------------------------

void TMVTableCellData::DefineProperties(TFiler& Filer) {
  TMVItemFormattedData::DefineProperties(Filer);
  // HasContent(true) also counts a lone empty paragraph in a style other than 0, so its styles
  // survive a save. When the property is left out, the empty item from the constructor already
  // equals what was skipped.
  Filer.DefineBinaryProperty(
      "Data", [this](TStream& Stream) { ReadSubDocument(Stream); },
      [this](TStream& Stream) { WriteSubDocument(Stream); }, HasContent(true) && !NoStore);
  const bool HasImage =
      !NoStore && FBackground != nullptr && BackgroundImage() != nullptr && !BackgroundImage()->Empty();
  Filer.DefineBinaryProperty(
      "BackgroundImg", [this](TStream& Stream) { ReadBackgroundImage(Stream); },
      [this](TStream& Stream) { WriteBackgroundImage(Stream); }, HasImage);
}

// The document is built in memory first because its length has to precede its bytes in the stream.
void TMVTableCellData::WriteSubDocument(TStream& Stream) {
  TMVMemoryStream Document;
  // One printed page of the table being written: a cut cell holds what the page shows of it.
  const TMVTableItemInfo* Table = GetTable();
  const TMVTableStreamSaveInfo* Info = Table != nullptr ? Table->SaveInfo : nullptr;
  TCellPtblMVData* Copy = Info != nullptr && Info->SavePart != nullptr ? Info->SaveCellCopy : nullptr;
  // Pages count from 1 here. With SaveCellPage 0 nothing is put into Document, so only a length of
  // 0 is written; 1 up to Pages.Count() writes that page of the cell's copy.
  if (Copy != nullptr && Info->SaveCellPage <= Copy->Pages.Count()) {
    TMVLayoutInfo Layout;
    if (Info->SaveCellPage > 0 && !Copy->SavePageMVFToStream(Document, Info->SaveCellPage, Layout, nullptr, clNone))
      throw EWriteError("Cannot write the cell's page");
  } else {
    // While the cell is edited its items are the editor's: those are what the cell holds.
    mvx::SaveMVFToStream(*GetMVData(), Document, false, clNone, nullptr, nullptr);
  }
  Stream.WriteUInt32LE(uint32_t(Document.Size()));
  Stream.WriteBuffer(Document.Memory(), Document.Size());
}

void TMVTableCellData::ReadSubDocument(TStream& Stream) {
  TMVMemoryStream Document;
  TMVTableItemInfo::ReadLengthBlock(Stream, Document);
  // Removes the empty item the constructor added, so that it does not remain in front of the
  // loaded ones.
  Clear();
  // Only receives the colour stored in the document; the cell's own colour is the separate Color
  // property.
  TColor Color = clNone;
  // A damaged cell document fails the table's read, like any other malformed record.
  if (!mvx::LoadMVFFromStream(*this, Document, Color, nullptr, nullptr))
    throw EReadError("Invalid cell document");
  if (GetItemCount() == 0)
    AddTextNoTag("", 0, 0);  // a cell is never itemless
}

void TMVTableCellData::WriteBackgroundImage(TStream& Stream) const {
  TMVTableItemInfo::WriteClassedGraphic(Stream, *BackgroundImage());
}

void TMVTableCellData::ReadBackgroundImage(TStream& Stream) {
  // When no graphic comes back, the present background stays as it is.
  if (std::unique_ptr<TGraphic> Image = TMVTableItemInfo::ReadClassedGraphic(Stream))
    AdoptBackgroundImage(std::move(Image));
}

// Properties ------------------------------------------------------------------------------------

void TMVTableCellData::SetColor(TColor Value) {
  // Stored before the editor is touched, because the table is asked below for the colour of this
  // very cell.
  FColor = Value;
  auto* Editor = static_cast<TMVTableInplaceEdit*>(CellEditor());
  TMVTableItemInfo* Table = GetTable();
  if (Editor == nullptr || Editor->Cell() != this || Table == nullptr)
    return;
  // The editor gets the colour the table works out for the cell, which need not be Value: with
  // clNone something behind the cell may have to show.
  Editor->SetColor(Table->GetCellColor(*this));
  Editor->Transparent = Table->IsCellTransparent(*this);
}

TGraphic* TMVTableCellData::BackgroundImage() const {
  return FBackground ? FBackground->GetImage() : nullptr;
}

void TMVTableCellData::SetBackgroundImage(const TGraphic* Graphic) {
  // Assigning the picture the cell already owns returns before a needless clone is made.
  if (Graphic == BackgroundImage())
    return;
  AdoptBackgroundImage(Graphic ? Graphic->Clone() : nullptr);
}

void TMVTableCellData::AdoptBackgroundImage(std::unique_ptr<TGraphic> Graphic) {
  // Owner is null when the cell has no row, or when the document holding the table is not a
  // formatted one.
  auto* Owner = dynamic_cast<TCustomMVFormattedData*>(TableOwnerData());
  if (mvx::AdoptItemBackgroundImage(FBackground, std::move(Graphic), Owner))
    BackgroundChanged();
}

TMVItemBackgroundStyle TMVTableCellData::BackgroundStyle() const {
  return FBackground ? FBackground->GetItemBackgroundStyle() : mvbsColor;
}

void TMVTableCellData::SetBackgroundStyle(TMVItemBackgroundStyle Value) {
  if (mvx::SetItemBackgroundStyle(FBackground, Value))
    BackgroundChanged();
}

bool mvx::AdoptItemBackgroundImage(std::unique_ptr<TMVBackground>& Background,
                                   std::unique_ptr<TGraphic> Graphic,
                                   const TCustomMVFormattedData* Owner) {
  // The caller's pointer may own the very picture the background holds. Releasing it leaves the
  // background as the single owner; otherwise the picture would be deleted when Graphic goes out
  // of scope.
  if (Graphic != nullptr && Background != nullptr && Graphic.get() == Background->GetImage()) {
    Graphic.release();  // already ours
    return false;
  }
  if (Background == nullptr) {
    // Removing a picture that was not there creates no background object and reports no change.
    if (Graphic == nullptr || Graphic->Empty())
      return false;
    Background = std::make_unique<TMVBackground>();
  }
  Background->AssignImage(std::move(Graphic), Owner, false);
  // With the plain-colour style, an empty picture frees the whole background here. With another
  // style the object stays, because it still carries that style.
  DropEmptyItemBackground(Background);
  return true;
}

bool mvx::SetItemBackgroundStyle(std::unique_ptr<TMVBackground>& Background,
                                 TMVItemBackgroundStyle Value) {
  // A missing background counts as mvbsColor. One made below therefore gets a different style and
  // survives the drop, while going back to mvbsColor without a picture frees it.
  const TMVItemBackgroundStyle Old = Background ? Background->GetItemBackgroundStyle() : mvbsColor;
  if (Value == Old)
    return false;
  if (Background == nullptr)
    Background = std::make_unique<TMVBackground>();
  Background->SetItemBackgroundStyle(Value);
  DropEmptyItemBackground(Background);
  return true;
}

// Both conditions are needed: a style without a picture and a picture in the plain-colour style
// are each worth keeping. May reset the pointer, so callers must not hold on to the raw background
// across this call.
void mvx::DropEmptyItemBackground(std::unique_ptr<TMVBackground>& Background) {
  if (Background == nullptr)
    return;
  const TGraphic* Image = Background->GetImage();
  if (Background->GetItemBackgroundStyle() == mvbsColor && (Image == nullptr || Image->Empty()))
    Background.reset();
}

// Allocates on first use, so it is meant for writing. The getters test FRare themselves, so that
// reading a property of a plain cell costs no memory.
TMVTableCellData::TRareProperties& TMVTableCellData::RareProperties() {
  if (FRare == nullptr)
    FRare = std::make_unique<TRareProperties>();
  return *FRare;
}

const std::string& TMVTableCellData::BackgroundImageFileName() const {
  return FRare != nullptr ? FRare->BackgroundImageFileName : NoText();
}

void TMVTableCellData::SetBackgroundImageFileName(const std::string& Value) {
  // Clearing a value on a cell without rare properties allocates nothing. Once the block exists,
  // the empty value has to be written to replace the old one.
  if (FRare != nullptr || !Value.empty())
    RareProperties().BackgroundImageFileName = Value;
}

const std::string& TMVTableCellData::Hint() const { return FRare != nullptr ? FRare->Hint : NoText(); }

void TMVTableCellData::SetHint(const std::string& Value) {
  if (FRare != nullptr || !Value.empty())
    RareProperties().Hint = Value;
}

void TMVTableCellData::SetCellEditor(void* Editor) {
  // Unregistering an editor that was not registered must not create the block.
  if (FRare != nullptr || Editor != nullptr)
    RareProperties().CellEditor = Editor;
}

void TMVTableCellData::BackgroundChanged() {
  if (auto* Editor = static_cast<TMVTableInplaceEdit*>(CellEditor());
      Editor != nullptr && Editor->Cell() == this)
    Editor->Invalidate();
}

void TMVTableCellData::AssignProperties(const TMVTableCellData& Source, bool DivideBestSize,
                                        int32_t RowCount, int32_t ColCount) {
  FColor = Source.FColor;
  FBorderColor = Source.FBorderColor;
  FBorderLightColor = Source.FBorderLightColor;
  FVisibleBorders.Assign(&Source.FVisibleBorders);
  FVAlign = Source.FVAlign;
  // Passing through the setters gives this cell its own clone of the picture and repaints an open
  // editor.
  SetBackgroundImage(Source.BackgroundImage());
  SetBackgroundStyle(Source.BackgroundStyle());
  SetBackgroundImageFileName(Source.BackgroundImageFileName());
  SetHint(Source.Hint());
  if (!DivideBestSize)
    return;
  // Integer division truncating toward zero: -100 over 3 columns is -33.
  FBestWidth = ColCount > 0 ? Source.FBestWidth / ColCount : Source.FBestWidth;
  // The rounding remainder is not handed out: 100 over 3 rows gives 33 each, 99 together. A count
  // of 0 or less copies the size undivided.
  FBestHeight = RowCount > 0 ? Source.FBestHeight / RowCount : Source.FBestHeight;
}

void TMVTableCellData::AssignLayout(const TMVTableCellData& Source) {
  Left = Source.Left;
  Top = Source.Top;
  Width = Source.Width;
  Height = Source.Height;
}

// Items handed over ---------------------------------------------------------------------------

std::vector<std::pair<std::string, std::unique_ptr<TCustomMVItemInfo>>>
TMVTableCellData::ExtractLastItems(int32_t Count) {
  std::vector<std::pair<std::string, std::unique_ptr<TCustomMVItemInfo>>> Result;
  // A count outside the range is cut to what exists: 5 of 3 items yields 3, and a negative count
  // yields none.
  Count = std::clamp(Count, 0, GetItemCount());
  if (Count == 0)
    return Result;
  // Selection and line layout refer to items by position, so both are dropped before the items
  // leave.
  Deselect(nullptr, false);
  ResetFormatting();
  TMVItemEntries& Items = Entries();
  const size_t First = Items.size() - size_t(Count);
  Result.reserve(size_t(Count));
  for (size_t I = First; I < Items.size(); ++I) {
    TCustomMVItemInfo* Item = Items[I].Item.get();
    // The chain of this document lets go of the checkpoint; the item carries it on.
    if (TMVCPInfo* Checkpoint = Item->Checkpoint) {
      // The checkpoint pointer was read beforehand and is set again afterwards, so the item keeps
      // its record whatever unlinking does to the item's own pointer.
      UnlinkCheckpoint(Checkpoint, true);
      Item->Checkpoint = Checkpoint;
    }
    Result.emplace_back(std::move(Items[I].Text), std::move(Items[I].Item));
  }
  // Text and item objects have been moved out by now, so this removes only the hollow entries.
  // When Count covers all items, the cell is left without any and the caller has to see to it.
  Items.erase(Items.begin() + std::ptrdiff_t(First), Items.end());
  return Result;
}

// Place in the table ----------------------------------------------------------------------------

TMVTableRow* TMVTableCellData::OwnerRow() const {
  // The unchecked cast relies on the owner list being a table row, which is the type the
  // constructor takes.
  return static_cast<TMVTableRow*>(OwnerList());
}

TMVTableItemInfo* TMVTableCellData::GetTable() const {
  const TMVTableRow* Row = OwnerRow();
  // The undo holder is tested as well as the row, so a cell held by an undo record answers no
  // table in any case.
  if (UndoHolder() != nullptr || Row == nullptr || Row->Rows == nullptr)
    return nullptr;
  return Row->Rows->OwnerTable;
}

TCustomMVData* TMVTableCellData::TableOwnerData() const {
  const TMVDataList* List = OwnerList();
  return List ? List->GetOwnerMVData() : nullptr;
}

void TMVTableCellData::CellPosition(int32_t& Row, int32_t& Col) const {
  // Both stay -1 when the cell has no table.
  Row = -1;
  Col = -1;
  if (const TMVTableItemInfo* Table = GetTable())
    Table->GetCellPosition(this, Row, Col);
}

int32_t TMVTableCellData::CellHPadding() const {
  const TMVTableItemInfo* Table = GetTable();
  return Table ? Table->CellHPadding() : 0;
}

int32_t TMVTableCellData::CellVPadding() const {
  const TMVTableItemInfo* Table = GetTable();
  return Table ? Table->CellVPadding() : 0;
}

// Layout queries --------------------------------------------------------------------------------

TMVCellVAlign TMVTableCellData::GetEffectiveVAlign() const {
  if (FVAlign != mvcVDefault)
    return FVAlign;
  const TMVTableRow* Row = OwnerRow();
  if (Row == nullptr || Row->VAlign == mvcVDefault)
    return mvcMiddle;
  return Row->VAlign;
}

// The in-place editor's document holds the cell's items while it is open; it is laid out
// with the paddings as its margins.
TCustomMVFormattedData* TMVTableCellData::EditedDocument() const {
  auto* Editor = static_cast<TMVTableInplaceEdit*>(CellEditor());
  // A registered editor counts only while its Cell() is this cell; otherwise the cell's own items
  // are the content.
  return Editor != nullptr && Editor->Cell() == this ? &Editor->EditData() : nullptr;
}

int32_t TMVTableCellData::GetVAlignOffset() const {
  const TCustomMVFormattedData* Edited = EditedDocument();
  const int32_t ContentHeight = Edited != nullptr ? Edited->DocumentHeight : DocumentHeight;
  // The editor's document has the padding inside it already. Laid out for a device, the
  // heights are in its pixels and the padding scales to them.
  const TMVTableItemInfo* Table = GetTable();
  // For a cell 100 high with content of 40 and padding 5, the middle offset is 30 - 5 = 25 and the
  // bottom offset 100 - 40 - 10 = 50. The editor's document measures 50 for the same content, and
  // with padding 0 gives the same 25 and 50.
  const int32_t Padding = Edited != nullptr || Table == nullptr ? 0 : Table->ScaleY(CellVPadding());
  switch (GetEffectiveVAlign()) {
  case mvcMiddle:
    // Negative when the content is taller than the cell: height 20, content 40 and padding 5 give
    // -15. Callers that need a place inside the cell must limit it themselves.
    return (Height - ContentHeight) / 2 - Padding;
  case mvcBottom:
    return Height - ContentHeight - 2 * Padding;
  case mvcTop:
  case mvcVDefault:
    break;
  }
  return 0;
}

int32_t TMVTableCellData::GetNeededHeight(bool UseBestHeight) const {
  int32_t Content = 0;
  // With a best height of 20 and content of 50 the answer is 20 when UseBestHeight is set, which
  // lets the content overflow, and 50 when it is not.
  if (FBestHeight == 0 || !UseBestHeight) {
    const TCustomMVFormattedData* Edited = EditedDocument();
    // The editor's height includes the padding above and below; the cell's own height does not, so
    // it is taken off to make the two comparable.
    Content = Edited != nullptr ? Edited->DocumentHeight - 2 * CellVPadding() : DocumentHeight;
  }
  return std::max(Content, FBestHeight);
}

int32_t TMVTableCellData::GetMinWidth(const TMVDeviceResolution* Resolution,
                                      TCanvas& Canvas) const {
  TCustomMVFormattedData* Edited = EditedDocument();
  TCustomMVFormattedData& Content = Edited != nullptr ? *Edited : const_cast<TMVTableCellData&>(*this);
  if (Content.GetItemCount() == 0)
    return 0;
  // A style number of 0 or more marks a text item, so a lone picture or nested table goes on to
  // the full calculation.
  if (Content.GetItemCount() == 1 && Content.GetItemStyleNo(0) >= 0 && Content.GetItemLength(0) == 0) {
    // A lone empty paragraph needs its indents.
    const TMVStyle* Style = Content.GetStyle();
    if (Style == nullptr)
      return 0;
    const int32_t ParaNo = std::clamp(Content.GetItemParaNo(0), 0, Style->ParaStyles().Count() - 1);
    const TParaInfo& Para = *Style->ParaStyles().Items(ParaNo);
    const int32_t Indents = Para.FirstIndent() + Para.LeftIndent() + Para.RightIndent();
    if (Resolution == nullptr)
      return Indents;
    // Converts screen pixels to device pixels: indents of 48 at 96 pixels per inch become 300 at
    // 600.
    return MulDiv(Indents, Resolution->DevicePixelsPerInchX, Resolution->ScreenPixelsPerInchX);
  }
  TMVFormatScale Scale;
  if (Resolution != nullptr)
    Scale.Resolution = *Resolution;
  const int32_t Result = Content.CalculateMinDocWidth(0, Resolution ? &Scale : nullptr, Canvas);
  // Only a result of exactly 0 is replaced by 10, and only for the cell's own document; an open
  // editor's 0 is returned as it is.
  return Result == 0 && Edited == nullptr ? 10 : Result;
}

TCustomMVData* TMVTableCellData::GetMVData() {
  TCustomMVFormattedData* Edited = EditedDocument();
  return Edited != nullptr ? Edited : this;
}

bool TMVTableCellData::HasContent(bool DefaultOnly) const {
  const TCustomMVData* EditedData = EditedDocument();
  const TCustomMVData& Content = EditedData != nullptr ? *EditedData : *this;
  if (Content.GetItemCount() == 0)
    return false;
  if (Content.GetItemCount() > 1)
    return true;
  const TCustomMVItemInfo& Item = *Content.GetItem(0);
  // For an empty paragraph in text style 0 and paragraph style 2, DefaultOnly gives true, because
  // its style would be lost, and the other mode gives false. An item with a negative style is not
  // text and counts as content in both modes.
  const bool EmptyText = Item.StyleNo >= 0 && Content.GetItemLength(0) == 0;
  if (!DefaultOnly)
    return !EmptyText;
  return !(EmptyText && Item.StyleNo == 0 && Item.ParaNo == 0);
}

// Detaching ---------------------------------------------------------------------------------------

void TMVTableCellData::DetachToUndo(void* UndoRecord) {
  // Live spelling must not come back to a document that left the tree.
  if (auto* Root = dynamic_cast<TMarrowViewMVData*>(GetAbsoluteRootData()))
    Root->MarrowView().LiveSpellingForgetMVData(*this);
  // The items are told while the cell still has its row and no undo holder, so they can still
  // reach the table and the document.
  for (int32_t I = 0; I < GetItemCount(); ++I)
    GetItem(I)->MovingToUndoList(I, this);
  // Must be read before the owner list is cleared below, since the root is found through it.
  TCustomMVData* Root = GetAbsoluteRootData();
  TRareProperties& Rare = RareProperties();
  // A cell that belongs to no document is its own root. It stores null, and actions reported while
  // it is detached then go nowhere.
  Rare.UndoDocument = Root != this ? Root : nullptr;
  Rare.UndoHolder = UndoRecord;
  SetOwnerList(nullptr);
}

void TMVTableCellData::ReattachFromUndo() {
  // The links go before the items are told, so actions they raise are no longer sent to the undo
  // document. GetTable still answers null until the caller puts the cell into a row.
  if (FRare != nullptr)
    FRare->UndoHolder = FRare->UndoDocument = nullptr;
  for (int32_t I = 0; I < GetItemCount(); ++I)
    GetItem(I)->MovingFromUndoList(I, this);
}

// Document answers ------------------------------------------------------------------------------

TMVOptions TMVTableCellData::GetOptions() const {
  TMVOptions Result;
  if (UndoHolder() != nullptr) {
    // A detached cell has no owner to ask. Without an undo document the default-constructed
    // options stand.
    if (TCustomMVData* Document = UndoDocument())
      Result = Document->GetOptions();
  } else {
    Result = TMVItemFormattedData::GetOptions();
  }
  return Result.Exclude(mvoClientTextWidth);
}

TColor TMVTableCellData::GetColor() const {
  const TMVTableItemInfo* Table = GetTable();
  return Table ? Table->GetCellColor(*this) : FColor;
}

int32_t TMVTableCellData::GetParentInfo(std::unique_ptr<TMVParentLocation>& Location) const {
  Location.reset();
  const TMVTableItemInfo* Table = GetTable();
  // Without a table the result is -1 and Location stays null, so callers have to test before using
  // it.
  if (Table == nullptr)
    return -1;
  int32_t Row = -1;
  int32_t Col = -1;
  Table->GetCellPosition(this, Row, Col);
  Location = std::make_unique<TMVTableStoreSubMVData>(Row, Col);
  return Table->GetItemNo();
}

void TMVTableCellData::DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item,
                                       int32_t ItemNo) {
  // Names this cell as the document of its own items; the longer overload forwards whatever
  // document it is given, so items nested deeper keep theirs.
  DoControlAction(Action, Item, ItemNo, *this);
}

void TMVTableCellData::DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item, int32_t ItemNo,
                                       TCustomMVData& Document) {
  if (UndoHolder() != nullptr) {
    TCustomMVData* UndoData = UndoDocument();
    if (UndoData == nullptr)
      return;
    // The item is already in the undo list, so its destruction is reported as such, and with index
    // -1 because it has no place in the live document.
    if (Action == mvcaDestroy)
      Action = mvcaDestroyInUndoList;
    UndoData->DoControlAction(Action, Item, -1, Document);
    return;
  }
  if (TCustomMVData* Owner = TableOwnerData())
    Owner->DoControlAction(Action, Item, ItemNo, Document);
}

void TMVTableCellData::DoItemAction(TMVItemAction Action, TCustomMVItemInfo* Item, std::string& Text) {
  // The same routing as for control actions: the undo document while detached, else the document
  // holding the table. With neither, the action is dropped.
  TCustomMVData* Target = UndoHolder() != nullptr ? UndoDocument() : TableOwnerData();
  if (Target != nullptr)
    Target->DoItemAction(Action, Item, Text, *this);
}

void TMVTableCellData::GetOrigin(int32_t& X, int32_t& Y) {
  X = 0;
  Y = 0;
  TMVTableItemInfo* Table = GetTable();
  auto* Owner = Table ? Table->FormattedOwner() : nullptr;
  if (Owner == nullptr)
    return;
  // Climbs through nested tables, because an owner that is itself a cell adds its own place. With
  // an owner origin of 10, the table at 5, Left 40 and padding 2, X becomes 57.
  Owner->GetOrigin(X, Y);
  int32_t ItemLeft = 0;
  int32_t ItemTop = 0;
  Owner->GetItemCoords(Table->GetItemNo(), ItemLeft, ItemTop);
  X += ItemLeft + Left + Table->CellHPadding();
  Y += ItemTop + Top + Table->CellVPadding() + GetVAlignOffset();
}

int32_t TMVTableCellData::GetAreaWidth() {
  return Width - 2 * CellHPadding();
}

int32_t TMVTableCellData::GetAreaHeight() {
  return Height - 2 * CellVPadding();
}

int32_t TMVTableCellData::GetHScrollPos() {
  const TMVTableItemInfo* Table = GetTable();
  const int32_t ClientX = Table ? Table->CachedClientX : 0;
  // The cell does not scroll by itself; its place is expressed as a negative scroll position. With
  // CachedClientX 15, padding 5 and Left 40 the result is -60, so content at 0 appears at 60. It
  // relies on the table's cached coordinates, which RefreshOriginCoords renews.
  return -ClientX - CellHPadding() - Left;
}

int32_t TMVTableCellData::GetVScrollPos() {
  const TMVTableItemInfo* Table = GetTable();
  const int32_t ClientY = Table ? Table->CachedClientY : 0;
  return -GetVAlignOffset() - ClientY - CellVPadding() - Top;
}

void TMVTableCellData::RefreshOriginCoords() {
  TMVItemFormattedData::RefreshOriginCoords();
  // The outer document goes first and the table last, so the table refreshes its coordinates after
  // those around it. If the parent is a cell, the same override carries the call further up.
  if (auto* Parent = dynamic_cast<TCustomMVFormattedData*>(GetParentData()))
    Parent->RefreshOriginCoords();
  if (TMVTableItemInfo* Table = GetTable())
    Table->RefreshCoords();
}

void TMVTableCellData::SetFocusedItemNo(int32_t ItemNo) {
  TMVItemFormattedData::SetFocusedItemNo(ItemNo);
  TMVTableItemInfo* Table = GetTable();
  if (Table == nullptr)
    return;
  // Focus is recorded at each level: the item in the cell, the cell in the table, and the table's
  // item in its owner. An owner that is a cell repeats this for its own table.
  Table->GetCellPosition(this, Table->FocusedRow, Table->FocusedCol);
  if (auto* Owner = Table->FormattedOwner())
    Owner->SetFocusedItemNo(Table->GetItemNo());
}

void TMVTableCellData::GetItemBackground(int32_t ItemNo, const TRect& R, bool ContentOnly,
                                         TColor& Color, std::unique_ptr<TBitmap>& Bitmap,
                                         bool& UseBitmap) {
  GetItemBackgroundOf(*this, ItemNo, R, ContentOnly, Color, Bitmap, UseBitmap);
}

void TMVTableCellData::GetItemBackgroundOf(const TCustomMVData& Items, int32_t ItemNo, const TRect& R,
                                           bool ContentOnly, TColor& Color, std::unique_ptr<TBitmap>& Bitmap,
                                           bool& UseBitmap) {
  // Set before the first exit, so an item number out of range leaves no colour and no bitmap in
  // use. Bitmap itself is not reset, hence callers must go by UseBitmap.
  UseBitmap = false;
  Color = clNone;
  if (ItemNo < 0 || ItemNo >= Items.GetItemCount())
    return;
  // The style comes from the cell even when Items is an editor's document.
  const TMVStyle* Style = GetStyle();
  // 1. The paragraph's own background colour.
  if (Style != nullptr) {
    Color = Style->ParaStyles().Items(Items.GetItemParaNo(ItemNo))->Background().Color();
    if (Color != clNone)
      return;
  }
  // 2. A cell inside a table cell selection shows the selection colour.
  if ((State() & mvstAllSelected) != 0 && Style != nullptr) {
    Color = Style->SelColor();
    if (Color != clNone)
      return;
  }
  // 3. The cell's colour; the area is the item's first line in the cell's box.
  Color = FColor;
  const bool CellPicture = FBackground != nullptr && FBackground->HasImage();
  // A plain cell colour settles it unless the cell has a picture, which may have to be drawn over
  // that colour.
  if (!CellPicture && Color != clNone)
    return;
  const auto* Formatted = dynamic_cast<const TCustomMVFormattedData*>(&Items);
  int32_t DrawNo = -1;
  // DrawNo stays -1 for a document that is not formatted; the test below then takes the
  // colour-only path, as there is no rectangle to paint.
  if (Formatted != nullptr)
    Formatted->GetItemFirstDrawItem(ItemNo, DrawNo);
  TMVTableItemInfo* Table = GetTable();
  TCustomMVFormattedData* Owner = Table ? Table->FormattedOwner() : nullptr;
  TMVBackground* TableBack = Table ? Table->TableBackground() : nullptr;
  const bool TablePicture = TableBack != nullptr && TableBack->HasImage();
  const TColor TableColor = Table ? Table->GetEffectiveColor(false) : clNone;
  if (Formatted == nullptr || DrawNo < 0 || DrawNo >= Formatted->DrawItems.Count() ||
      (!CellPicture && !TablePicture)) {
    // No picture anywhere: a colour, or what lies behind the table.
    if (Color == clNone)
      Color = TableColor;
    // The question passes to the document holding the table, with the table's own item number, and
    // its answer is returned unchanged.
    if (Color == clNone && Owner != nullptr)
      Owner->GetItemBackground(Table->GetItemNo(), R, ContentOnly, Color, Bitmap, UseBitmap);
    return;
  }
  const TMVDrawLineInfo& D = *Formatted->DrawItems[DrawNo];
  TRect Area{D.Left, D.Top, D.Left + D.Width, D.Top + D.Height};
  // Narrows the area from the whole line to the item's image inside its spacing.
  if (ContentOnly) {
    const TCustomMVItemInfo& Item = *Items.GetItem(ItemNo);
    const int32_t X = D.Left + Item.GetSpacingX();
    const int32_t Y = D.Top + Item.GetSpacingY();
    Area = TRect{X, Y, X + Item.GetImageWidth(Style), Y + Item.GetImageHeight(Style)};
  }
  // The cell's own items stand inside its padding; an editor's stand in the box, below its top
  // by the alignment offset.
  const bool Edited = &Items != this;
  const int32_t BoxX = Edited ? 0 : CellHPadding();
  // A negative offset of content taller than the cell is treated as 0, so the area starts no
  // higher than the box or its padding.
  const int32_t BoxY = (Edited ? 0 : CellVPadding()) + std::max(0, GetVAlignOffset());
  Area = TRect{Area.Left + BoxX, Area.Top + BoxY, Area.Right + BoxX, Area.Bottom + BoxY};
  if (Area.Width() <= 0 || Area.Height() <= 0)
    return;
  const auto Fill = [](TBitmap& Target, TColor With) {
    if (With == clNone)
      return;
    Target.Canvas().Brush().SetStyle(bsSolid);
    Target.Canvas().Brush().SetColor(TColor(ColorToRGB(With)));
    Target.Canvas().FillRect(TRect{0, 0, Target.Width(), Target.Height()});
  };
  // A bitmap handed in by the caller is reused and resized, which saves an allocation when many
  // items are painted in turn.
  if (Bitmap == nullptr)
    Bitmap = std::make_unique<TBitmap>();
  Bitmap->SetSize(Area.Width(), Area.Height());
  UseBitmap = true;
  // 4. and 5. A coloured cell, or one whose picture covers it, hides what lies behind it.
  const bool CellHidesBehind =
      CellPicture && (Color != clNone || !FBackground->NeedsColorFill());
  if (!CellHidesBehind) {
    // 6. Behind the cell: the table's picture over its colour, or over what lies behind the
    // table when it has neither colour nor an opaque picture.
    const int32_t TableW = Table && Table->Layout ? Table->Layout->TableWidth : Left + Width;
    const int32_t TableH = Table && Table->Layout ? Table->Layout->TableHeight : Top + Height;
    // Area is relative to the cell; adding Left and Top makes it relative to the table. A strip
    // from 5 to 45 in a cell at Left 100 becomes 105 to 145.
    const TRect InTable{Area.Left + Left, Area.Top + Top, Area.Right + Left, Area.Bottom + Top};
    const bool TableHidesBehind =
        TableColor != clNone || (TablePicture && !TableBack->NeedsColorFill());
    if (TableHidesBehind) {
      Fill(*Bitmap, TableColor);
    } else if (Owner != nullptr) {
      TColor BehindColor = clNone;
      std::unique_ptr<TBitmap> Behind;
      bool BehindIsBitmap = false;
      // Asked with ContentOnly false, so the answer describes the whole table item and the strip
      // can be copied from it at InTable.
      Owner->GetItemBackground(Table->GetItemNo(), R, false, BehindColor, Behind, BehindIsBitmap);
      Fill(*Bitmap, BehindColor);
      if (BehindIsBitmap && Behind != nullptr && !Behind->Empty())
        Bitmap->Canvas().CopyRect(TRect{0, 0, Area.Width(), Area.Height()}, Behind->Canvas(), InTable);
    }
    // Drawn against the full table size, so this strip shows the part of the picture that falls
    // behind the cell, not a picture fitted to the cell.
    if (TablePicture)
      TableBack->Draw(Bitmap->Canvas(), InTable, 0, 0, 0, 0, TableW, TableH, clNone, false, false);
  } else {
    // Does nothing for clNone, which is the case where the cell's picture alone covers the area.
    Fill(*Bitmap, Color);
  }
  // 7. The cell's picture over what is there.
  if (CellPicture)
    FBackground->Draw(Bitmap->Canvas(), Area, 0, 0, 0, 0, Width, Height, clNone, false, false);
  // Alongside the bitmap a plain colour is reported too: the cell's, else the table's, which can
  // still be clNone.
  if (Color == clNone)
    Color = TableColor;
}
