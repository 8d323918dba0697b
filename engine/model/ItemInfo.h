// The document item base classes: TCustomMVItemInfo with its style numbers, option bits, tag,
// checkpoint, hint and word painters; the non-text, full-line and rectangle bases; the item
// queries; the class descriptors through which items are made by style number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "engine/model/CompactString.h"
#include "engine/model/MVList.h"
#include "engine/model/StyleHelpers.h"
#include "engine/model/TableServices.h"
#include "engine/model/WordPainter.h"
#include "platform/Persistent.h"
#include "platform/Types.h"

class IMVStyleSheet;
class TBitmap;
class TCanvas;
class TCustomMVData;
class TCustomMVItemInfo;
class TGraphic;
class TMVCPInfo;
class TMVDeleteUnusedStylesData;
class TMVMultiImagePrintInfo;
class TMVStyle;
struct TMVDeviceResolution;

// Style numbers of the item kinds (negative) and the "default text style of the paragraph"
// marker of text items.
inline constexpr int32_t mvsDefStyle = 2147483647;
inline constexpr int32_t mvsBreak = -1;
inline constexpr int32_t mvsCheckpoint = -2;   // native-format record type, never an item
inline constexpr int32_t mvsPicture = -3;
inline constexpr int32_t mvsHotspot = -4;
inline constexpr int32_t mvsComponent = -5;
inline constexpr int32_t mvsBullet = -6;
inline constexpr int32_t mvsBack = -7;         // record type
inline constexpr int32_t mvsVersionInfo = -8;  // record type
inline constexpr int32_t mvsDocProperty = -9;  // record type
inline constexpr int32_t mvsHotPicture = -10;
inline constexpr int32_t mvsListMarker = -11;
inline constexpr int32_t mvsTab = -12;
inline constexpr int32_t mvsTable = -60;
inline constexpr int32_t mvsLabel = -200;
inline constexpr int32_t mvsSequence = -202;
inline constexpr int32_t mvsFootnote = -203;
inline constexpr int32_t mvsEndnote = -204;
inline constexpr int32_t mvsNoteReference = -205;

// Item option bits (only the low four are used or stored).
inline constexpr uint8_t mvioSameAsPrev = 1;       // continues the previous item's line
inline constexpr uint8_t mvioPageBreakBefore = 2;  // page break before the item
inline constexpr uint8_t mvioBR = 4;               // new line inside the paragraph
inline constexpr uint8_t mvioUnicode = 8;          // the text is UTF-16LE

// A tag: an integer, or (when the root's mvoTagsArePChars is set) a string the item owns.
using TMVTag = std::variant<int32_t, std::string>;
// Integer tags by value, string tags by content; an empty string equals the integer 0 (both
// mean "no tag").
bool TagsEqual(const TMVTag& A, const TMVTag& B);

// Yes/no questions without the style sheet.
enum TMVItemQuery {
  mviqFullLine,
  mviqValid,
  mviqHasDataLines,
  mviqChangesFont,
  mviqUnicodeText,
  mviqAlwaysInText,
  mviqOwnsControl,
  mviqResizable,
  mviqHandlesOutside,
  mviqHasSubDocuments,
  mviqClickSelects,
  mviqHTMLBlock,
  mviqSwitchesTextStyle
};

// Yes/no questions with the style sheet.
enum TMVItemStyleQuery {
  mvsqBecomesCurrent,
  mvsqPrintAsBitmap,
  mvsqHyperlink,
  mvsqFocusable,
  mvsqHoverChanges,
  mvsqFocusFrame,
  mvsqDependsOnDocWidth
};

// Draw-state bits painting hands to an item's Draw and PaintLineWide.
inline constexpr uint32_t mvdsSelected = 1;
inline constexpr uint32_t mvdsCurrent = 2;          // the document's current item
inline constexpr uint32_t mvdsHover = 4;            // hovered hyperlink
inline constexpr uint32_t mvdsControlFocused = 64;  // the control has the keyboard focus
inline constexpr uint32_t mvdsStyleResolution = 128;
inline constexpr uint32_t mvdsRightToLeft = 256;
inline constexpr uint32_t mvdsSpecialChars = 512;

