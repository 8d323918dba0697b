// The editor's public editing operations: each forwards to the cell editor being edited where
// it acts on the caret, asks permission, opens its undo group and runs one operation of the
// editable data, then reports the change.
#include <utility>

#include "engine/edit/EditMVData.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/edit/UndoList.h"
#include "engine/model/ControlItem.h"
#include "engine/model/FormatSupport.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/MVStyle.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "engine/model/TextPrimitives.h"

// --- Insertions ---

bool TCustomMarrowViewEdit::InsertItemWithBracket(std::unique_ptr<TCustomMVItemInfo> Item, std::string Text,
                                                  bool FireTextEdit) {
  // Once BeginInsertion has agreed, EndInsertion must follow on every way out, including an
  // exception; after a refusal there is nothing to close.
  if (!BeginInsertion())
    return false;  // Item is freed here
  bool Inserted = false;
  try {
    std::string Extra;
    // The paragraph style has to be set before the item is moved away in the next statement.
    Item->ParaNo = GetCurParaStyle();
    Inserted = EditData().InsertItemAtCaret(std::move(Item), Text, FireTextEdit, false, false, Extra);
  } catch (...) {
    EndInsertion();
    throw;
  }
  EndInsertion();
  return Inserted;
}

bool TCustomMarrowViewEdit::InsertTaggedText(const std::string& Text, const TMVTag& Tag) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->InsertTaggedText(Text, Tag);
  TMVEditMVData& Data = EditData();
  const int32_t StyleNo = GetStoredCurTextStyle();
  // The item is made for the data that will receive it, which is why the nested editor had its
  // turn before anything was built.
  std::unique_ptr<TCustomMVItemInfo> Item = CreateMVItemByStyleNo(StyleNo, &Data);
  Item->Tag = Tag;
  // Tabs are expanded while the text is still in its code page form; after the conversion below it
  // is raw Unicode bytes. Without a style sheet the count passed is 0.
  std::string Expanded = mvx::ExpandTabs(Text, Style() != nullptr ? Style()->SpacesInTab() : 0);
  // The stored style number may be negative or lie beyond the sheet, so it is checked before it is
  // used as an index. Conversion and mvioUnicode belong together: the option tells how the item's
  // bytes are to be read, and one without the other would garble the text.
  if (Style() != nullptr && StyleNo >= 0 && StyleNo < Style()->TextStyles().Count() &&
      Style()->TextStyles().Items(StyleNo)->Unicode()) {
    Expanded = AnsiToRawUnicode(Data.GetStyleCodePage(StyleNo), Expanded);
    Item->ItemOptions |= mvioUnicode;
  }
  return InsertItemWithBracket(std::move(Item), std::move(Expanded), true);
}

bool TCustomMarrowViewEdit::InsertItem(const std::string& Name, std::unique_ptr<TCustomMVItemInfo> Item) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->InsertItem(Name, std::move(Item));
  return InsertItemWithBracket(std::move(Item), Name, false);
}

bool TCustomMarrowViewEdit::InsertBreak(uint8_t Width, uint8_t BreakStyle, TColor Color) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->InsertBreak(Width, BreakStyle, Color);
  return InsertItemWithBracket(std::make_unique<TMVBreakItemInfo>(&EditData(), Width, BreakStyle, Color), "", false);
}

bool TCustomMarrowViewEdit::InsertPicture(const std::string& Name, std::unique_ptr<TGraphic> Graphic,
                                          TMVVAlign VAlign) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->InsertPicture(Name, std::move(Graphic), VAlign);
  auto Item = std::make_unique<TMVGraphicItemInfo>(&EditData(), std::move(Graphic), VAlign);
  // The picture is prepared for the palette the control works in.
  Item->UpdatePaletteInfo(DoInPaletteMode(), false, Palette());
  return InsertItemWithBracket(std::move(Item), Name, false);
}

bool TCustomMarrowViewEdit::InsertControl(const std::string& Name, std::unique_ptr<IMVControl> Control,
                                          TMVVAlign VAlign) {
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    return Nested->InsertControl(Name, std::move(Control), VAlign);
  // The control is hidden before it gets its parent, so that it does not appear at a place the
  // layout has not chosen.
  Control->SetVisible(false);
  Control->SetParent(EditData().GetControl());
  return InsertItemWithBracket(std::make_unique<TMVControlItemInfo>(&EditData(), std::move(Control), VAlign), Name,
                               false);
}

