// Changing the properties of a table and of its cells. Inside an editor document a change goes
// by the published property name through the editable data, which records the old value first,
// so one record kind serves every ordinal property (and its string variant every string one).
// Outside one the value is stored directly.
#include "engine/tables/TableItem.h"

#include "engine/tables/TableCell.h"
#include "engine/tables/TableUndo.h"
#include "engine/edit/EditMVData.h"
#include "engine/edit/UndoList.h"
#include "engine/layout/FormattedData.h"
#include "engine/model/ItemNativeData.h"
#include "engine/model/MVMemoryStream.h"
#include "platform/ComponentStream.h"
#include "platform/Stream.h"
#include "platform/Exception.h"
#include "platform/PropertyRegistry.h"
#include "platform/graphics/Graphic.h"

#include <string_view>
#include <utility>
#include <vector>

namespace {

// Which part of the layout a table property moves: (name, affects width, affects size).
struct TTablePropertyEffect {
  // The table is searched by this name, and the comparison is exact and case-sensitive.
  std::string_view Name;
  bool AffectsWidth;
  bool AffectsSize;
};
// A property missing from this table counts as moving nothing. A new property that changes the
// layout therefore needs a row here, or its change is recorded with both flags false.
constexpr TTablePropertyEffect TablePropertyEffects[] = {
    {"BestWidth", true, true},       {"BorderWidth", true, true},     {"BorderHSpacing", true, true},
    {"CellBorderWidth", true, true}, {"CellHSpacing", true, true},    {"CellHPadding", true, true},
    {"CellVPadding", true, true},    {"BorderVSpacing", false, true}, {"CellVSpacing", false, true},
};

// "BorderVSpacing" yields (false, true): the size changes but not the width. A name that is not
// listed, such as "BorderColor", yields (false, false). In that case the result's Name only views
// the caller's string and must not outlive it.
TTablePropertyEffect EffectOf(std::string_view Name) {
  for (const TTablePropertyEffect& Effect : TablePropertyEffects)
    if (Effect.Name == Name)
      return Effect;
  return {Name, false, false};
}

// Throws for an unknown name, so callers can use the result without a null check.
const TPropInfo& PublishedProperty(const TPersistent& Object, const std::string& Name) {
  const TPropInfo* Info = Object.Type().FindProperty(Name);
  if (Info == nullptr)
    throw EPropertyError("Property " + Name + " does not exist");
  return *Info;
}

// A value that did not change records nothing: its group goes again (unless a caller's group
// mode keeps it open for more).
void DropEmptyUndoGroup(TMVEditMVData& Data) { Data.UndoHistory->DeleteEmptyLastGroup(); }

// The enumerated cell properties travel as their ordinal, masked to 7 bits.
int32_t EnumValue(int32_t Value) { return Value & 0x7F; }

}  // namespace

// --- The in-document bracket -------------------------------------------------------------------------

TMVTableItemInfo::TPropertyChange::TPropertyChange(TMVTableItemInfo& Table)
    : FTable(Table), FWasInserted(Table.IsInserted()) {
  // With the flag cleared the table counts as outside a document. A setter called back by name
  // then gets false from ChangeThroughUndo and stores the value itself, instead of starting the
  // recorded change again without end. UndoableOwner also answers null from here on, so callers
  // fetch the owner before they create this object.
  FTable.TableState &= uint16_t(~mvtsInserted);
}

TMVTableItemInfo::TPropertyChange::~TPropertyChange() {
  // Only the bracket that cleared the flag sets it again. A nested one finds the table already
  // marked as not inserted and leaves the flag to the outer one. Being a destructor, this also
  // runs when the change throws, so the table does not stay cut off from its document.
  if (FWasInserted)
    FTable.TableState |= mvtsInserted;
  FTable.MarkChanged();
}

// Null has two meanings: the table is not inserted, or its owner is not editable data. In both
// cases callers store the value directly.
TMVEditMVData* TMVTableItemInfo::UndoableOwner() const {
  return IsInserted() ? dynamic_cast<TMVEditMVData*>(OwnerData()) : nullptr;
}

// Gives -1 when no undo can be recorded: no editable owner, no history, or a history limit of 0.
int32_t TMVTableItemInfo::GetUndoItemNo() const {
  const TMVEditMVData* Data = UndoableOwner();
  if (Data == nullptr || Data->UndoHistory == nullptr || Data->UndoHistory->Limit == 0)
    return -1;
  return GetItemNo();
}

