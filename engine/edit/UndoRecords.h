// The undo record classes: one per kind of elementary change of a document. Each record
// performs its change back by calling the undoable primitive of the editable data that makes
// the opposite change; since the data then records into the opposite list, the same classes
// serve undo and redo. Records refer to the document by item indices only; what they keep of
// it is a copy (texts, tags, checkpoints, styles) or the very item object they took out of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/CustomMVData.h"
#include "engine/model/EditServices.h"

class TMVEditMVData;
class TMVUndoList;

// The editable data a record acts on (the document of its list). EMarrowViewError when
// Document is no editable data.
TMVEditMVData& UndoDocument(TCustomMVData& Document);

// Whether the minimal width of item ItemNo's paragraph moved from OldWidth across the document
// width: it changed, and either OldWidth reached the document width or the new width exceeds it.
bool ParaWidthCrossesDocWidth(int32_t ItemNo, int32_t OldWidth, TMVEditMVData& Data);

// A record whose undo can change the minimal width of item ItemNo's paragraph: Undo keeps that
// width in SavedWidth before changing anything, and a full reformat follows when the change
// crosses the document width.
template <class TBase>
class TMVParaWidthUndo : public TBase {
public:
  bool RequiresFullReformatAfter(TCustomMVData& Document) override {
    return ParaWidthCrossesDocWidth(this->ItemNo, SavedWidth, UndoDocument(Document));
  }
  int32_t SavedWidth = 0;
};

// Frees an item object held by a record: the document hears of its removal first (a control
// item's control too), then the item goes. Document may be null (no notification).
void FreeHeldItem(std::unique_ptr<TCustomMVItemInfo> Item, TCustomMVData* Document);

// Widens or forces the reformatting of its range; performing it records itself again.
class TMVUndoReformateRange : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  bool RequiresRootReformat() const override { return FullReformat; }
  bool FullReformat = false;
};

// The control of control item ItemNo was Width x Height.
class TMVUndoResizeInfo : public TMVParaWidthUndo<TMVUndoItemNoInfo> {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t Width = 0;
  int32_t Height = 0;
};

class TMVUndoStringInfo : public TMVUndoItemNoInfo {
public:
  std::string Text;  // bytes as the item stores them
};

// The whole text of an item was replaced: Text is the old one.
class TMVUndoChangeTextInfo : public TMVParaWidthUndo<TMVUndoStringInfo> {
public:
  void Undo(TCustomMVData& Document) override;
};

class TMVUndoSubStringInfo : public TMVUndoStringInfo {
public:
  int32_t Position = 1;  // 1-based character index
};

// Text was deleted from an item at Position: Text is what was deleted.
class TMVUndoDeleteSubstringInfo : public TMVParaWidthUndo<TMVUndoSubStringInfo> {
public:
  void Undo(TCustomMVData& Document) override;
};

// Typed characters that an undo took out again, to be typed back: Text holds them last first;
// Position is one past the character index of the first of them. Performing puts back the
// last one of Text and reports it to the undo list as typing.
class TMVRedoTypingInfo : public TMVParaWidthUndo<TMVUndoSubStringInfo> {
public:
  TMVRedoTypingInfo() { Kind = mvurkTyping; }
  void Undo(TCustomMVData& Document) override;
  int32_t CharCount() const { return int32_t(Unicode ? Text.size() / 2 : Text.size()); }
  bool Unicode = false;
};

// A record holding an item object taken out of the document (with its text in Text).
class TMVUndoItemInfo : public TMVUndoStringInfo {
public:
  ~TMVUndoItemInfo() override;
  std::unique_ptr<TCustomMVItemInfo> Item;
};

// Item ItemNo was deleted: performing inserts the held item there again.
class TMVUndoDeleteItemInfo : public TMVUndoItemInfo {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t ItemsAdded() const override { return 1; }
  bool RequiresFullReformatAfter(TCustomMVData& Document) override;
  bool RefersWithin(int32_t ItemCount) const override { return ItemNo >= 0 && ItemNo <= ItemCount; }
  bool FullReformat = false;
};

// The item object at ItemNo was exchanged for another: the held item is the old one.
class TMVUndoModifyItemInfo : public TMVUndoItemInfo {
public:
  void Undo(TCustomMVData& Document) override;
  bool RequiresFullReformatBefore(TCustomMVData& Document) override;
};

// A picture became a hot picture or back: the held item is the old one.
class TMVUndoReplaceItemInfo : public TMVUndoItemInfo {
public:
  void Undo(TCustomMVData& Document) override;
  bool RequiresFormat() const override { return false; }
};

// An item was inserted at ItemNo: performing deletes it.
class TMVUndoInsertItemInfo : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t ItemsAdded() const override { return -1; }
  bool RequiresFullReformatBefore(TCustomMVData& Document) override;
  bool RequiresFullReformatAfter(TCustomMVData&) override { return FullReformat; }
  bool FullReformat = false;
};