void TCustomMarrowViewEdit::AdjustControlItem(const IMVControl* Control) {
  // There is no return after the nested call: the control is found by identity and not by the
  // caret, so each level of nesting searches its own document.
  if (TCustomMarrowViewEdit* Nested = GetNestedEditor())
    Nested->AdjustControlItem(Control);
  TMVEditMVData& Data = EditData();
  const int32_t ItemNo = Data.FindControlItemNo(Control);
  if (ItemNo >= 0 && Data.GetItem(ItemNo)->ItemClass().InheritsFrom(TMVControlItemInfo::ClassInfo))
    Data.AdjustControlItem(ItemNo);
}

// --- Lists ---

void TCustomMarrowViewEdit::ApplyListStyle(int32_t ListNo, int32_t Level, int32_t StartFrom, bool UseStartFrom) {
  // Permission is asked of the innermost editor because it is that editor's document which
  // changes, not this one's.
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  if (Inner.BeforeChange(false))
    Inner.EditData().ChangeParaLists(ListNo, Level, StartFrom, UseStartFrom, TMVEditMVData::mvloApply);
}

void TCustomMarrowViewEdit::RemoveLists() {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  if (Inner.BeforeChange(false))
    Inner.EditData().ChangeParaLists(-1, 0, 0, false, TMVEditMVData::mvloRemove);
}

void TCustomMarrowViewEdit::ChangeListLevels(int32_t Delta) {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  // Delta travels in the parameter that otherwise carries the level; mvloChangeLevels makes it a
  // relative change.
  if (Inner.BeforeChange(false))
    Inner.EditData().ChangeParaLists(-1, Delta, 0, false, TMVEditMVData::mvloChangeLevels);
}

// --- Page breaks ---

bool TCustomMarrowViewEdit::RefusedWhileCellEdited() {
  // True tells the caller to do nothing; the beep has already been given.
  if (GetNestedEditor() == nullptr)
    return false;
  mvx::SystemBeep();
  return true;
}

// The data asks this editor's permission and reports the change itself.
void TCustomMarrowViewEdit::InsertPageBreak() {
  if (!RefusedWhileCellEdited())
    EditData().InsertPageBreakAtCaret();
}

void TCustomMarrowViewEdit::RemoveCurrentPageBreak() {
  // The order matters: with a cell editor open, BeforeChange is not asked at all.
  if (RefusedWhileCellEdited() || !BeforeChange(false))
    return;
  TMVEditMVData& Data = EditData();
  const int32_t ItemNo = Data.GetCaretItemNo();
  // This is settled before the undo group opens, so an item without a page break leaves the undo
  // list as it was.
  if (ItemNo < 0 || !Data.GetItem(ItemNo)->GetPageBreakFlag())
    return;
  Data.BeginUndoGroup(mvutRemovePageBreak, true);
  Data.UndoableSetPageBreak(ItemNo, false);
  ChangeClearRedo();
  Invalidate();
}

// --- Item properties ---

bool TCustomMarrowViewEdit::EditItemWithUndo(int32_t UndoType, const std::function<void(TMVEditMVData&)>& Edit) {
  // Runs Edit as one undo group, with group mode on for as long as it works, so that several
  // records can be undone together. The mode is switched off on the exception path as well, or
  // later edits would still run under it. False means that BeforeChange refused and Edit was not
  // called. Reporting the change is left to the caller.
  if (!BeforeChange(false))
    return false;
  TMVEditMVData& Data = EditData();
  Data.BeginUndoGroup(UndoType, true);
  SetUndoGroupMode(true);
  try {
    Edit(Data);
  } catch (...) {
    SetUndoGroupMode(false);
    throw;
  }
  SetUndoGroupMode(false);
  return true;
}

void TCustomMarrowViewEdit::SetCheckpointAtCaret(const TMVTag& Tag, const std::string& Name, bool RaiseEvent) {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  // The item number must come from the same editor that uses it, since it counts items of that
  // editor's document.
  Inner.SetCheckpointAt(Inner.GetCaretItemNo(), Tag, Name, RaiseEvent);
}

