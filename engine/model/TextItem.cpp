/*
 * Implements three kinds of document item: text runs, horizontal lines and tabs. Each class has a
 * ClassInfo record with its name, its parent's record and a factory. Text items take their memory
 * from a shared pool. Text items and tabs hold text style numbers, which go through two passes
 * when unused styles are deleted: MarkUsedStyles reports the numbers in use, then RenumberStyles
 * replaces them with the new ones. Questions that depend on a style sheet first resolve the stored
 * number to an actual style.
 */
#include "engine/model/TextItem.h"

#include "engine/model/CustomMVData.h"
#include "engine/model/DeleteUnusedStylesData.h"
#include "engine/model/ItemPool.h"
#include "engine/model/ItemOutput.h"
#include "engine/model/MVStyle.h"
#include "engine/model/StyleSeam.h"

namespace {
std::unique_ptr<TCustomMVItemInfo> MakeText(TCustomMVData* D) { return std::make_unique<TMVTextItemInfo>(D); }
std::unique_ptr<TCustomMVItemInfo> MakeBreak(TCustomMVData* D) { return std::make_unique<TMVBreakItemInfo>(D); }
std::unique_ptr<TCustomMVItemInfo> MakeTab(TCustomMVData* D) { return std::make_unique<TMVTabItemInfo>(D); }
}  // namespace

namespace {
static_assert(alignof(TMVTextItemInfo) <= 8, "the pool's blocks are aligned to 8");
// A document holds one text item per run: a field added to the item base costs memory (and
// load time, in fresh pages) on every one of them.
static_assert(sizeof(void*) != 8 || sizeof(TMVTextItemInfo) <= 96, "the text item has grown");
// constinit makes the pool ready before any dynamic initializer runs, so a text item created by a
// global object elsewhere finds it in working order.
constinit mvx::TItemPool TextItems(sizeof(TMVTextItemInfo));
}  // namespace

void* TMVTextItemInfo::operator new(size_t Size) {
  // A class derived from this one has blocks of its own size.
  if (Size != sizeof(TMVTextItemInfo)) return ::operator new(Size);
  return TextItems.Allocate();
}

// Size must lead to the same choice as in operator new, or a heap block would go to the pool or
// the reverse. For a delete through a base pointer the virtual destructor supplies the size of the
// actual class.
void TMVTextItemInfo::operator delete(void* Block, size_t Size) noexcept {
  if (Size != sizeof(TMVTextItemInfo)) return ::operator delete(Block);
  TextItems.Release(Block);
}

const TMVItemClass TMVTextItemInfo::ClassInfo = {"TMVTextItemInfo", &TCustomMVItemInfo::ClassInfo, MakeText};
const TMVItemClass TMVBreakItemInfo::ClassInfo = {"TMVBreakItemInfo", &TMVFullLineItemInfo::ClassInfo, MakeBreak};
const TMVItemClass TMVTabItemInfo::ClassInfo = {"TMVTabItemInfo", &TMVRectItemInfo::ClassInfo, MakeTab};

bool TMVTextItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const {
  switch (Query) {
  case mvsqHyperlink:
  case mvsqFocusable:
  case mvsqFocusFrame: {
    const int32_t S = GetActualStyleNo(Style);
    // The resolved number is checked against the sheet's count before IsJump, so an item whose
    // number the sheet does not have answers no.
    return Style != nullptr && S >= 0 && S < Style->StyleCount(mvskText) && Style->IsJump(S);
  }
  case mvsqHoverChanges: {
    // Only the style sheet component knows the hover look (and its event may change the
    // answer); a bare sheet answers no.
    const int32_t S = GetActualStyleNo(Style);
    // A null Style gives a null Sheet as well, so the later uses of Style are reached only when
    // there is a sheet. The const_cast is needed because IsStyleHoverSensitive is not a const
    // method.
    const auto* Sheet = dynamic_cast<const TMVStyle*>(Style);
    return Sheet != nullptr && S >= 0 && S < Style->StyleCount(mvskText) && Style->IsJump(S) &&
           const_cast<TMVStyle*>(Sheet)->IsStyleHoverSensitive(S);
  }
  default:
    return TCustomMVItemInfo::GetBoolPropertyWithStyle(Query, Style);
  }
}

void TMVTextItemInfo::ExecuteHyperlink(TCustomMVData* Document) {
  // JumpId counts within one view, and the root document's FirstJumpNo shifts it: id 3 with
  // FirstJumpNo 100 jumps to 103. Without a document or a jump style nothing happens.
  if (Document != nullptr && GetBoolPropertyWithStyle(mvsqHyperlink, Document->GetMVStyle()))
    Document->DoJump(JumpId + Document->GetAbsoluteRootData()->FirstJumpNo);
}

