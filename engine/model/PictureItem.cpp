/*
 * Implements picture items and their hyperlink variant, and cuts tall images into parts for
 * printing. An item owns its graphic, an optional copy for palette use and an optional animator;
 * its size comes from an explicit setting or else from the graphic, with spacing added. Property
 * requests are answered here first, and those not known here go on to TMVRectItemInfo. For
 * printing, CreatePrintSplitInfo decides whether an item can be split at all, InitSplit then
 * records the whole image as one part, and each successful FormatNextPart cuts the last part in
 * two.
 */
#include "engine/model/PictureItem.h"

#include "engine/model/CustomMVData.h"
#include "engine/model/MarrowViewError.h"
#include "platform/Numbers.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/JPEGImage.h"

namespace {
std::unique_ptr<TCustomMVItemInfo> MakePicture(TCustomMVData* D) { return std::make_unique<TMVGraphicItemInfo>(D); }
std::unique_ptr<TCustomMVItemInfo> MakeHotPicture(TCustomMVData* D) {
  return std::make_unique<TMVHotGraphicItemInfo>(D);
}
// CopyGraphic takes a reference, so an item without a picture has to be caught here; null simply
// stays null.
std::unique_ptr<TGraphic> CopyOrNone(const TGraphic* Source) {
  if (Source == nullptr)
    return nullptr;
  return mvx::CopyGraphic(*Source);
}
}  // namespace

// Only the address of the parent record is stored, so it does not matter which of the static
// records is initialised first.
const TMVItemClass TMVGraphicItemInfo::ClassInfo = {"TMVGraphicItemInfo", &TMVRectItemInfo::ClassInfo, MakePicture};
const TMVItemClass TMVHotGraphicItemInfo::ClassInfo = {"TMVHotGraphicItemInfo", &TMVGraphicItemInfo::ClassInfo,
                                                       MakeHotPicture};

TMVGraphicItemInfo::TMVGraphicItemInfo(TCustomMVData* Document) : TMVRectItemInfo(Document) { StyleNo = mvsPicture; }

// Takes ownership of Picture. Null is accepted and gives an item that answers false to mviqValid.
TMVGraphicItemInfo::TMVGraphicItemInfo(TCustomMVData* Document, std::unique_ptr<TGraphic> Picture, TMVVAlign Align)
    : TMVRectItemInfo(Document) {
  StyleNo = mvsPicture;
  Graphic = std::move(Picture);
  VAlign = Align;
}

// A dynamic_cast of a null pointer yields null, so an item without a graphic answers false. The
// mvepTransparent cases rely on this before they dereference Graphic.
bool TMVGraphicItemInfo::IsBitmap() const { return dynamic_cast<const TBitmap*>(Graphic.get()) != nullptr; }

// A positive ImageWidth wins; zero or a negative value means the graphic's own width, and without
// a graphic the result is 0.
int32_t TMVGraphicItemInfo::GetImageWidth(const IMVStyleSheet*) const {
  if (ImageWidth > 0)
    return ImageWidth;
  return Graphic ? Graphic->Width() : 0;
}

// Decided separately from the width, with no scaling in proportion: a 640 by 480 graphic with just
// ImageWidth set to 320 measures 320 by 480.
int32_t TMVGraphicItemInfo::GetImageHeight(const IMVStyleSheet*) const {
  if (ImageHeight > 0)
    return ImageHeight;
  return Graphic ? Graphic->Height() : 0;
}

int32_t TMVGraphicItemInfo::GetItemWidth(const IMVStyleSheet* Style) const {
  // Spacing counts on both sides, so width 100 with spacing 5 gives 110. The sum is formed in 64
  // bits to keep the addition itself from overflowing.
  return int32_t(int64_t(GetImageWidth(Style)) + 2 * int64_t(Spacing));
}

int32_t TMVGraphicItemInfo::GetItemHeight(const IMVStyleSheet* Style) const {
  return int32_t(int64_t(GetImageHeight(Style)) + 2 * int64_t(Spacing));
}