void TCustomMarrowViewEdit::SetCheckpointAt(int32_t ItemNo, const TMVTag& Tag, const std::string& Name,
                                            bool RaiseEvent) {
  TMVEditMVData& Data = EditData();
  if (ItemNo < 0 || ItemNo >= Data.GetItemCount())
    return;
  // Settled before the edit, because it picks the name of the undo group as well as whether an old
  // checkpoint has to be removed first. Replacing makes two records, a deletion and an addition,
  // in one group.
  const bool Replaces = Data.GetItem(ItemNo)->Checkpoint != nullptr;
  const bool Edited = EditItemWithUndo(Replaces ? mvutModifyCheckpoint : mvutAddCheckpoint, [&](TMVEditMVData& D) {
    // The tag is copied before the old record goes: it may be the one being replaced.
    auto Checkpoint = std::make_unique<TMVCPInfo>();
    Checkpoint->Name = Name;
    Checkpoint->Tag = Tag;
    Checkpoint->RaiseEvent = RaiseEvent;
    if (Replaces)
      D.UndoableDeleteCheckpoint(ItemNo);
    // Ownership of the record passes to the data here.
    D.UndoableAddCheckpoint(ItemNo, Checkpoint.release());
  });
  if (!Edited)
    return;
  ChangeClearRedo();
  Invalidate();
}

void TCustomMarrowViewEdit::RemoveCheckpointAtCaret() {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  Inner.RemoveCheckpointAt(Inner.GetCaretItemNo());
}

void TCustomMarrowViewEdit::RemoveCheckpointAt(int32_t ItemNo) {
  TMVEditMVData& Data = EditData();
  // The cheap checks stand before BeforeChange, so the editor is asked for permission only when
  // there is a checkpoint to remove.
  if (ItemNo < 0 || ItemNo >= Data.GetItemCount() || Data.GetItem(ItemNo)->Checkpoint == nullptr ||
      !BeforeChange(false))
    return;
  Data.BeginUndoGroup(mvutRemoveCheckpoint, true);
  Data.UndoableDeleteCheckpoint(ItemNo);
  ChangeClearRedo();
  Invalidate();
}

void TCustomMarrowViewEdit::SetItemTextWithUndo(int32_t ItemNo, const std::string& Text) {
  TMVEditMVData& Data = EditData();
  if (ItemNo < 0 || ItemNo >= Data.GetItemCount() || !BeforeChange(false))
    return;
  int32_t StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  // The selection is saved here and put back after the reformatting, since changing the text and
  // laying it out again may move it.
  Data.GetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs, false);
  int32_t OldWidth = 0;
  // The width must be measured before the text changes: ReformatChangedItem needs the old value,
  // which cannot be had afterwards.
  Data.MeasureItemParaWidth(ItemNo, OldWidth);
  Data.BeginUndoGroup(mvutModifyItem, true);
  Data.UndoableChangeText(ItemNo, Text);
  Data.ItemTextChanged(ItemNo, 0, true);
  Data.ReformatChangedItem(ItemNo, OldWidth);
  Data.SetSelectionBounds(StartNo, EndNo, StartOffs, EndOffs);
  ChangeClearRedo();
}

void TCustomMarrowViewEdit::SetCurrentItemText(const std::string& Text) {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  Inner.SetItemTextWithUndo(Inner.GetCaretItemNo(), Text);
}

void TCustomMarrowViewEdit::SetItemTagWithUndo(int32_t ItemNo, const TMVTag& Tag) {
  TMVEditMVData& Data = EditData();
  // An equal tag counts as no change: no permission is asked, no undo group opens and nothing is
  // reported.
  if (ItemNo < 0 || ItemNo >= Data.GetItemCount() || TagsEqual(Data.GetItemTag(ItemNo), Tag) || !BeforeChange(false))
    return;
  Data.BeginUndoGroup(mvutTag, true);
  Data.UndoableSetTag(ItemNo, Tag, true);
  ChangeClearRedo();
}

void TCustomMarrowViewEdit::SetCurrentTag(const TMVTag& Tag) {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  Inner.SetItemTagWithUndo(Inner.GetCaretItemNo(), Tag);
}