// Count items were inserted from ItemNo: performing deletes them.
class TMVUndoInsertItemsInfo : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t ItemsAdded() const override { return -Count; }
  bool RequiresFullReformatBefore(TCustomMVData& Document) override;
  bool RequiresFullReformatAfter(TCustomMVData&) override { return FullReformat; }
  bool RefersWithin(int32_t ItemCount) const override {
    return Count >= 0 && ItemNo >= 0 && int64_t(ItemNo) + Count <= ItemCount && LastAffectedItemNo < ItemCount;
  }
  int32_t Count = 0;
  bool FullReformat = false;
};

// Length characters were inserted into item ItemNo at Index: performing deletes them.
class TMVUndoInsertSubstringInfo : public TMVParaWidthUndo<TMVUndoItemNoInfo> {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t Index = 1;
  int32_t Length = 0;
};

// A run of characters typed into item ItemNo from character Index on. Performing takes out the
// last of them and reports it to the redo list (where the characters gather in one
// TMVRedoTypingInfo).
class TMVUndoTypingInfo : public TMVUndoInsertSubstringInfo {
public:
  TMVUndoTypingInfo() { Kind = mvurkTyping; }
  void Undo(TCustomMVData& Document) override;
  bool Unicode = false;
};

// Items deleted as a run: (text, item) pairs from the last item of the run down to the first.
class TMVUndoStringItemListInfo : public TMVUndoInfo {
public:
  ~TMVUndoStringItemListInfo() override;
  std::vector<std::pair<std::string, std::unique_ptr<TCustomMVItemInfo>>> Items;
};

class TMVUndoItemRangeInfo : public TMVUndoStringItemListInfo {
public:
  void GetAffectedItemRange(int32_t& First, int32_t& Last, TCustomMVData& Document) const override;
  int32_t FirstItemNo = 0;
  int32_t LastItemNo = -1;
};

// The run from FirstItemNo was deleted: performing inserts the held items there again.
class TMVUndoDeleteItemsInfo : public TMVUndoItemRangeInfo {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t ItemsAdded() const override { return int32_t(Items.size()); }
  bool RequiresFullReformatAfter(TCustomMVData& Document) override;
  bool RefersWithin(int32_t ItemCount) const override { return FirstItemNo >= 0 && FirstItemNo <= ItemCount; }
  bool FullReformat = false;
};

// Paragraph styles of the items from FirstItemNo, one per item, as they were.
class TMVUndoParaListInfo : public TMVUndoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  void GetAffectedItemRange(int32_t& First, int32_t& Last, TCustomMVData& Document) const override;
  bool RequiresFullReformatAfter(TCustomMVData&) override { return FullReformat; }
  bool RefersWithin(int32_t ItemCount) const override {
    return FirstItemNo >= 0 && int64_t(FirstItemNo) + int64_t(List.size()) <= ItemCount;
  }
  std::vector<int32_t> List;
  int32_t FirstItemNo = 0;
  bool FullReformat = false;
};

// Count items from ItemNo had the one paragraph style ParaNo.
class TMVUndoParaInfo : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  void GetAffectedItemRange(int32_t& First, int32_t& Last, TCustomMVData& Document) const override;
  bool RequiresFullReformatAfter(TCustomMVData&) override { return FullReformat; }
  bool RefersWithin(int32_t ItemCount) const override {
    return Count >= 0 && ItemNo >= 0 && int64_t(ItemNo) + Count <= ItemCount;
  }
  int32_t Count = 0;
  int32_t ParaNo = 0;
  bool FullReformat = false;
};

// The text style of item ItemNo was StyleNo.
class TMVUndoStyleNoInfo : public TMVParaWidthUndo<TMVUndoItemNoInfo> {
public:
  void Undo(TCustomMVData& Document) override;
  int32_t StyleNo = 0;
};

// The own text style of item ItemNo (a tab, label, sequence or note) was StyleNo.
class TMVUndoAssociatedTextStyleNoInfo : public TMVUndoStyleNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
};

// Item ItemNo's same-as-previous option was SameAsPrev, its paragraph style ParaNo.
class TMVUndoNewLineInfo : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  bool RequiresFullReformatAfter(TCustomMVData&) override { return FullReformat; }
  bool SameAsPrev = false;
  int32_t ParaNo = 0;
  bool FullReformat = false;
};

// Item ItemNo's line-break option was LineBreak.
class TMVUndoBRInfo : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  bool LineBreak = false;
};

// Item ItemNo's page-break option was PageBreak.
class TMVUndoPageBreakInfo : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  bool PageBreak = false;
};

class TMVUndoExtraIntProperty : public TMVParaWidthUndo<TMVUndoItemNoInfo> {
public:
  void Undo(TCustomMVData& Document) override;
  TMVExtraItemProperty Prop = mvepUnknown;
  int32_t Value = 0;
};