// ItemNo is passed by reference because the caller needs the resolved number for the record it
// creates next. An incoming -1 asks for the lookup; a known number skips it.
void TMVTableItemInfo::BeginPropertyUndoGroup(TMVEditMVData& Data, int32_t& ItemNo) {
  if (ItemNo == -1)
    ItemNo = GetItemNo();
  Data.BeginUndoGroup(mvutModifyItem, true);
}

// Opens a group and keeps it open, so the property changes that follow join one undo step. Each
// call needs a matching EndTableChange. Both look the owner up afresh, so the table must still be
// inserted in the same document at the end, or the group mode stays on.
void TMVTableItemInfo::BeginTableChange() {
  if (TMVEditMVData* Data = UndoableOwner()) {
    Data->BeginUndoGroup(mvutModifyItem, true);
    Data->SetUndoGroupMode(true);
  }
}

void TMVTableItemInfo::EndTableChange() {
  TMVEditMVData* Data = UndoableOwner();
  if (Data == nullptr)
    return;
  // Group mode has to end first, because while it is on an empty group is kept open for more
  // changes.
  Data->SetUndoGroupMode(false);
  // A change that was refused or found nothing to do leaves no empty step behind.
  Data->UndoHistory->DeleteEmptyLastGroup();
}

// --- Table properties ----------------------------------------------------------------------------------

bool TMVTableItemInfo::ChangeThroughUndo(const std::string& PropName, int32_t Value) {
  if (!IsInserted())
    return false;
  // The mean of two paddings cannot give two different paddings back: each changes by itself.
  if (PropName == "CellPadding") {
    // With paddings of 2 and 6 the mean is 4, and writing 4 back to both would lose the original
    // pair.
    SetCellHPadding(Value);
    SetCellVPadding(Value);
    return true;
  }
  const TTablePropertyEffect Effect = EffectOf(PropName);
  SetTableIntProperty(PropName, Value, Effect.AffectsWidth, Effect.AffectsSize);
  return true;
}

void TMVTableItemInfo::SetTableIntProperty(const std::string& PropName, int32_t Value, bool AffectWidth,
                                           bool AffectSize) {
  // Looked up before the bracket and the undo group exist, so an unknown name throws with nothing
  // changed or opened.
  const TPropInfo& Info = PublishedProperty(*this, PropName);
  // Must come before the bracket below, which makes UndoableOwner return null.
  TMVEditMVData* Data = UndoableOwner();
  TPropertyChange Change(*this);  // the setter, called back by name, stores the value
  if (Data == nullptr) {
    // Also reached when the table is inserted in a document that cannot be edited. The setter
    // called by SetOrd finds the inserted flag cleared and stores the value.
    Info.SetOrd(*this, Value);
    return;
  }
  int32_t ItemNo = -1;
  BeginPropertyUndoGroup(*Data, ItemNo);
  // The size flag goes before the width flag here, the reverse of this method's own parameters.
  // Both are bool, so the compiler would not notice a swap.
  Data->SetItemIntPropertyWithUndo(ItemNo, std::make_unique<TMVUndoModifyTableIntProperty>(), AffectSize,
                                   AffectWidth, Value, PropName);
  DropEmptyUndoGroup(*Data);
  if (auto* Formatted = FormattedOwner())
    Formatted->Refresh();
}

// --- Cell properties -----------------------------------------------------------------------------------

void TMVTableItemInfo::SetCellIntProperty(int32_t ItemNo, const std::string& PropName, int32_t Value, int32_t Row,
                                          int32_t Col, bool AffectWidth, bool AffectSize) {
  TMVTableCellData* Cell = GetCell(Row, Col);
  TMVEditMVData* Data = UndoableOwner();
  TPropertyChange Change(*this);
  if (Data == nullptr) {
    // Outside an editable document the published setter is called on the cell itself, not on the
    // table.
    PublishedProperty(*Cell, PropName).SetOrd(*Cell, Value);
    return;
  }
  BeginPropertyUndoGroup(*Data, ItemNo);
  // The record is given the row and column of the cell, since the item number alone identifies
  // just the table.
  Data->SetItemIntPropertyWithUndo(ItemNo, TMVUndoModifyCellIntProperty::ForCell(Row, Col), AffectSize, AffectWidth,
                                   Value, PropName);
  DropEmptyUndoGroup(*Data);
}