int32_t TMVGraphicItemInfo::GetMinWidth(const TMVDeviceResolution* Resolution) const {
  const int32_t Width = GetItemWidth(nullptr);
  // Without a resolution the answer stays in screen pixels. With one it is scaled: 96 pixels at 96
  // screen and 600 device pixels per inch become 600.
  if (Resolution == nullptr)
    return Width;
  return MulDiv(Width, Resolution->DevicePixelsPerInchX, Resolution->ScreenPixelsPerInchX);
}

bool TMVGraphicItemInfo::GetBoolProperty(TMVItemQuery Query) const {
  switch (Query) {
  case mviqValid:
    return Graphic != nullptr;
  case mviqChangesFont:
    return true;
  case mviqResizable:
    // An icon is always shown at its own size.
    return Graphic != nullptr && Graphic->ClassName() != "TIcon" && Resizable;
  case mviqHandlesOutside:
    return Animator != nullptr;
  default:
    return TMVRectItemInfo::GetBoolProperty(Query);
  }
}

bool TMVGraphicItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const {
  switch (Query) {
  case mvsqBecomesCurrent:
    return true;
  // An item without a graphic also answers true; just a metafile answers false, which keeps it out
  // of page splitting in CreatePrintSplitInfo and CanPlaceFirstPart.
  case mvsqPrintAsBitmap:
    return !(Graphic && Graphic->ClassName() == "TMetafile");
  default:
    return TMVRectItemInfo::GetBoolPropertyWithStyle(Query, Style);
  }
}

void TMVGraphicItemInfo::AssignProperties(const TCustomMVItemInfo& Source) {
  // A source of another class skips this block but still reaches the base call below. The test
  // against this avoids copying an item's pictures onto themselves.
  if (const auto* Picture = dynamic_cast<const TMVGraphicItemInfo*>(&Source); Picture != nullptr && Picture != this) {
    AltText = Picture->AltText;
    Resizable = Picture->Resizable;
    ImageFileName = Picture->ImageFileName;
    ImageWidth = Picture->ImageWidth;
    ImageHeight = Picture->ImageHeight;
    NoHTMLImageSize = Picture->NoHTMLImageSize;
    AnimationInterval = Picture->AnimationInterval;
    // Each item owns its pictures, so both are duplicated. The animator is not copied; it changes
    // hands through TakeOverAnimation.
    Graphic = CopyOrNone(Picture->Graphic.get());
    ImageCopy = CopyOrNone(Picture->ImageCopy.get());
  }
  TMVRectItemInfo::AssignProperties(Source);
}

void TMVGraphicItemInfo::TakeOverAnimation(TCustomMVItemInfo& Source, TCustomMVData* Document) {
  auto* Picture = dynamic_cast<TMVGraphicItemInfo*>(&Source);
  // An item that already has an animator keeps it, and Source then keeps its own.
  if (Animator || Picture == nullptr || Picture == this)
    return;
  // The move leaves Source without an animator. ChangeItem must follow, because the animator was
  // working for Source until now.
  Animator = std::move(Picture->Animator);
  if (Animator)
    Animator->ChangeItem(this);
  UpdateForDocument(Document);
}

namespace mvx {
TMVAnimatorFactory& AnimatorFactory() {
  // Created on the first call, so a factory can be registered from another file's static
  // initialisation. It stays empty until someone assigns through the returned reference.
  static TMVAnimatorFactory Factory;
  return Factory;
}
}  // namespace mvx

void TMVGraphicItemInfo::UpdateForDocument(TCustomMVData* Document) {
  // Without a document or a registered factory nothing happens, and Animator stays as it is.
  if (Document != nullptr && mvx::AnimatorFactory())
    mvx::AnimatorFactory()(*this, *Document, Animator);
}