enum TMVVAlign { mvvaBaseline, mvvaMiddle, mvvaAbsTop, mvvaAbsBottom, mvvaAbsMiddle };
enum TMVPaletteAction { mvpaDoNothing, mvpaAssignPalette, mvpaCreateCopies, mvpaCreateCopiesEx };

// Integer extra properties by id (0: a name in neither table).
enum TMVExtraItemProperty {
  mvepUnknown,
  mvepVShift,
  mvepVShiftAbs,
  mvepImageWidth,
  mvepImageHeight,
  mvepTransparent,
  mvepTransparentMode,
  mvepTransparentColor,
  mvepMinHeightOnPage,
  mvepSpacing,
  mvepResizable,
  mvepDeleteProtect,
  mvepNoHTMLImageSize,
  mvepAnimationInterval,
  mvepVisible
};
// String extra properties by id.
enum TMVExtraItemStrProperty { mvespUnknown, mvespHint, mvespAlt, mvespImageFileName };

// The class of an item: its name, its parent class and how to make an empty one for a
// document (none for the abstract bases). One constant descriptor per class.
struct TMVItemClass {
  const char* Name;
  const TMVItemClass* Parent;
  std::unique_ptr<TCustomMVItemInfo> (*Create)(TCustomMVData* Document);
  bool InheritsFrom(const TMVItemClass& Ancestor) const;
};

// Base of every item. The document owns its items; an item owns its word painters and what its
// kind holds, and borrows its checkpoint record (the document's).
class TCustomMVItemInfo : public TPersistent {
public:
  static const TMVItemClass ClassInfo;
  explicit TCustomMVItemInfo(TCustomMVData* Document);
  ~TCustomMVItemInfo() override;
  TCustomMVItemInfo(const TCustomMVItemInfo&) = delete;
  TCustomMVItemInfo& operator=(const TCustomMVItemInfo&) = delete;

  virtual const TMVItemClass& ItemClass() const { return ClassInfo; }
  bool InheritsFrom(const TMVItemClass& Class) const { return ItemClass().InheritsFrom(Class); }
  std::string ClassName() const override { return ItemClass().Name; }

  // -1: no text style of its own (tabs, labels, sequences and notes answer theirs).
  virtual int32_t GetOwnTextStyleNo() const { return -1; }
  virtual void SetOwnTextStyleNo(int32_t) {}
  // 20 pixels, scaled to the device when a resolution is given.
  virtual int32_t GetMinWidth(const TMVDeviceResolution* Resolution) const;
  // Line breaking tells a full-line item the width of its line, in the pixels of the device it
  // formats for (Resolution; null: the screen), before asking its size. An item whose size
  // follows the width (a table) lays itself out here and answers true: its width and height
  // are then in the device's pixels already. Nothing here.
  virtual bool PrepareForLineWidth(int32_t /*LineWidth*/, TCanvas& /*Canvas*/,
                                   const TMVDeviceResolution* /*Resolution*/) {
    return false;
  }
  virtual TGraphic* GetGraphic() const { return nullptr; }
  virtual bool GetBoolProperty(TMVItemQuery Query) const;
  virtual bool GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const;
  virtual int32_t GetImageWidth(const IMVStyleSheet*) const { return 0; }
  virtual int32_t GetImageHeight(const IMVStyleSheet*) const { return 0; }
  virtual int32_t GetSpacingX() const { return 0; }
  virtual int32_t GetSpacingY() const { return 0; }