// Works like SetCellIntProperty but passes no layout flags, as the string properties set here do
// not go with a width or size change.
void TMVTableItemInfo::SetCellStrProperty(int32_t ItemNo, const std::string& PropName, const std::string& Value,
                                          int32_t Row, int32_t Col) {
  TMVTableCellData* Cell = GetCell(Row, Col);
  TMVEditMVData* Data = UndoableOwner();
  TPropertyChange Change(*this);
  if (Data == nullptr) {
    PublishedProperty(*Cell, PropName).SetStr(*Cell, Value);
    return;
  }
  BeginPropertyUndoGroup(*Data, ItemNo);
  Data->SetItemStrPropertyWithUndo(ItemNo, TMVUndoModifyCellStrProperty::ForCell(Row, Col), Value, PropName);
  DropEmptyUndoGroup(*Data);
}

// The two flags at the end of these calls are width, then size. A best width affects both.
void TMVTableItemInfo::SetCellBestWidthWithUndo(int32_t ItemNo, int32_t Value, int32_t Row, int32_t Col) {
  SetCellIntProperty(ItemNo, "BestWidth", Value, Row, Col, true, true);
}
// A height leaves the width alone, so only the size flag is set.
void TMVTableItemInfo::SetCellBestHeightWithUndo(int32_t ItemNo, int32_t Value, int32_t Row, int32_t Col) {
  SetCellIntProperty(ItemNo, "BestHeight", Value, Row, Col, false, true);
}
void TMVTableItemInfo::SetCellVAlignWithUndo(int32_t ItemNo, TMVCellVAlign Value, int32_t Row, int32_t Col) {
  SetCellIntProperty(ItemNo, "VAlign", EnumValue(Value), Row, Col, false, true);
}
// Colors are repainted without moving anything, hence both flags are false.
void TMVTableItemInfo::SetCellColorWithUndo(int32_t ItemNo, TColor Value, int32_t Row, int32_t Col) {
  SetCellIntProperty(ItemNo, "Color", int32_t(Value), Row, Col, false, false);
}
void TMVTableItemInfo::SetCellBackgroundStyleWithUndo(int32_t ItemNo, TMVItemBackgroundStyle Value, int32_t Row,
                                                      int32_t Col) {
  SetCellIntProperty(ItemNo, "BackgroundStyle", EnumValue(Value), Row, Col, false, false);
}
void TMVTableItemInfo::SetCellBorderColorWithUndo(int32_t ItemNo, TColor Value, int32_t Row, int32_t Col) {
  SetCellIntProperty(ItemNo, "BorderColor", int32_t(Value), Row, Col, false, false);
}
void TMVTableItemInfo::SetCellBorderLightColorWithUndo(int32_t ItemNo, TColor Value, int32_t Row, int32_t Col) {
  SetCellIntProperty(ItemNo, "BorderLightColor", int32_t(Value), Row, Col, false, false);
}
void TMVTableItemInfo::SetCellBackgroundFileNameWithUndo(int32_t ItemNo, const std::string& Value, int32_t Row,
                                                         int32_t Col) {
  SetCellStrProperty(ItemNo, "BackgroundImageFileName", Value, Row, Col);
}
void TMVTableItemInfo::SetCellHintWithUndo(int32_t ItemNo, const std::string& Value, int32_t Row, int32_t Col) {
  SetCellStrProperty(ItemNo, "Hint", Value, Row, Col);
}

// The setters without an item number pass -1 and leave the lookup to BeginPropertyUndoGroup.
void TMVTableItemInfo::SetCellBestWidth(int32_t Value, int32_t Row, int32_t Col) {
  SetCellBestWidthWithUndo(-1, Value, Row, Col);
}
void TMVTableItemInfo::SetCellBestHeight(int32_t Value, int32_t Row, int32_t Col) {
  SetCellBestHeightWithUndo(-1, Value, Row, Col);
}
void TMVTableItemInfo::SetCellVAlign(TMVCellVAlign Value, int32_t Row, int32_t Col) {
  SetCellVAlignWithUndo(-1, Value, Row, Col);
}
void TMVTableItemInfo::SetCellColor(TColor Value, int32_t Row, int32_t Col) { SetCellColorWithUndo(-1, Value, Row, Col); }
void TMVTableItemInfo::SetCellBackgroundStyle(TMVItemBackgroundStyle Value, int32_t Row, int32_t Col) {
  SetCellBackgroundStyleWithUndo(-1, Value, Row, Col);
}
void TMVTableItemInfo::SetCellBorderColorAt(TColor Value, int32_t Row, int32_t Col) {
  SetCellBorderColorWithUndo(-1, Value, Row, Col);
}
void TMVTableItemInfo::SetCellBorderLightColorAt(TColor Value, int32_t Row, int32_t Col) {
  SetCellBorderLightColorWithUndo(-1, Value, Row, Col);
}
void TMVTableItemInfo::SetCellVisibleBorders(bool Left, bool Top, bool Right, bool Bottom, int32_t Row, int32_t Col) {
  SetVisibleBordersWithUndo(-1, Left, Top, Right, Bottom, Row, Col);
}