void TMVGraphicItemInfo::MovingToUndoList(int32_t ItemNo, TCustomMVData* Document) {
  // Both can be made again, the copy by UpdatePaletteInfo and the animator by UpdateForDocument.
  // Graphic is kept, since undo needs it to bring the picture back.
  ImageCopy.reset();
  Animator.reset();
  TMVRectItemInfo::MovingToUndoList(ItemNo, Document);
}

void TMVGraphicItemInfo::UpdatePaletteInfo(TMVPaletteAction Action, bool ForceRecreate, uintptr_t Palette) {
  const bool WantsCopies = Action == mvpaCreateCopies || Action == mvpaCreateCopiesEx;
  // An existing copy survives only if copies are wanted, no rebuild is forced and there is a
  // palette. The test further down then finds it and returns without making another.
  if (!WantsCopies || ForceRecreate || Palette == 0)
    ImageCopy.reset();
  // Pictures here are drawn in true colour: a view's palette changes nothing that is shown,
  // and putting its entries into a palette bitmap's colour table would repaint the picture in
  // other colours. So mvpaAssignPalette leaves the picture exactly as it is.
  if (!WantsCopies || Palette == 0 || ImageCopy || !Graphic)
    return;
  // Only mvpaCreateCopiesEx turns a JPEG into a 24-bit bitmap; in the other cases the copy comes
  // from CopyGraphic.
  if (Action == mvpaCreateCopiesEx && dynamic_cast<const TJPEGImage*>(Graphic.get()) != nullptr) {
    auto Copy = std::make_unique<TBitmap>(Graphic->Width(), Graphic->Height(), pf24bit);
    Copy->Canvas().Draw(0, 0, *Graphic);
    ImageCopy = std::move(Copy);
  } else {
    ImageCopy = mvx::CopyGraphic(*Graphic);
  }
  // Tests the copy and not Graphic, so a JPEG drawn into a bitmap above is included.
  if (auto* Bitmap = dynamic_cast<TBitmap*>(ImageCopy.get()))
    Bitmap->SetIgnorePalette(true);
}

// The result tells whether the property was accepted. Sizes are stored unchecked: a negative
// ImageWidth is kept, and GetImageWidth then treats it as not set.
bool TMVGraphicItemInfo::SetExtraIntProperty(TMVExtraItemProperty Prop, int32_t Value) {
  switch (Prop) {
  case mvepImageWidth:
    ImageWidth = Value;
    return true;
  case mvepImageHeight:
    ImageHeight = Value;
    return true;
  case mvepTransparent:
    if (!IsBitmap())
      return false;
    Graphic->SetTransparent(Value != 0);
    return true;
  case mvepTransparentMode: {
    auto* Bitmap = dynamic_cast<TBitmap*>(Graphic.get());
    if (Bitmap == nullptr)
      return false;
    // Any nonzero value selects tmFixed, so writing 5 reads back as 1 from GetExtraIntProperty.
    Bitmap->SetTransparentMode(Value == 0 ? tmAuto : tmFixed);
    return true;
  }
  case mvepTransparentColor: {
    auto* Bitmap = dynamic_cast<TBitmap*>(Graphic.get());
    if (Bitmap == nullptr)
      return false;
    Bitmap->SetTransparentColor(TColor(Value));
    return true;
  }
  case mvepMinHeightOnPage:
    MinHeightOnPage = Value;
    return true;
  case mvepResizable:
    Resizable = Value != 0;
    return true;
  case mvepNoHTMLImageSize:
    NoHTMLImageSize = Value != 0;
    return true;
  case mvepAnimationInterval:
    AnimationInterval = Value;
    return true;
  default:
    return TMVRectItemInfo::SetExtraIntProperty(Prop, Value);
  }
}

