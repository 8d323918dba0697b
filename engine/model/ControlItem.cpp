/*
 * Implements the sizing, placing, property and undo behaviour of items that occupy a rectangle in
 * a line: an embedded window control, an image from an image list, and such an image acting as a
 * link. Each class answers the queries and properties it knows and passes the rest to its base
 * class, so a hotspot falls back to the bullet and then to the rectangle item. A control is hidden
 * when its item is inserted, and PlaceAt later positions it and applies the item's Visible flag.
 * On the way to and from the undo list the control loses and regains its parent window.
 */
#include "engine/model/ControlItem.h"

#include "engine/model/CustomMVData.h"
#include "platform/Numbers.h"
#include "platform/pictures/ImageList.h"

namespace {
std::unique_ptr<TCustomMVItemInfo> MakeControl(TCustomMVData* D) { return std::make_unique<TMVControlItemInfo>(D); }
std::unique_ptr<TCustomMVItemInfo> MakeBullet(TCustomMVData* D) { return std::make_unique<TMVBulletItemInfo>(D); }
std::unique_ptr<TCustomMVItemInfo> MakeHotspot(TCustomMVData* D) { return std::make_unique<TMVHotspotItemInfo>(D); }

// Spacing counts on both sides: size 100 with spacing 5 gives 110. The sum is formed in 64 bits so
// that the intermediate steps cannot overflow.
int32_t PlusSpacing(int32_t Size, int32_t Spacing) { return int32_t(int64_t(Size) + 2 * int64_t(Spacing)); }
// Converts screen pixels to device pixels: 20 at 96 screen and 192 device pixels per inch gives
// 40. A null resolution means the caller wants screen pixels, so the value passes unchanged.
int32_t ScaledX(int32_t Value, const TMVDeviceResolution* Resolution) {
  return Resolution == nullptr ? Value : MulDiv(Value, Resolution->DevicePixelsPerInchX, Resolution->ScreenPixelsPerInchX);
}
}  // namespace

// Each record names its parent class and the function that makes an empty item. The parent links
// must follow the C++ inheritance, because callers check the class through them before a
// static_cast.
const TMVItemClass TMVControlItemInfo::ClassInfo = {"TMVControlItemInfo", &TMVRectItemInfo::ClassInfo, MakeControl};
const TMVItemClass TMVBulletItemInfo::ClassInfo = {"TMVBulletItemInfo", &TMVRectItemInfo::ClassInfo, MakeBullet};
const TMVItemClass TMVHotspotItemInfo::ClassInfo = {"TMVHotspotItemInfo", &TMVBulletItemInfo::ClassInfo, MakeHotspot};

// Control item ------------------------------------------------------------------------------

TMVControlItemInfo::TMVControlItemInfo(TCustomMVData* Document) : TMVRectItemInfo(Document) {
  StyleNo = mvsComponent;
  Spacing = 1;
}

// Delegates first, so the style number and the default spacing of 1 are set in one place, and then
// takes ownership of the control.
TMVControlItemInfo::TMVControlItemInfo(TCustomMVData* Document, std::unique_ptr<IMVControl> TheControl,
                                       TMVVAlign Align)
    : TMVControlItemInfo(Document) {
  Control = std::move(TheControl);
  VAlign = Align;
}

int32_t TMVControlItemInfo::GetImageWidth(const IMVStyleSheet*) const { return Control ? Control->Width() : 0; }
int32_t TMVControlItemInfo::GetImageHeight(const IMVStyleSheet*) const { return Control ? Control->Height() : 0; }
int32_t TMVControlItemInfo::GetItemWidth(const IMVStyleSheet* S) const { return PlusSpacing(GetImageWidth(S), Spacing); }
int32_t TMVControlItemInfo::GetItemHeight(const IMVStyleSheet* S) const {
  return PlusSpacing(GetImageHeight(S), Spacing);
}

// With a percent width the control's present width says nothing about how narrow the item may
// become, so a fixed 20 screen pixels stands in for it.
int32_t TMVControlItemInfo::GetMinWidth(const TMVDeviceResolution* Resolution) const {
  return ScaledX(PercentWidth != 0 ? 20 : GetItemWidth(nullptr), Resolution);
}

bool TMVControlItemInfo::GetBoolProperty(TMVItemQuery Query) const {
  switch (Query) {
  case mviqValid:
    return Control != nullptr;
  case mviqOwnsControl:
  case mviqHandlesOutside:
    return true;
  // A percent width is computed from the document width, so resizing by hand is refused while one
  // is set.
  case mviqResizable:
    return Resizable && PercentWidth == 0;
  default:
    return TMVRectItemInfo::GetBoolProperty(Query);
  }
}