namespace {

// The caret's item, which must be of Class, when the editor may change it; -1 otherwise.
// Without items there is no item at the caret (asking for the caret would make an empty text
// item): a beep.
int32_t CaretItemToChange(TCustomMarrowViewEdit& Editor, const TMVItemClass& Class) {
  TMVEditMVData& Data = Editor.EditData();
  if (Data.GetItemCount() == 0) {
    Data.Beep();
    return -1;
  }
  const int32_t ItemNo = Data.GetCaretItemNo();
  if (ItemNo < 0)
    return -1;
  Data.CheckItemClass(ItemNo, Class);
  // Permission is asked last, once there is an item to change.
  return Editor.BeforeChange(false) ? ItemNo : -1;
}

}  // namespace

void TCustomMarrowViewEdit::SetCurrentBreakInfo(uint8_t Width, uint8_t BreakStyle, const TMVTag& Tag, TColor Color) {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  // The call is repeated on the innermost editor, where Inner is the object itself, so the second
  // call does the work.
  if (&Inner != this)
    return Inner.SetCurrentBreakInfo(Width, BreakStyle, Tag, Color);
  TMVEditMVData& Data = EditData();
  const int32_t ItemNo = CaretItemToChange(*this, TMVBreakItemInfo::ClassInfo);
  if (ItemNo < 0)
    return;
  auto Item = std::make_unique<TMVBreakItemInfo>(&Data, Width, BreakStyle, Color);
  Item->AssignProperties(*Data.GetItem(ItemNo));
  // Copying the old item's properties may overwrite what the constructor was given, so the
  // requested values are written again after it.
  Item->LineWidth = Width;
  Item->BreakStyle = BreakStyle;
  Item->LineColor = Color;
  Item->Tag = Tag;
  Data.BeginUndoGroup(mvutModifyItem, true);
  // The item's text is passed back unchanged; only the break's properties differ.
  Data.UndoableModifyItem(ItemNo, Data.GetItemTextRaw(ItemNo), std::move(Item));
  Invalidate();
  ChangeClearRedo();
}

void TCustomMarrowViewEdit::SetCurrentPictureInfo(const std::string& Name, std::unique_ptr<TGraphic> Graphic,
                                                  const TMVTag& Tag, TMVVAlign VAlign) {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  if (&Inner != this)
    return Inner.SetCurrentPictureInfo(Name, std::move(Graphic), Tag, VAlign);
  TMVEditMVData& Data = EditData();
  const int32_t ItemNo = CaretItemToChange(*this, TMVGraphicItemInfo::ClassInfo);
  if (ItemNo < 0)
    return;
  // The cast relies on the class check made in CaretItemToChange.
  auto* Old = static_cast<TMVGraphicItemInfo*>(Data.GetItem(ItemNo));
  const TMVStyle* Sheet = Style();
  // Size, alignment and paragraph width are read while the old item is still in the document.
  // After UndoableModifyItem, Old must not be used any more.
  const int32_t OldW = Old->GetImageWidth(Sheet), OldH = Old->GetImageHeight(Sheet);
  const TMVVAlign OldVAlign = Old->VAlign;
  int32_t OldWidth = 0;
  Data.MeasureItemParaWidth(ItemNo, OldWidth);
  // The copy is created from the old item's own class, so a hot picture stays a hot picture.
  std::unique_ptr<TCustomMVItemInfo> Copy = Old->ItemClass().Create(&Data);
  auto& Item = static_cast<TMVGraphicItemInfo&>(*Copy);
  Item.AssignProperties(*Old);
  Item.Graphic = std::move(Graphic);
  Item.VAlign = VAlign;
  Item.Tag = Tag;
  Item.ParaNo = Old->ParaNo;
  // Layout is redone only when the space taken or the alignment differs. Replacing a 32 by 32
  // picture with another of that size and the same VAlign only repaints; a 32 by 48 one reformats.
  const bool Resized = Item.GetImageWidth(Sheet) != OldW || Item.GetImageHeight(Sheet) != OldH || VAlign != OldVAlign;
  Data.BeginUndoGroup(mvutModifyItem, true);
  Data.UndoableModifyItem(ItemNo, Name, std::move(Copy));
  if (Resized)
    Data.ReformatChangedItem(ItemNo, OldWidth);
  Invalidate();
  ChangeClearRedo();
}

