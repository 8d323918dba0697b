#include "engine/tables/TableCell.h"

#include <algorithm>

#include "engine/tables/TableCellPrinting.h"
#include "engine/tables/TableInplaceEdit.h"
#include "engine/tables/TableItem.h"
#include "engine/tables/TableNativeFormat.h"
#include "engine/tables/TableStorage.h"
#include "engine/layout/MarrowView.h"
#include "engine/layout/ViewerData.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeRecords.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/TextItem.h"
#include "platform/ComponentStream.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/PropertyRegistry.h"
#include "platform/graphics/Graphic.h"

// Construction ----------------------------------------------------------------------------------

TMVTableCellData::TMVTableCellData(TMVTableRow* OwningRow) : TMVItemFormattedData(OwningRow) {
  SetState(0);
  AddTextNoTag("", 0, 0);  // a cell is never itemless
}

TMVTableCellData::~TMVTableCellData() {
  FBackground.reset();
  Clear();
}

const TTypeInfo& TMVTableCellData::StaticType() {
  using T = TMVTableCellData;
  return mvx::DefineType<T, TPersistent>("TMVTableCellData", [](auto& B) {
    B.Color("Color", &T::Color, &T::SetColor, clNone);
    B.Color("BorderColor", &T::BorderColor, &T::SetBorderColor, clNone);
    B.Color("BorderLightColor", &T::BorderLightColor, &T::SetBorderLightColor, clNone);
    B.Integer("BestWidth", &T::BestWidth, &T::SetBestWidth, 0);
    B.Integer("BestHeight", &T::BestHeight, &T::SetBestHeight, 0);
    B.Object("VisibleBorders", [](const T& Cell) {
       return &const_cast<T&>(Cell).VisibleBorders();
     }).Stored = [](const TPersistent& O) {
      return !static_cast<const T&>(O).VisibleBorders().IsAll(true);
    };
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
  Filer.DefineBinaryProperty(
      "Data", [this](TStream& Stream) { ReadSubDocument(Stream); },
      [this](TStream& Stream) { WriteSubDocument(Stream); }, HasContent(true) && !NoStore);
  const bool HasImage =
      !NoStore && FBackground != nullptr && BackgroundImage() != nullptr && !BackgroundImage()->Empty();
  Filer.DefineBinaryProperty(
      "BackgroundImg", [this](TStream& Stream) { ReadBackgroundImage(Stream); },
      [this](TStream& Stream) { WriteBackgroundImage(Stream); }, HasImage);
}

void TMVTableCellData::WriteSubDocument(TStream& Stream) {
  TMVMemoryStream Document;
  // One printed page of the table being written: a cut cell holds what the page shows of it.
  const TMVTableItemInfo* Table = GetTable();
  const TMVTableStreamSaveInfo* Info = Table != nullptr ? Table->SaveInfo : nullptr;
  TCellPtblMVData* Copy = Info != nullptr && Info->SavePart != nullptr ? Info->SaveCellCopy : nullptr;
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
  Clear();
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
  if (std::unique_ptr<TGraphic> Image = TMVTableItemInfo::ReadClassedGraphic(Stream))
    AdoptBackgroundImage(std::move(Image));
}

// Properties ------------------------------------------------------------------------------------

void TMVTableCellData::SetColor(TColor Value) {
  FColor = Value;
  auto* Editor = static_cast<TMVTableInplaceEdit*>(CellEditor);
  TMVTableItemInfo* Table = GetTable();
  if (Editor == nullptr || Editor->Cell() != this || Table == nullptr)
    return;
  Editor->SetColor(Table->GetCellColor(*this));
  Editor->Transparent = Table->IsCellTransparent(*this);
}

TGraphic* TMVTableCellData::BackgroundImage() const {
  return FBackground ? FBackground->GetImage() : nullptr;
}

void TMVTableCellData::SetBackgroundImage(const TGraphic* Graphic) {
  if (Graphic == BackgroundImage())
    return;
  AdoptBackgroundImage(Graphic ? Graphic->Clone() : nullptr);
}

void TMVTableCellData::AdoptBackgroundImage(std::unique_ptr<TGraphic> Graphic) {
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
  if (Graphic != nullptr && Background != nullptr && Graphic.get() == Background->GetImage()) {
    Graphic.release();  // already ours
    return false;
  }
  if (Background == nullptr) {
    if (Graphic == nullptr || Graphic->Empty())
      return false;
    Background = std::make_unique<TMVBackground>();
  }
  Background->AssignImage(std::move(Graphic), Owner, false);
  DropEmptyItemBackground(Background);
  return true;
}

bool mvx::SetItemBackgroundStyle(std::unique_ptr<TMVBackground>& Background,
                                 TMVItemBackgroundStyle Value) {
  const TMVItemBackgroundStyle Old = Background ? Background->GetItemBackgroundStyle() : mvbsColor;
  if (Value == Old)
    return false;
  if (Background == nullptr)
    Background = std::make_unique<TMVBackground>();
  Background->SetItemBackgroundStyle(Value);
  DropEmptyItemBackground(Background);
  return true;
}

void mvx::DropEmptyItemBackground(std::unique_ptr<TMVBackground>& Background) {
  if (Background == nullptr)
    return;
  const TGraphic* Image = Background->GetImage();
  if (Background->GetItemBackgroundStyle() == mvbsColor && (Image == nullptr || Image->Empty()))
    Background.reset();
}

void TMVTableCellData::BackgroundChanged() {
  if (auto* Editor = static_cast<TMVTableInplaceEdit*>(CellEditor); Editor != nullptr && Editor->Cell() == this)
    Editor->Invalidate();
}

void TMVTableCellData::AssignProperties(const TMVTableCellData& Source, bool DivideBestSize,
                                        int32_t RowCount, int32_t ColCount) {
  FColor = Source.FColor;
  FBorderColor = Source.FBorderColor;
  FBorderLightColor = Source.FBorderLightColor;
  FVisibleBorders.Assign(&Source.FVisibleBorders);
  FVAlign = Source.FVAlign;
  SetBackgroundImage(Source.BackgroundImage());
  SetBackgroundStyle(Source.BackgroundStyle());
  FBackgroundImageFileName = Source.FBackgroundImageFileName;
  FHint = Source.FHint;
  if (!DivideBestSize)
    return;
  // Integer division truncating toward zero: -100 over 3 columns is -33.
  FBestWidth = ColCount > 0 ? Source.FBestWidth / ColCount : Source.FBestWidth;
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
  Count = std::clamp(Count, 0, GetItemCount());
  if (Count == 0)
    return Result;
  Deselect(nullptr, false);
  ResetFormatting();
  TMVItemEntries& Items = Entries();
  const size_t First = Items.size() - size_t(Count);
  Result.reserve(size_t(Count));
  for (size_t I = First; I < Items.size(); ++I) {
    TCustomMVItemInfo* Item = Items[I].Item.get();
    // The chain of this document lets go of the checkpoint; the item carries it on.
    if (TMVCPInfo* Checkpoint = Item->Checkpoint) {
      UnlinkCheckpoint(Checkpoint, true);
      Item->Checkpoint = Checkpoint;
    }
    Result.emplace_back(std::move(Items[I].Text), std::move(Items[I].Item));
  }
  Items.erase(Items.begin() + std::ptrdiff_t(First), Items.end());
  return Result;
}

// Place in the table ----------------------------------------------------------------------------

TMVTableRow* TMVTableCellData::OwnerRow() const {
  return static_cast<TMVTableRow*>(OwnerList());
}

TMVTableItemInfo* TMVTableCellData::GetTable() const {
  const TMVTableRow* Row = OwnerRow();
  if (UndoHolder != nullptr || Row == nullptr || Row->Rows == nullptr)
    return nullptr;
  return Row->Rows->OwnerTable;
}

TCustomMVData* TMVTableCellData::TableOwnerData() const {
  const TMVDataList* List = OwnerList();
  return List ? List->GetOwnerMVData() : nullptr;
}

void TMVTableCellData::CellPosition(int32_t& Row, int32_t& Col) const {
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
  auto* Editor = static_cast<TMVTableInplaceEdit*>(CellEditor);
  return Editor != nullptr && Editor->Cell() == this ? &Editor->EditData() : nullptr;
}

int32_t TMVTableCellData::GetVAlignOffset() const {
  const TCustomMVFormattedData* Edited = EditedDocument();
  const int32_t ContentHeight = Edited != nullptr ? Edited->DocumentHeight : DocumentHeight;
  // The editor's document has the padding inside it already.
  const int32_t Padding = Edited != nullptr ? 0 : CellVPadding();
  switch (GetEffectiveVAlign()) {
  case mvcMiddle:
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
  if (FBestHeight == 0 || !UseBestHeight) {
    const TCustomMVFormattedData* Edited = EditedDocument();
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
    return MulDiv(Indents, Resolution->DevicePixelsPerInchX, Resolution->ScreenPixelsPerInchX);
  }
  TMVFormatScale Scale;
  if (Resolution != nullptr)
    Scale.Resolution = *Resolution;
  const int32_t Result = Content.CalculateMinDocWidth(0, Resolution ? &Scale : nullptr, Canvas);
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
  for (int32_t I = 0; I < GetItemCount(); ++I)
    GetItem(I)->MovingToUndoList(I, this);
  UndoDocument = GetAbsoluteRootData();
  if (UndoDocument == this)
    UndoDocument = nullptr;
  UndoHolder = UndoRecord;
  SetOwnerList(nullptr);
}

void TMVTableCellData::ReattachFromUndo() {
  UndoHolder = nullptr;
  UndoDocument = nullptr;
  for (int32_t I = 0; I < GetItemCount(); ++I)
    GetItem(I)->MovingFromUndoList(I, this);
}

// Document answers ------------------------------------------------------------------------------

TMVOptions TMVTableCellData::GetOptions() const {
  TMVOptions Result;
  if (UndoHolder != nullptr) {
    if (UndoDocument != nullptr)
      Result = UndoDocument->GetOptions();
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
  DoControlAction(Action, Item, ItemNo, *this);
}

void TMVTableCellData::DoControlAction(TMVControlAction Action, TCustomMVItemInfo* Item, int32_t ItemNo,
                                       TCustomMVData& Document) {
  if (UndoHolder != nullptr) {
    if (UndoDocument == nullptr)
      return;
    if (Action == mvcaDestroy)
      Action = mvcaDestroyInUndoList;
    UndoDocument->DoControlAction(Action, Item, -1, Document);
    return;
  }
  if (TCustomMVData* Owner = TableOwnerData())
    Owner->DoControlAction(Action, Item, ItemNo, Document);
}

void TMVTableCellData::DoItemAction(TMVItemAction Action, TCustomMVItemInfo* Item, std::string& Text) {
  TCustomMVData* Target = UndoHolder != nullptr ? UndoDocument : TableOwnerData();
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
  return -ClientX - CellHPadding() - Left;
}

int32_t TMVTableCellData::GetVScrollPos() {
  const TMVTableItemInfo* Table = GetTable();
  const int32_t ClientY = Table ? Table->CachedClientY : 0;
  return -GetVAlignOffset() - ClientY - CellVPadding() - Top;
}

void TMVTableCellData::RefreshOriginCoords() {
  TMVItemFormattedData::RefreshOriginCoords();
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
  UseBitmap = false;
  Color = clNone;
  if (ItemNo < 0 || ItemNo >= Items.GetItemCount())
    return;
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
  // 3. The cell's colour, then what lies behind the cell: the table's colour.
  Color = FColor;
  if (Color != clNone)
    return;
  if (const TMVTableItemInfo* Table = GetTable())
    Color = Table->GetEffectiveColor(false);
  if (Color != clNone)
    return;
  // 4. Transparent table and cell: the owner document's background behind the table.
  // FIXME: background pictures of the cell and the table are drawn into Bitmap by table drawing.
  TMVTableItemInfo* Table = GetTable();
  if (auto* Owner = Table ? Table->FormattedOwner() : nullptr)
    Owner->GetItemBackground(Table->GetItemNo(), R, ContentOnly, Color, Bitmap, UseBitmap);
}