void TMVTableItemInfo::SetVisibleBordersWithUndo(int32_t ItemNo, bool Left, bool Top, bool Right, bool Bottom,
                                                 int32_t Row, int32_t Col) {
  // A reference to the cell's live borders, not a copy. The old sides must be read into the record
  // before SetValues overwrites them.
  TMVBooleanRect& Borders = GetCell(Row, Col)->VisibleBorders();
  // Leaving before a group is opened means there is no empty group to drop afterwards.
  if (Borders.IsEqualToValues(Left, Top, Right, Bottom))
    return;
  if (TMVEditMVData* Data = UndoableOwner()) {
    BeginPropertyUndoGroup(*Data, ItemNo);
    // The record may be null, in which case the borders still change but without a record. Both
    // layout flags are false.
    if (auto* Record = CreateTableUndoRecord<TMVUndoModifyVisibleBorders>(Data, ItemNo, false, false)) {
      Record->Row = Row;
      Record->Col = Col;
      Record->Left = Borders.Left();
      Record->Top = Borders.Top();
      Record->Right = Borders.Right();
      Record->Bottom = Borders.Bottom();
    }
  }
  // Written straight into the cell with no setter called by name, so no TPropertyChange is needed
  // and the table is marked as changed by hand.
  Borders.SetValues(Left, Top, Right, Bottom);
  MarkChanged();
}

// --- Background images ---------------------------------------------------------------------------------

std::unique_ptr<TGraphic> TMVTableItemInfo::TakeBackgroundImage() {
  TMVBackground* Background = TableBackground();
  if (Background == nullptr || Background->Picture == nullptr)
    return nullptr;
  Background->ImageCopy.reset();
  // The picture must be moved out before the next call, which may delete the background object.
  // Background must not be used after that.
  std::unique_ptr<TGraphic> Image = std::move(Background->Picture);
  AdoptBackgroundImage(nullptr);  // drops an emptied background
  return Image;
}

// Counterpart of TakeBackgroundImage: ownership of the picture goes back to the table, and null
// leaves it without one.
void TMVTableItemInfo::RestoreBackgroundImage(std::unique_ptr<TGraphic> Image) {
  AdoptBackgroundImage(std::move(Image));
}

// Does for one cell what TakeBackgroundImage does for the table, with the same order: move the
// picture out first, then let the cell adopt null.
std::unique_ptr<TGraphic> TMVTableItemInfo::TakeCellBackgroundImage(TMVTableCellData& Cell) {
  TMVBackground* Background = Cell.CellBackground();
  if (Background == nullptr || Background->Picture == nullptr)
    return nullptr;
  Background->ImageCopy.reset();
  std::unique_ptr<TGraphic> Image = std::move(Background->Picture);
  Cell.AdoptBackgroundImage(nullptr);
  return Image;
}

// The return value means the same as in ChangeThroughUndo: true tells the setter that nothing is
// left to do.
bool TMVTableItemInfo::ChangeImageThroughUndo(const TGraphic* Graphic) {
  if (!IsInserted())
    return false;
  // Compares pointers, not contents, so an equal picture in another object counts as a change.
  // Null against null is no change. The test also ensures that Graphic is not the very picture
  // that would be moved into the record below.
  if (Graphic == BackgroundImage())
    return true;
  TMVEditMVData* Data = UndoableOwner();
  TPropertyChange Change(*this);  // the setter below stores the picture
  int32_t ItemNo = -1;
  if (Data != nullptr) {
    BeginPropertyUndoGroup(*Data, ItemNo);
    if (auto* Record = CreateTableUndoRecord<TMVUndoModifyBackgroundImage>(Data, ItemNo, false, false))
      Record->Image = TakeBackgroundImage();
  }
  // Runs after the old picture has been taken, since setting the new one first would put the new
  // picture in the record.
  SetBackgroundImage(Graphic);
  return true;
}