bool TMVControlItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const {
  switch (Query) {
  case mvsqBecomesCurrent:
    return true;
  case mvsqFocusable:
    return Control != nullptr && Control->CanTakeFocus();
  case mvsqFocusFrame:
    return false;
  case mvsqDependsOnDocWidth:
    return HasPercentWidth();
  default:
    return TMVRectItemInfo::GetBoolPropertyWithStyle(Query, Style);
  }
}

// The cast lets any item class act as the source: one that is not a control item contributes only
// what the base class copies.
void TMVControlItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  if (const auto* Other = dynamic_cast<const TMVControlItemInfo*>(&Source)) {
    PercentWidth = Other->PercentWidth;
    Resizable = Other->Resizable;
    Visible = Other->Visible;
  }
  TMVRectItemInfo::AssignProperties(Source);
}

// The laid-out top is stored in the control's Tag on each call, but the control moves vertically
// only with Update. Between such calls Tag, not Top, holds the current position. With X 10, Y 200
// and spacing 1, Left becomes 11 and Tag 201.
void TMVControlItemInfo::PlaceAt(int32_t X, int32_t Y, bool Update) {
  if (!Control)
    return;
  Control->SetLeft(X + Spacing);
  Control->SetTag(Y + Spacing);
  if (Update)
    Control->SetTop(Control->Tag());
  Control->SetVisible(Visible);
}

void TMVControlItemInfo::CalcSizeForDocWidth(int32_t DocWidth, bool KeepSize, const TMVDeviceResolution& Resolution,
                                             int32_t& DrawWidth, int32_t& DrawHeight, int32_t& Descent) {
  // Without a percent width the caller's DrawWidth and DrawHeight stay as they were passed in, and
  // only the descent is answered.
  if (!HasPercentWidth()) {
    Descent = Spacing;
    return;
  }
  // DocWidth 600 at 50 percent gives a share of 300. With spacing 1 the control becomes 298 wide
  // and the drawn item 300. The product is formed in 64 bits so that a wide document cannot
  // overflow it.
  const int64_t Share = int64_t(DocWidth) * PercentWidth / 100;
  if (!KeepSize && Control)
    Control->SetWidth(int32_t(Share - 2 * int64_t(Spacing)));
  DrawWidth = int32_t(Share);
  // The height is read after the width was set, so a control that adapts its height to its width
  // is measured in its new shape.
  DrawHeight = ScreenToDeviceY(GetItemHeight(nullptr), Resolution);
  Descent = ScreenToDeviceY(Spacing, Resolution);  // the bottom spacing lies below the baseline
}

void TMVControlItemInfo::Inserting(TCustomMVData* Document, std::string& Text, bool Detached) {
  if (Control) {
    // The control stays hidden until PlaceAt gives it a position; otherwise it would show at its
    // old place. A detached insertion leaves it without a parent window.
    Control->SetVisible(false);
    Control->SetParent(Detached || Document == nullptr ? nullptr : Document->GetControl());
  }
  TMVRectItemInfo::Inserting(Document, Text, Detached);
}

// The control leaves its parent window before the document is told, so a handler of the action
// already finds it detached. The item keeps owning it while it waits in the undo list.
void TMVControlItemInfo::MovingToUndoList(int32_t ItemNo, TCustomMVData* Document) {
  if (Control)
    Control->SetParent(nullptr);
  if (Document != nullptr)
    Document->DoControlAction(mvcaMoveToUndoList, this, ItemNo);
  TMVRectItemInfo::MovingToUndoList(ItemNo, Document);
}

void TMVControlItemInfo::MovingFromUndoList(int32_t ItemNo, TCustomMVData* Document) {
  if (Document == nullptr)
    return;
  // Here the notification comes before the control is parented again. Visibility is not restored
  // at this point; the next PlaceAt does that.
  Document->DoControlAction(mvcaMoveFromUndoList, this, ItemNo);
  if (Control)
    Control->SetParent(Document->GetControl());
}

void TMVControlItemInfo::FocusControl() {
  if (Control && Control->CanTakeFocus())
    Control->SetFocus();
}

bool TMVControlItemInfo::SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) {
  switch (Prop) {
  case mvepMinHeightOnPage:
    MinHeightOnPage = Value;
    return true;
  case mvepResizable:
    Resizable = Value != 0;
    return true;
  case mvepVisible:
    Visible = Value != 0;
    // A control without a parent is not touched. The stored flag is enough, because PlaceAt
    // applies it at the next placement.
    if (Control && Control->Parent() != nullptr)
      Control->SetVisible(Visible);
    return true;
  default:
    return TMVRectItemInfo::SetExtraIntProperty(Prop, Value);
  }
}