void TMVTextItemInfo::MarkUsedStyles(TMVDeleteUnusedStylesData& Data) {
  TCustomMVItemInfo::MarkUsedStyles(Data);
  // mvsDefStyle stands for a style resolved at the time of use and is not a number in the sheet,
  // so it is neither marked here nor renumbered below.
  if (StyleNo != mvsDefStyle)
    Data.MarkUsed(mvskText, StyleNo);
}

void TMVTextItemInfo::RenumberStyles(const TMVDeleteUnusedStylesData& Data) {
  TCustomMVItemInfo::RenumberStyles(Data);
  if (StyleNo != mvsDefStyle)
    StyleNo = Data.Renumber(mvskText, StyleNo);
}

TMVBreakItemInfo::TMVBreakItemInfo(TCustomMVData* Document) : TMVFullLineItemInfo(Document) { StyleNo = mvsBreak; }

TMVBreakItemInfo::TMVBreakItemInfo(TCustomMVData* Document, uint8_t LineWidth, uint8_t BreakStyle, TColor LineColor)
    : TMVFullLineItemInfo(Document), LineWidth(LineWidth), BreakStyle(BreakStyle), LineColor(LineColor) {
  StyleNo = mvsBreak;
}

bool TMVBreakItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const {
  if (Query == mvsqPrintAsBitmap)
    return false;  // drawn straight onto the printer canvas
  return TMVFullLineItemInfo::GetBoolPropertyWithStyle(Query, Style);
}

void TMVBreakItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  // Only another line supplies the line's own fields; for a source of a different class just the
  // base properties are copied.
  if (const auto* Break = dynamic_cast<const TMVBreakItemInfo*>(&Source)) {
    LineWidth = Break->LineWidth;
    BreakStyle = Break->BreakStyle;
    LineColor = Break->LineColor;
  }
  TMVFullLineItemInfo::AssignProperties(Source);
}

std::string TMVBreakItemInfo::AsText(int32_t LineWidth, const std::string&, bool, bool,
                                     const TMVStyle*) const {
  // The parameter hides the member of the same name: LineWidth here is the width asked for the
  // text, while the thickness travels inside *this.
  return GetBreakText(*this, LineWidth);
}

TColor TMVBreakItemInfo::GetActualColor(const IMVStyleSheet* Style) const {
  if (LineColor != clNone)
    return LineColor;
  if (Style == nullptr || Style->StyleCount(mvskText) == 0)
    return clWindowText;
  return Style->TextColor(0);
}

// StyleNo is taken up by the mark that says this is a tab, so the style of its text is kept apart
// in TextStyleNo, which has its own marking and renumbering below.
TMVTabItemInfo::TMVTabItemInfo(TCustomMVData* Document) : TMVRectItemInfo(Document) { StyleNo = mvsTab; }

bool TMVTabItemInfo::GetBoolProperty(TMVItemQuery Query) const {
  switch (Query) {
  case mviqChangesFont:
  case mviqAlwaysInText:
  case mviqSwitchesTextStyle:
    return true;
  default:
    return TMVRectItemInfo::GetBoolProperty(Query);
  }
}

bool TMVTabItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const {
  if (Query == mvsqPrintAsBitmap)
    return false;
  // The tab's width comes from the tab stops during line breaking, so a new document width can
  // change it.
  if (Query == mvsqDependsOnDocWidth)
    return true;
  return TMVRectItemInfo::GetBoolPropertyWithStyle(Query, Style);
}

void TMVTabItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  // Leader is not copied, because line breaking sets it again for the target.
  if (const auto* Tab = dynamic_cast<const TMVTabItemInfo*>(&Source))
    TextStyleNo = Tab->TextStyleNo;
  TMVRectItemInfo::AssignProperties(Source);
}

void TMVTabItemInfo::MarkUsedStyles(TMVDeleteUnusedStylesData& Data) {
  TMVRectItemInfo::MarkUsedStyles(Data);
  if (TextStyleNo != mvsDefStyle)
    Data.MarkUsed(mvskText, TextStyleNo);
}

void TMVTabItemInfo::RenumberStyles(const TMVDeleteUnusedStylesData& Data) {
  TMVRectItemInfo::RenumberStyles(Data);
  if (TextStyleNo != mvsDefStyle)
    TextStyleNo = Data.Renumber(mvskText, TextStyleNo);
}

void TMVTabItemInfo::ApplyStyleConversion(TCustomMVData* Document, void* Params) {
  if (Document == nullptr)
    return;
  // The style is resolved first so that the conversion starts from an actual style number, not
  // from mvsDefStyle.
  TextStyleNo = GetActualTextStyleNo(Document->GetMVStyle());
  Document->ConvertItemTextStyle(TextStyleNo, ParaNo, Params);
}

int32_t TMVTabItemInfo::GetActualTextStyleNo(const IMVStyleSheet* Style) const {
  return ResolveStyleNo(TextStyleNo, ParaNo, Style);
}