  // Before the item is stored in Document (which may change Text) and after it is stored at
  // ItemNo. Detached: the item is being placed outside any shown document.
  virtual void Inserting(TCustomMVData* Document, std::string& Text, bool Detached);
  virtual void Inserted(TCustomMVData* Document, int32_t ItemNo);
  // Copies the properties of Source; each class copies its own fields when Source is of its
  // class, then calls its parent's. The base copies StyleNo only from the very same class.
  virtual void AssignProperties(const TCustomMVItemInfo& Source);
  virtual void TakeOverAnimation(TCustomMVItemInfo&, TCustomMVData*) {}
  virtual bool OwnsControl(const void*) const { return false; }
  virtual void UpdatePaletteInfo(TMVPaletteAction, bool /*ForceRecreate*/, uintptr_t /*Palette*/) {}
  virtual void MovingToUndoList(int32_t ItemNo, TCustomMVData* Document);
  virtual void MovingFromUndoList(int32_t, TCustomMVData*) {}
  // Follows the item's hyperlink in Document (the document's DoJump); nothing here.
  virtual void ExecuteHyperlink(TCustomMVData*) {}
  // Mouse events on the item, X and Y relative to its draw item's top-left corner: true when
  // the item took the event. A move over a hyperlink item shows its cursor.
  virtual bool MouseDown(int32_t /*Button*/, uint16_t /*Shift*/, int32_t /*X*/, int32_t /*Y*/,
                         TCustomMVData* /*Document*/, int32_t /*ItemNo*/) {
    return false;
  }
  virtual bool MouseMove(uint16_t /*Shift*/, int32_t /*X*/, int32_t /*Y*/, int32_t /*ItemNo*/,
                         TCustomMVData* /*Document*/) {
    return false;
  }
  virtual bool MouseUp(int32_t /*Button*/, uint16_t /*Shift*/, int32_t /*X*/, int32_t /*Y*/,
                       TCustomMVData* /*Document*/, int32_t /*ItemNo*/) {
    return false;
  }
  // The cursor (TCursor) over a non-text hyperlink item: the platform's hand.
  virtual int16_t GetHypertextCursor() const { return -21; }
  // The nested document under a point relative to the item's first draw item (a table cell);
  // none here.
  virtual TCustomMVData* GetSubDocumentAt(int32_t /*X*/, int32_t /*Y*/) { return nullptr; }
  // A chosen item (a table) with a selection of its own, and dropping that selection.
  virtual bool HasOwnSelection() const { return false; }
  virtual void DropOwnSelection() {}
  // Opens the cell editor on the sub-document at Location; nothing here.
  virtual void ActivateSubDocument(const TMVParentLocation& /*Location*/) {}
  // Whether Editor (a table-cell editor) edits one of the item's sub-documents.
  virtual bool OwnsInplaceEditor(const void* /*Editor*/) const { return false; }
  // A click gave the item the keyboard focus; nothing here.
  virtual void FocusedByClick() {}
  virtual void FocusControl() {}
  virtual void UpdateForDocument(TCustomMVData*) {}
  // The editor converts text styles over a range; an item with a text style of its own
  // converts it here.
  virtual void ApplyStyleConversion(TCustomMVData* Document, void* Params);
  // A style command of the editor (Code: the conversion code, UserData its value) applied over
  // the item: an item holding sub-documents (a table) runs it on them, SelectedOnly on those of
  // its own selection. False when the item leaves its sub-documents to the caller, as here.
  virtual bool ApplyStyleConversion(int32_t /*UserData*/, bool /*SelectedOnly*/, uint8_t /*Code*/) { return false; }
  // The sub-documents of an item that holds them (tables); none here.
  virtual TCustomMVData* GetSubMVData(std::unique_ptr<TMVSubDataPosition>& Position, TMVSubDataKind Kind);
  // Makes the sub-document at Position (answered by GetSubMVData) the edited one; nothing here.
  virtual void ChooseSubMVData(const TMVSubDataPosition& /*Position*/) {}
  // One of the item's sub-documents was changed directly, past its editor; an item that keeps
  // a layout of its sub-documents (a table) rebuilds it at its next format. Nothing here.
  virtual void SubDocumentChanged() {}
  // The item in plain-text output: single-byte text, or UTF-16LE bytes when Unicode is asked
  // (only for items that answer mviqUnicodeText). LineWidth: the characters a line may hold;
  // Path: the folder of the output file (may be empty); Style: the document's style sheet (may
  // be null). Empty here.
  virtual std::string AsText(int32_t /*LineWidth*/, const std::string& /*Path*/, bool /*TextOnly*/,
                             bool /*Unicode*/, const TMVStyle* /*Style*/) const {
    return {};
  }