void TCustomMarrowViewEdit::SetCurrentItemExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value,
                                                           bool AutoReformat) {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  if (&Inner != this)
    return Inner.SetCurrentItemExtraIntProperty(Prop, Value, AutoReformat);
  TMVEditMVData& Data = EditData();
  const int32_t ItemNo = Data.GetCaretItemNo();
  int32_t Old = 0;
  // Nothing happens when the item does not know the property or already has the value, so no empty
  // undo group is left behind.
  if (ItemNo < 0 || !Data.GetItemExtraIntProperty(ItemNo, Prop, Old) || Old == Value || !BeforeChange(false))
    return;
  int32_t OldWidth = 0;
  if (AutoReformat)
    Data.MeasureItemParaWidth(ItemNo, OldWidth);
  Data.BeginUndoGroup(mvutModifyItem, true);
  Data.UndoableSetExtraIntProperty(ItemNo, Prop, Value);
  // Without AutoReformat the change is undoable, but neither the layout nor the change report is
  // done here; a caller setting several properties can do both once at the end.
  if (!AutoReformat)
    return;
  Data.ReformatChangedItem(ItemNo, OldWidth);
  ChangeClearRedo();
}

void TCustomMarrowViewEdit::SetCurrentItemExtraStrProperty(TMVExtraItemStrProperty Prop, const std::string& Value,
                                                           bool Notify) {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  if (&Inner != this)
    return Inner.SetCurrentItemExtraStrProperty(Prop, Value, Notify);
  TMVEditMVData& Data = EditData();
  const int32_t ItemNo = Data.GetCaretItemNo();
  std::string Old;
  if (ItemNo < 0 || !Data.GetItemExtraStrProperty(ItemNo, Prop, Old) || Old == Value || !BeforeChange(false))
    return;
  Data.BeginUndoGroup(mvutModifyItem, true);
  Data.UndoableSetExtraStrProperty(ItemNo, Prop, Value);
  // Notify affects only the report; the undo group is written either way.
  if (Notify)
    ChangeClearRedo();
}

// --- Picture conversions ---

void TCustomMarrowViewEdit::ConvertPictureClass(int32_t ItemNo, int32_t FromStyleNo, bool ToHot) {
  // A negative number stands for the item at the caret of the innermost editor, and -1 is passed
  // on so that this editor looks up its own caret. A number of zero or more refers to this
  // editor's document, even while a cell is being edited.
  if (ItemNo < 0) {
    TCustomMarrowViewEdit& Inner = GetInnermostEditor();
    if (&Inner != this)
      return Inner.ConvertPictureClass(-1, FromStyleNo, ToHot);
    ItemNo = GetCaretItemNo();
  }
  TMVEditMVData& Data = EditData();
  // The kind must match exactly, so asking for a hot picture where there already is one changes
  // nothing.
  if (ItemNo < 0 || ItemNo >= Data.GetItemCount() || Data.GetItem(ItemNo)->StyleNo != FromStyleNo)
    return;
  std::unique_ptr<TMVGraphicItemInfo> Item = ToHot ? std::make_unique<TMVHotGraphicItemInfo>(&Data)
                                                   : std::make_unique<TMVGraphicItemInfo>(&Data);
  Item->AssignProperties(*Data.GetItem(ItemNo));
  // Item is captured by reference because std::function needs a callable that can be copied, which
  // a captured unique_ptr would prevent. The edit moves from it and so may run only once; if
  // permission is refused, the new item is freed on return.
  if (EditItemWithUndo(mvutModifyItem, [&](TMVEditMVData& D) { D.UndoableReplaceItem(ItemNo, std::move(Item)); }))
    ChangeClearRedo();
}

void TCustomMarrowViewEdit::ConvertToHotPicture(int32_t ItemNo) { ConvertPictureClass(ItemNo, mvsPicture, true); }

void TCustomMarrowViewEdit::ConvertToPicture(int32_t ItemNo) { ConvertPictureClass(ItemNo, mvsHotPicture, false); }

// --- Selection and undo ---

void TCustomMarrowViewEdit::SelectCurrentWord() { GetInnermostEditor().EditData().SelectWordAtCaret(); }

// The group opens in this editor's own document, even when a cell editor is active.
void TCustomMarrowViewEdit::BeginUndoGroup(int32_t UndoType) { EditData().BeginUndoGroup(UndoType, true); }
