// What the document model expects of the editing layer: the animation service's animator
// (a picture item owns its animator but the editing layer makes and drives it), the
// control window that embedded controls are placed in, and the undo list that records the
// model's own changes. The editing layer implements these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class TCanvas;
class TCustomMVData;
class TCustomMVItemInfo;
class TGraphic;

// A running animation of one picture item.
class TMVAnimator {
public:
  virtual ~TMVAnimator() = default;
  // The animation now belongs to Item (an editing operation replaced the item by a copy).
  virtual void ChangeItem(TCustomMVItemInfo* Item) = 0;
  // Draws the current frame with its top-left corner at (X, Y).
  virtual void Draw(TCanvas& /*Canvas*/, int32_t /*X*/, int32_t /*Y*/) {}
};

// Makes, re-targets or frees the animator of a picture item of Document whenever the item is
// inserted or its size, picture or interval changes (the layout library installs it; without
// one, pictures never animate).
using TMVAnimatorFactory =
    std::function<void(TCustomMVItemInfo& Item, TCustomMVData& Document, std::unique_ptr<TMVAnimator>& Animator)>;
namespace mvx {
TMVAnimatorFactory& AnimatorFactory();
}  // namespace mvx

// A window control placed in a line of text (an edit box, a button, ...), as a control item
// holds it. The item owns the control; the control's parent is the viewer's window while the
// item is in a shown document and none while it is detached or in an undo record.
class IMVControl {
public:
  virtual ~IMVControl() = default;
  virtual int32_t Left() const = 0;
  virtual void SetLeft(int32_t Value) = 0;
  virtual int32_t Top() const = 0;
  virtual void SetTop(int32_t Value) = 0;
  virtual int32_t Width() const = 0;
  virtual void SetWidth(int32_t Value) = 0;
  virtual int32_t Height() const = 0;
  virtual void SetHeight(int32_t Value) = 0;
  // The unclamped document y the viewer places the control by.
  virtual int32_t Tag() const = 0;
  virtual void SetTag(int32_t Value) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual IMVControl* Parent() const = 0;
  virtual void SetParent(IMVControl* Value) = 0;
  // A window control with TabStop that can take the focus now.
  virtual bool CanTakeFocus() const = 0;
  virtual void SetFocus() = 0;
};

class TMVUndoList;

// The kind byte of every undo record; the undo list recognises typing records by it.
enum TMVUndoRecordKind : uint8_t {
  mvurkOther,
  mvurkItemDeleted,
  mvurkItemsDeleted,
  mvurkTextDeleted,
  mvurkItemInserted,
  mvurkItemsInserted,
  mvurkTextInserted,
  mvurkSameAsPrevChanged,
  mvurkLineBreakChanged,
  mvurkParaStyleChanged,
  mvurkPageBreakChanged,
  mvurkTyping,
  mvurkTagChanged,
  mvurkStyleChanged,
  mvurkCheckpointChanged,
  mvurkItemModified,
  mvurkTextReplaced
};

// A step the editing layer can take back (the base of every undo record; the record classes
// are the editing layer's). Performing it on the document of its list undoes the change;
// while it is performed, the reverse record goes to the opposite list. A record refers to the
// document by item indices and keeps copies (or the very objects it took out of it), never
// pointers into items that stay in the document.
class TMVUndoInfo {
public:
  virtual ~TMVUndoInfo() = default;
  virtual void Undo(TCustomMVData& /*Document*/) {}
  // The items to lay out again: records that know them narrow or widen First..Last.
  virtual void GetAffectedItemRange(int32_t& /*First*/, int32_t& /*Last*/, TCustomMVData& /*Document*/) const {}
  // Asked before and after performing: the whole document must be laid out again.
  virtual bool RequiresFullReformatBefore(TCustomMVData& /*Document*/) { return false; }
  virtual bool RequiresFullReformatAfter(TCustomMVData& /*Document*/) { return false; }
  // Whether performing the record changes the layout.
  virtual bool RequiresFormat() const { return true; }
  virtual bool RequiresRootReformat() const { return false; }
  virtual bool RequiresFormattedDocument() const { return false; }
  // Items performing adds (negative: removes).
  virtual int32_t ItemsAdded() const { return 0; }
  // Whether the item indices the record refers to exist in a document of ItemCount items
  // (insertion places may be one past the last). A group is checked with it before it is
  // performed, so a damaged history fails before the document changes.
  virtual bool RefersWithin(int32_t /*ItemCount*/) const { return true; }

  TMVUndoRecordKind Kind = mvurkOther;
  TMVUndoList* List = nullptr;  // the list whose group holds the record; borrowed
};

// A record about one item of the document (and the last item its change reaches, -1: itself).
class TMVUndoItemNoInfo : public TMVUndoInfo {
public:
  void GetAffectedItemRange(int32_t& First, int32_t& Last, TCustomMVData& /*Document*/) const override {
    if (ItemNo < 0)
      return;
    First = ItemNo;
    Last = LastAffectedItemNo == -1 ? ItemNo : LastAffectedItemNo;
  }
  bool RefersWithin(int32_t ItemCount) const override {
    return ItemNo >= 0 && ItemNo < ItemCount && LastAffectedItemNo >= -1 && LastAffectedItemNo < ItemCount;
  }

  int32_t ItemNo = 0;
  int32_t LastAffectedItemNo = -1;
};

// Undo group types the model begins.
inline constexpr int32_t mvutItemProperty = 13;  // item or table property

// The editor's undo lists as the model sees them, set on the root document
// (TCustomMVData::SetUndoSink). Without one, changes are made without records.
class IMVUndoSink {
public:
  virtual ~IMVUndoSink() = default;
  // Tells the editor the document is about to change (when Notify) and starts a group of
  // UndoType at the caret.
  virtual void BeginUndoGroup(int32_t UndoType, bool Notify) = 0;
  // Whether a list receives records now: the undo list while recording (none when its limit
  // is 0), the redo list while an undo is performed.
  virtual bool HasActiveUndoList() const = 0;
  // Appends Info to the last group of the active list.
  virtual void AddUndoInfo(std::unique_ptr<TMVUndoInfo> Info) = 0;
  // Marks the editor modified and lets it clear the redo list.
  virtual void NotifyChangeClearRedo() = 0;
};

namespace mvx {
// The picture of a control as it would be printed (the control images of the layout layer).
// The layout layer installs it; without it, or when it answers none, controls print nothing.
using TMVControlImageHook = std::function<std::unique_ptr<TGraphic>(IMVControl& Control)>;
void SetControlImageHook(TMVControlImageHook Hook);
std::unique_ptr<TGraphic> GetControlImage(IMVControl& Control);
}  // namespace mvx