  // Drawing. Style may be null (no selection or current-item frames then). Draw paints an
  // inline item with its top-left corner at (X, Y); PaintLineWide a full-line item across
  // Left..Right below Top. DrawOnPrinter draws straight onto a printer canvas at device pixels
  // (Right: the right edge of the line). DrawToBitmapForPrint draws into the bitmap the printer
  // stretches onto the paper; DrawItem is the split record of a picture or control printed over
  // pages (null for a plain draw item) and PartIndex the part (-1: none). The base draws nothing.
  virtual void Draw(TCanvas& Canvas, int32_t X, int32_t Y, const TMVStyle* Style, uint32_t DrawState);
  virtual void PaintLineWide(TCanvas& Canvas, int32_t Left, int32_t Right, int32_t Top, const TMVStyle* Style,
                             uint32_t DrawState);
  virtual void DrawOnPrinter(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Right, TMVColorMode ColorMode,
                             const TMVDeviceResolution& Resolution, const TMVStyle* Style);
  virtual bool DrawToBitmapForPrint(TBitmap& Bitmap, bool Preview, int32_t PartIndex,
                                    const TMVMultiImagePrintInfo* DrawItem);
  // The item's own print background (a table's, and that of the cell being printed) under
  // whatever is printed through a bitmap over it: painted into Rect of Canvas, the bitmap,
  // positioned by ItemRect, where this item lies relative to the bitmap (screen pixels). Mode
  // tells which of its backgrounds (the page drawing's item background part, never 0), in
  // the colours of ColorMode. The base has none and paints nothing.
  virtual void DrawPrintBackground(TCanvas& /*Canvas*/, const TRect& /*Rect*/, int32_t /*Mode*/,
                                   TMVColorMode /*ColorMode*/, const TRect& /*ItemRect*/) {}

  // Unused-style deletion: mark what the item uses, then renumber its references.
  virtual void MarkUsedStyles(TMVDeleteUnusedStylesData& Data);
  virtual void RenumberStyles(const TMVDeleteUnusedStylesData& Data);