// Stores through the cell itself, so unlike the table's version it needs no bracket. The old
// picture moves into the record before the new one is set, and MarkChanged is called explicitly.
void TMVTableItemInfo::SetCellBackgroundImage(const TGraphic* Graphic, int32_t Row, int32_t Col) {
  TMVTableCellData* Cell = GetCell(Row, Col);
  if (Graphic == Cell->BackgroundImage())
    return;
  int32_t ItemNo = -1;
  if (TMVEditMVData* Data = UndoableOwner()) {
    BeginPropertyUndoGroup(*Data, ItemNo);
    if (auto* Record = CreateTableUndoRecord<TMVUndoModifyBackgroundImage>(Data, ItemNo, false, false)) {
      Record->Row = Row;
      Record->Col = Col;
      Record->Image = TakeCellBackgroundImage(*Cell);
    }
  }
  Cell->SetBackgroundImage(Graphic);
  MarkChanged();
}

// --- Streaming the background picture ------------------------------------------------------------------

void TMVTableItemInfo::ReadLengthBlock(TStream& Stream, TMVMemoryStream& Block) {
  // Held in 64 bits so that a length such as 0xFFFFFFFF stays 4294967295 and fails the check
  // below, instead of turning into -1 and passing it.
  const int64_t Length = Stream.ReadUInt32LE();
  if (Length > Stream.Remaining())
    throw EReadError("Stream read error");
  if (Length > 0)  // CopyFrom takes 0 as "the whole stream"
    Block.CopyFrom(Stream, Length);
  // Copying leaves the position at the end; readers of the block expect to start at its beginning.
  Block.SetPosition(0);
}

void TMVTableItemInfo::DefineProperties(TFiler& Filer) {
  TMVFullLineItemInfo::DefineProperties(Filer);
  const TGraphic* Image = BackgroundImage();
  Filer.DefineBinaryProperty(
      "BackgroundImg",
      [this](TStream& Stream) {
        // An empty property yields null, and the present background is then left as it is.
        if (std::unique_ptr<TGraphic> Read = ReadClassedGraphic(Stream))
          AdoptBackgroundImage(std::move(Read));
      },
      [this](TStream& Stream) { WriteClassedGraphic(Stream, *BackgroundImage()); },
      Image != nullptr && !Image->Empty());
}

// Layout: a 4-byte little-endian length, the class name, another 4-byte length, the picture data.
// A 7-letter class name with 100 bytes of data takes 4 + 7 + 4 + 100 = 115 bytes.
// ReadClassedGraphic must be changed together with this.
void TMVTableItemInfo::WriteClassedGraphic(TStream& Stream, TGraphic& Graphic) {
  const std::string ClassName = Graphic.ClassName();
  Stream.WriteUInt32LE(uint32_t(ClassName.size()));
  Stream.WriteString(ClassName);
  // The picture is saved to memory first because its length has to be written ahead of its data.
  TMVMemoryStream Data;
  Graphic.SaveToStream(Data);
  Stream.WriteUInt32LE(uint32_t(Data.Size()));
  Stream.WriteBuffer(Data.Memory(), Data.Size());
}

std::unique_ptr<TGraphic> TMVTableItemInfo::ReadClassedGraphic(TStream& Stream) {
  // Nothing stored means no picture, which is not an error. An unknown class name or a length
  // beyond the end of the stream throws instead.
  if (Stream.Position() >= Stream.Size())
    return nullptr;
  TMVMemoryStream Name;
  ReadLengthBlock(Stream, Name);
  const std::string ClassName(static_cast<const char*>(Name.Memory()), size_t(Name.Size()));
  std::unique_ptr<TGraphic> Image = mvx::MVFCreateGraphic(ClassName);
  if (Image == nullptr)
    throw EClassNotFound("Class " + ClassName + " not found");
  TMVMemoryStream Data;
  // Loading from a separate block keeps the graphic's loader from reading past its own data, and
  // leaves the outer stream just behind the block however much the loader consumes.
  ReadLengthBlock(Stream, Data);
  Image->LoadFromStream(Data);
  return Image;
}

// --- Copying properties --------------------------------------------------------------------------------

void TMVTableItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  TMVFullLineItemInfo::AssignProperties(Source);
  const auto* Table = dynamic_cast<const TMVTableItemInfo*>(&Source);
  // From an item of another kind only the inherited properties can be copied.
  if (Table == nullptr)
    return;
  SetOptions(Table->Options());
  SetPrintOptions(Table->PrintOptions());
  SetBestWidth(Table->BestWidth());
  SetColor(Table->Color());
  SetBackgroundImage(Table->BackgroundImage());
  SetBackgroundStyle(Table->BackgroundStyle());
  SetBackgroundImageFileName(Table->BackgroundImageFileName());
  SetHeadingRowCount(Table->HeadingRowCount());
  SetTextRowSeparator(Table->TextRowSeparator());
  SetTextColSeparator(Table->TextColSeparator());
  AssignBorderProperties(*Table);
}