bool TMVGraphicItemInfo::GetExtraIntProperty(TMVExtraItemProperty Prop, int32_t& Value) const {
  switch (Prop) {
  case mvepImageWidth:
    Value = ImageWidth;
    return true;
  case mvepImageHeight:
    Value = ImageHeight;
    return true;
  case mvepTransparent:
    // On this path Value is left untouched, so the caller must look at the result before using it.
    if (!IsBitmap())
      return false;
    Value = Graphic->Transparent() ? 1 : 0;
    return true;
  case mvepTransparentMode:
  case mvepTransparentColor: {
    const auto* Bitmap = dynamic_cast<const TBitmap*>(Graphic.get());
    if (Bitmap == nullptr)
      return false;
    Value = Prop == mvepTransparentMode ? (Bitmap->TransparentMode() == tmFixed ? 1 : 0)
                                        : int32_t(Bitmap->TransparentColor());
    return true;
  }
  case mvepMinHeightOnPage:
    Value = MinHeightOnPage;
    return true;
  case mvepResizable:
    Value = Resizable ? 1 : 0;
    return true;
  case mvepNoHTMLImageSize:
    Value = NoHTMLImageSize ? 1 : 0;
    return true;
  case mvepAnimationInterval:
    Value = AnimationInterval;
    return true;
  default:
    return TMVRectItemInfo::GetExtraIntProperty(Prop, Value);
  }
}

bool TMVGraphicItemInfo::SetExtraStrProperty(TMVExtraItemStrProperty Prop, const std::string& Value) {
  if (Prop == mvespAlt) {
    AltText = Value;
    return true;
  }
  // Stores the name only; the graphic is neither loaded nor changed.
  if (Prop == mvespImageFileName) {
    ImageFileName = Value;
    return true;
  }
  return TMVRectItemInfo::SetExtraStrProperty(Prop, Value);
}

bool TMVGraphicItemInfo::GetExtraStrProperty(TMVExtraItemStrProperty Prop, std::string& Value) const {
  if (Prop == mvespAlt) {
    Value = AltText;
    return true;
  }
  if (Prop == mvespImageFileName) {
    Value = ImageFileName;
    return true;
  }
  return TMVRectItemInfo::GetExtraStrProperty(Prop, Value);
}

TMVHotGraphicItemInfo::TMVHotGraphicItemInfo(TCustomMVData* Document) : TMVGraphicItemInfo(Document) {
  // The base constructor has already set mvsPicture, so this assignment has to come after it.
  StyleNo = mvsHotPicture;
}

TMVHotGraphicItemInfo::TMVHotGraphicItemInfo(TCustomMVData* Document, std::unique_ptr<TGraphic> Picture,
                                             TMVVAlign Align)
    : TMVGraphicItemInfo(Document, std::move(Picture), Align) {
  StyleNo = mvsHotPicture;
}

bool TMVHotGraphicItemInfo::GetBoolPropertyWithStyle(TMVItemStyleQuery Query, const IMVStyleSheet* Style) const {
  if (Query == mvsqHyperlink || Query == mvsqFocusable || Query == mvsqFocusFrame)
    return true;
  return TMVGraphicItemInfo::GetBoolPropertyWithStyle(Query, Style);
}

void TMVHotGraphicItemInfo::ExecuteHyperlink(TCustomMVData* Document) {
  // JumpId counts within the item's own document, and the absolute root's FirstJumpNo shifts it:
  // JumpId 3 with FirstJumpNo 10 jumps to 13.
  if (Document != nullptr)
    Document->DoJump(JumpId + Document->GetAbsoluteRootData()->FirstJumpNo);
}

// Page splitting ----------------------------------------------------------------------------
// S is the item's vertical spacing, M its minimal part height and H its image height, all in
// screen pixels; heights handed in are device pixels.

bool TMVMultiImagePrintInfo::InitSplit(const TMVDeviceResolution& Resolution) {
  const int32_t M = FItem.MinHeightOnPage;
  if (M == 0)
    return false;
  const int32_t S = FItem.GetSpacingY();
  const int32_t H = FItem.GetImageHeight(nullptr);
  // Clearing first lets InitSplit be called again for a fresh layout.
  Parts.clear();
  // A part holds its device height with spacing, then its top and height within the image. H 500
  // and S 5 give 510 screen pixels converted to device pixels, top 0 and height 500.
  Parts.push_back({ScreenToDeviceY(int32_t(int64_t(H) + 2 * int64_t(S)), Resolution), 0, H});
  return true;
}