  // Extra properties by id; false when the item has no such property (nothing changes).
  virtual bool SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value);
  virtual bool GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const;
  virtual bool SetExtraStrProperty(TMVExtraItemStrProperty Prop, const std::string& Value);
  virtual bool GetExtraStrProperty(TMVExtraItemStrProperty Prop, std::string& Value) const;
  virtual bool SetExtraCustomProperty(const std::string&, const std::string&) { return false; }

  // Option bits with the setter rules: same-line clears page break and new line; page break
  // clears same-line and new line; new line clears same-line and is refused for full-line items.
  bool GetSameLineFlag() const { return (ItemOptions & mvioSameAsPrev) != 0; }
  void SetSameLineFlag(bool Value);
  bool GetPageBreakFlag() const { return (ItemOptions & mvioPageBreakBefore) != 0; }
  void SetPageBreakFlag(bool Value);
  bool GetNewLineFlag() const { return (ItemOptions & mvioBR) != 0; }
  void SetNewLineFlag(bool Value);
  bool StartsParagraph() const { return (ItemOptions & (mvioSameAsPrev | mvioBR)) == 0; }
  bool IsUnicode() const { return (ItemOptions & mvioUnicode) != 0; }
  // StyleNo, or for mvsDefStyle the DefStyleNo of paragraph style ParaNo (0 when that is
  // negative, when the paragraph style does not exist, or without a style sheet).
  int32_t GetActualStyleNo(const IMVStyleSheet* Style) const { return ResolveStyleNo(StyleNo, ParaNo, Style); }
  // The same for a style number of an item's own (a tab's text style).
  static int32_t ResolveStyleNo(int32_t StyleNo, int32_t ParaNo, const IMVStyleSheet* Style);

  // Word painters (live spelling).
  void AddMisspellPainter(int32_t WordStart, int32_t WordLength);
  void DropMisspellPainters();
  void DropWordPaintersFrom(int32_t Pos);
  // After one character Char was inserted at Pos of Text; true: re-check the item.
  bool ShiftWordPaintersOnInsert(int32_t Pos, const std::string& Text, TCustomMVData* Document, char Char);
  // After Count characters were deleted at Pos; true: re-check the item.
  bool ShiftWordPaintersOnDelete(int32_t Pos, int32_t Count);
  bool FindMisspellPainterAt(int32_t Pos, int32_t& WordStart, int32_t& WordLength) const;
  bool HasMisspellPainterAt(int32_t Pos) const;
  bool DropMisspellPaintersForWord(const std::string& Text, const std::string& Word);

  // A document holds one item per line or run, so every byte here is paid on each of them:
  // rarely used values are kept small (the hint is one pointer until it is set), and the small
  // fields come last, packed together, where the first small fields of a derived class fill
  // the padding after them.
  std::unique_ptr<TMVList<TMVWordPainter>> WordPainters;
  TMVCPInfo* Checkpoint = nullptr;  // the document's record, bound to this item
  TMVTag Tag = int32_t(0);
  TMVCompactString Hint;
  int32_t StyleNo = 0;
  int32_t ParaNo = 0;
  uint8_t ItemOptions = 0;
  bool SpellChecked = false;
  int32_t JumpId = 0;
  int32_t DrawItemNo = -1;

protected:
  void ReleaseEmptyPainterList();
};

// Base of every non-text item.
class TMVNonTextItemInfo : public TCustomMVItemInfo {
public:
  static const TMVItemClass ClassInfo;
  using TCustomMVItemInfo::TCustomMVItemInfo;
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  virtual int32_t GetItemHeight(const IMVStyleSheet*) const { return 0; }
  virtual int32_t GetItemWidth(const IMVStyleSheet*) const { return 0; }
  virtual int32_t GetLeftOverhang() const { return 0; }
  virtual void PlaceAt(int32_t /*X*/, int32_t /*Y*/, bool /*Update*/) {}

  void AssignProperties(const TCustomMVItemInfo& Source) override;
  bool SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const override;

  bool Unremovable = false;  // protected from deletion by editing
};

// Base of items that occupy a line of their own (horizontal line, table).
class TMVFullLineItemInfo : public TMVNonTextItemInfo {
public:
  static const TMVItemClass ClassInfo;
  using TMVNonTextItemInfo::TMVNonTextItemInfo;
  const TMVItemClass& ItemClass() const override { return ClassInfo; }
  bool GetBoolProperty(TMVItemQuery Query) const override;
};

// Base of rectangular inline items: vertical alignment and shift, spacing, minimal part
// height for page splitting.
class TMVRectItemInfo : public TMVNonTextItemInfo {
public:
  static const TMVItemClass ClassInfo;
  explicit TMVRectItemInfo(TCustomMVData* Document);
  const TMVItemClass& ItemClass() const override { return ClassInfo; }

  int32_t GetSpacingX() const override { return Spacing; }
  int32_t GetSpacingY() const override { return Spacing; }
  void AssignProperties(const TCustomMVItemInfo& Source) override;
  bool SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) override;
  bool GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const override;

  int32_t MinHeightOnPage = 0;
  TMVVAlign VAlign = mvvaBaseline;
  int32_t VShift = 0;
  bool VShiftAbs = false;
  int32_t Spacing = 1;  // never negative
};