void TMVTableItemInfo::AssignBorderProperties(const TMVTableItemInfo& Table) {
  SetBorderWidth(Table.BorderWidth());
  SetBorderColor(Table.BorderColor());
  SetBorderLightColor(Table.BorderLightColor());
  SetBorderStyle(Table.BorderStyle());
  SetBorderVSpacing(Table.BorderVSpacing());
  SetBorderHSpacing(Table.BorderHSpacing());
  SetCellBorderWidth(Table.CellBorderWidth());
  SetCellBorderColor(Table.CellBorderColor());
  SetCellBorderLightColor(Table.CellBorderLightColor());
  // The two paddings are copied separately because their mean would make unequal ones equal.
  SetCellHPadding(Table.CellHPadding());
  SetCellVPadding(Table.CellVPadding());
  SetCellBorderStyle(Table.CellBorderStyle());
  SetVRuleWidth(Table.VRuleWidth());
  SetVRuleColor(Table.VRuleColor());
  SetHRuleWidth(Table.HRuleWidth());
  SetHRuleColor(Table.HRuleColor());
  SetCellVSpacing(Table.CellVSpacing());
  SetCellHSpacing(Table.CellHSpacing());
  SetVOutermostRule(Table.VOutermostRule());
  SetHOutermostRule(Table.HOutermostRule());
}

// Copies the look of Source to one cell. In an editable document this takes several recorded
// changes; a caller that wants them as one undo step puts the call between BeginTableChange and
// EndTableChange. RowCount and ColCount must not be 0 when DivideBestSize is set.
void TMVTableItemInfo::AssignCellPropertiesWithUndo(int32_t ItemNo, int32_t Row, int32_t Col,
                                                    const TMVTableCellData& Source, bool DivideBestSize,
                                                    int32_t RowCount, int32_t ColCount) {
  TMVTableCellData* Cell = GetCell(Row, Col);
  TMVEditMVData* Data = UndoableOwner();
  if (Data == nullptr) {
    Cell->AssignProperties(Source, DivideBestSize, RowCount, ColCount);
    MarkChanged();
    return;
  }
  const TMVBooleanRect& Borders = Source.VisibleBorders();
  SetVisibleBordersWithUndo(ItemNo, Borders.Left(), Borders.Top(), Borders.Right(), Borders.Bottom(), Row, Col);
  // Takes no item number, so it looks up the table's number again.
  SetCellBackgroundImage(Source.BackgroundImage(), Row, Col);
  SetCellStrProperty(ItemNo, "BackgroundImageFileName", Source.BackgroundImageFileName(), Row, Col);
  SetCellStrProperty(ItemNo, "Hint", Source.Hint(), Row, Col);
  // These ordinal values share one record, so undoing it restores them together.
  std::vector<std::pair<std::string, int32_t>> Values = {{"Color", int32_t(Source.Color())},
                                                         {"BorderColor", int32_t(Source.BorderColor())},
                                                         {"BorderLightColor", int32_t(Source.BorderLightColor())},
                                                         {"VAlign", EnumValue(Source.VAlign())},
                                                         {"BackgroundStyle", EnumValue(Source.BackgroundStyle())}};
  if (DivideBestSize) {
    // Integer division drops the remainder: a best width of 100 over 3 columns gives 33 for the
    // cell. Without DivideBestSize the cell's own best width and height are not touched on this
    // path.
    Values.emplace_back("BestWidth", Source.BestWidth() / ColCount);
    Values.emplace_back("BestHeight", Source.BestHeight() / RowCount);
  }
  // Created only now because the calls above each ask UndoableOwner for themselves. Under this
  // bracket they would get null and change the cell without recording anything.
  TPropertyChange Change(*this);
  BeginPropertyUndoGroup(*Data, ItemNo);
  // DivideBestSize serves as both the size and the width flag, since the best width and height are
  // in the list only when it is set.
  Data->SetItemIntPropertiesWithUndo(ItemNo, TMVUndoModifyCellIntProperties::ForCell(Row, Col), DivideBestSize,
                                     DivideBestSize, Values);
  DropEmptyUndoGroup(*Data);
}