bool TMVMultiImagePrintInfo::CanPlaceFirstPart(int32_t Available, const TMVDeviceResolution& Resolution) const {
  const int64_t A = DeviceToScreenY(Available, Resolution);
  const int64_t S = FItem.GetSpacingY();
  const int64_t M = FItem.MinHeightOnPage;
  const int64_t H = FItem.GetImageHeight(nullptr);
  // There must be room for the spacing and one minimal part: with S 5 and M 100, anything under
  // 110 is refused.
  if (A <= 0 || !FItem.GetBoolPropertyWithStyle(mvsqPrintAsBitmap, nullptr) || M <= 0 || A < 2 * S + M)
    return false;
  if (H - A >= M)
    return true;  // the rest would still be at least one minimal part
  // Reached when the rest would be shorter than M. Then only a picture that fits whole will do: H
  // 500 and S 5 pass with A 520 but fail with A 450.
  return H + 2 * S < A;
}

bool TMVMultiImagePrintInfo::FormatNextPart(int32_t Available, const TMVDeviceResolution& Resolution) {
  const int64_t M = FItem.MinHeightOnPage;
  if (M <= 0)
    return false;
  // InitSplit has to run first, as there is otherwise no part to cut.
  if (Parts.empty())
    throw EMarrowViewError(mvx::SMVInternalPrintingError);
  const int64_t S = FItem.GetSpacingY();
  TMVImagePrintPart& Last = Parts.back();
  if (M >= Last.PartHeight)
    return false;
  // With equal resolutions, S 5, M 100 and one part of 500, Available 310 gives A 300. That part
  // shrinks to 300, and a new one starts at 300 with height 200. A second call with 310 returns
  // false, since 200 cannot give up 300.
  const int64_t A = int64_t(DeviceToScreenY(Available, Resolution)) - 2 * S;
  // Both pieces must reach M. A space too small for the spacing makes A negative and is refused
  // here too.
  if (Last.PartHeight - A < M || A < M)
    return false;
  // Has to be taken before PartHeight is overwritten below, or the remainder would come out as 0.
  const int32_t Rest = int32_t(Last.PartHeight - A);
  const int32_t Top = int32_t(Last.PartTop + A);
  Last.PartHeight = int32_t(A);
  Last.Height = ScreenToDeviceY(int32_t(A + 2 * S), Resolution);
  const int32_t RestHeight = ScreenToDeviceY(int32_t(Rest + 2 * S), Resolution);
  Parts.push_back({RestHeight, Top, Rest});  // Last is not used past this point
  return true;
}

std::unique_ptr<TMVMultiImagePrintInfo> CreatePrintSplitInfo(const TMVRectItemInfo& Item,
                                                             const TMVDeviceResolution& Resolution) {
  if (!Item.GetBoolPropertyWithStyle(mvsqPrintAsBitmap, nullptr) || Item.MinHeightOnPage == 0)
    return nullptr;
  // A picture shown at another height than its own is printed whole.
  if (const auto* Picture = dynamic_cast<const TMVGraphicItemInfo*>(&Item)) {
    // Part positions are counted in the shown height and match the graphic's rows only at its own
    // size. With a graphic 480 high, ImageHeight 0 or 480 can be split, while 240 cannot.
    const int32_t Own = Picture->Graphic ? Picture->Graphic->Height() : 0;
    if (Picture->ImageHeight > 0 && Picture->ImageHeight != Own)
      return nullptr;
  }
  // Only the overall size is filled in here; the list of parts is set up by InitSplit.
  auto Info = std::make_unique<TMVMultiImagePrintInfo>(Item);
  Info->Width = ScreenToDeviceX(Item.GetItemWidth(nullptr), Resolution);
  Info->Height = ScreenToDeviceY(Item.GetItemHeight(nullptr), Resolution);
  return Info;
}