class TMVUndoExtraStrProperty : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  bool RequiresFormat() const override { return false; }
  TMVExtraItemStrProperty Prop = mvespUnknown;
  std::string Value;
};

// Item ItemNo's tag was Tag (a copy of its own).
class TMVUndoTagInfo : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  bool RequiresFormat() const override { return false; }
  TMVTag Tag = int32_t(0);
  bool TagsArePChars = false;
};

// A checkpoint was added to item ItemNo (-1: the pending place after the last item).
class TMVUndoAddCPInfo : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  bool RefersWithin(int32_t ItemCount) const override { return ItemNo >= -1 && ItemNo < ItemCount; }
};

// The checkpoint of item ItemNo (-1: the pending one) was deleted: Checkpoint is a copy of it
// (no links).
class TMVUndoDeleteCPInfo : public TMVUndoItemNoInfo {
public:
  void Undo(TCustomMVData& Document) override;
  bool RefersWithin(int32_t ItemCount) const override { return ItemNo >= -1 && ItemNo < ItemCount; }
  TMVCPInfo Checkpoint;
  bool TagsArePChars = false;
};

// A property change of item ItemNo (a table's, through its published properties).
class TMVUndoModifyItemProps : public TMVUndoItemNoInfo {
public:
  bool RequiresFormat() const override { return AffectsSize; }
  bool RequiresFullReformatBefore(TCustomMVData& Document) override;
  bool RequiresFullReformatAfter(TCustomMVData& Document) override;
  bool AffectsSize = false;
  bool AffectsWidth = false;
  int32_t SavedWidth = 0;
};

// A published property of item ItemNo (or of a part of it, found by SubObjectOf) changed by
// name; Value is the old value. Performing sets it back through the editable data, which
// records a reverse record made by MakeReverseRecord; InitReverseRecord copies more into it.
class TMVUndoModifyItemIntProperty : public TMVUndoModifyItemProps {
public:
  TMVUndoModifyItemIntProperty() { Kind = mvurkItemModified; }
  void Undo(TCustomMVData& Document) override;
  // The object whose property changed: the item here; a table's records answer a cell by its
  // row and column.
  virtual TPersistent* SubObjectOf(TCustomMVItemInfo& Item) const { return &Item; }
  virtual std::unique_ptr<TMVUndoModifyItemIntProperty> MakeReverseRecord() const {
    return std::make_unique<TMVUndoModifyItemIntProperty>();
  }
  virtual void InitReverseRecord(TMVUndoModifyItemIntProperty& /*Reverse*/) const {}
  std::string PropName;
  int32_t Value = 0;
};

// The same for a string property.
class TMVUndoModifyItemStrProperty : public TMVUndoModifyItemProps {
public:
  TMVUndoModifyItemStrProperty() { Kind = mvurkItemModified; }
  void Undo(TCustomMVData& Document) override;
  virtual TPersistent* SubObjectOf(TCustomMVItemInfo& Item) const { return &Item; }
  virtual std::unique_ptr<TMVUndoModifyItemStrProperty> MakeReverseRecord() const {
    return std::make_unique<TMVUndoModifyItemStrProperty>();
  }
  virtual void InitReverseRecord(TMVUndoModifyItemStrProperty& /*Reverse*/) const {}
  std::string PropName;
  std::string Value;
};

// Several ordinal properties changed at once: (name, old value) pairs.
class TMVUndoModifyItemIntProperties : public TMVUndoModifyItemProps {
public:
  TMVUndoModifyItemIntProperties() { Kind = mvurkItemModified; }
  void Undo(TCustomMVData& Document) override;
  virtual TPersistent* SubObjectOf(TCustomMVItemInfo& Item) const { return &Item; }
  virtual std::unique_ptr<TMVUndoModifyItemIntProperties> MakeReverseRecord() const {
    return std::make_unique<TMVUndoModifyItemIntProperties>();
  }
  virtual void InitReverseRecord(TMVUndoModifyItemIntProperties& /*Reverse*/) const {}
  std::vector<std::pair<std::string, int32_t>> Properties;
};

// A nested document's own undo history (a table cell's, handed over when its editing ended) as
// one record of item ItemNo: each performing takes back the last group of the nested list, on
// the nested list's document.
class TMVCompositeUndo : public TMVUndoItemNoInfo {
public:
  TMVCompositeUndo();
  ~TMVCompositeUndo() override;
  void Undo(TCustomMVData& Document) override;
  bool RequiresFormat() const override { return false; }
  std::unique_ptr<TMVUndoList> UndoList;
};

// Opens (Opening) or closes a run of property changes of item ItemNo; performing records the
// mirrored terminator, so the reverse run is bracketed the same way.
class TMVUndoModifyItemTerminator : public TMVUndoModifyItemProps {
public:
  TMVUndoModifyItemTerminator() {
    Kind = mvurkItemModified;
    AffectsSize = AffectsWidth = true;
  }
  void Undo(TCustomMVData& Document) override;
  bool Opening = false;
};