bool TMVControlItemInfo::GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const {
  switch (Prop) {
  case mvepMinHeightOnPage:
    Value = MinHeightOnPage;
    return true;
  case mvepResizable:
    Value = Resizable ? 1 : 0;
    return true;
  case mvepVisible:
    Value = Visible ? 1 : 0;
    return true;
  default:
    return TMVRectItemInfo::GetExtraIntProperty(Prop, Value);
  }
}

// Bullet and hotspot -------------------------------------------------------------------------

TMVBulletItemInfo::TMVBulletItemInfo(TCustomMVData* Document) : TMVRectItemInfo(Document) { StyleNo = mvsBullet; }

int32_t TMVBulletItemInfo::GetImageWidth(const IMVStyleSheet*) const { return ImageList ? ImageList->Width() : 0; }
int32_t TMVBulletItemInfo::GetImageHeight(const IMVStyleSheet*) const { return ImageList ? ImageList->Height() : 0; }
int32_t TMVBulletItemInfo::GetItemWidth(const IMVStyleSheet* S) const { return PlusSpacing(GetImageWidth(S), Spacing); }
int32_t TMVBulletItemInfo::GetItemHeight(const IMVStyleSheet* S) const {
  return PlusSpacing(GetImageHeight(S), Spacing);
}
int32_t TMVBulletItemInfo::GetMinWidth(const TMVDeviceResolution* Resolution) const {
  return ScaledX(GetItemWidth(nullptr), Resolution);
}

bool TMVBulletItemInfo::GetBoolProperty(TMVItemQuery Query) const {
  // A bullet without an image list still measures as zero plus spacing, but reports itself as not
  // valid.
  if (Query == mviqValid)
    return ImageList != nullptr;
  return TMVRectItemInfo::GetBoolProperty(Query);
}

bool TMVBulletItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const {
  if (Query == mvsqBecomesCurrent)
    return true;
  return TMVRectItemInfo::GetBoolPropertyWithStyle(Query, Style);
}

void TMVBulletItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  if (const auto* Other = dynamic_cast<const TMVBulletItemInfo*>(&Source)) {
    // Only the borrowed pointer is copied, so both items then refer to the same image list.
    ImageList = Other->ImageList;
    ImageIndex = Other->ImageIndex;
    NoHTMLImageSize = Other->NoHTMLImageSize;
    AltText = Other->AltText;
  }
  TMVRectItemInfo::AssignProperties(Source);
}

bool TMVBulletItemInfo::SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) {
  if (Prop != mvepNoHTMLImageSize)
    return TMVRectItemInfo::SetExtraIntProperty(Prop, Value);
  NoHTMLImageSize = Value != 0;
  return true;
}

bool TMVBulletItemInfo::GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const {
  if (Prop != mvepNoHTMLImageSize)
    return TMVRectItemInfo::GetExtraIntProperty(Prop, Value);
  Value = NoHTMLImageSize ? 1 : 0;
  return true;
}

bool TMVBulletItemInfo::SetExtraStrProperty(TMVExtraItemStrProperty Prop, const std::string& Value) {
  if (Prop != mvespAlt)
    return TMVRectItemInfo::SetExtraStrProperty(Prop, Value);
  AltText = Value;
  return true;
}

bool TMVBulletItemInfo::GetExtraStrProperty(TMVExtraItemStrProperty Prop, std::string& Value) const {
  if (Prop != mvespAlt)
    return TMVRectItemInfo::GetExtraStrProperty(Prop, Value);
  Value = AltText;
  return true;
}

TMVHotspotItemInfo::TMVHotspotItemInfo(TCustomMVData* Document) : TMVBulletItemInfo(Document) { StyleNo = mvsHotspot; }

bool TMVHotspotItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const {
  switch (Query) {
  case mvsqHyperlink:
  case mvsqFocusable:
  case mvsqFocusFrame:
    return true;
  case mvsqHoverChanges:
    // Hovering needs a repaint only when the two images differ.
    return ImageIndex != HotImageIndex;
  default:
    return TMVBulletItemInfo::GetBoolPropertyWithStyle(Query, Style);
  }
}

void TMVHotspotItemInfo::ExecuteHyperlink(TCustomMVData* Document) {
  if (Document != nullptr)
    Document->DoJump(JumpId + Document->GetAbsoluteRootData()->FirstJumpNo);
}

void TMVHotspotItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  if (const auto* Other = dynamic_cast<const TMVHotspotItemInfo*>(&Source))
    HotImageIndex = Other->HotImageIndex;
  TMVBulletItemInfo::AssignProperties(Source);
}
